#pragma once

#include <QObject>
#include <QString>

#include "model/board.h"

class QLabel;
class QMimeData;
class QTimer;
class QWidget;

namespace kavelt {

// Puzzles in and out of the board in one step. Copy (Ctrl+C, Ctrl+Insert) puts the board on the
// clipboard as one line of 81 characters; Paste (Ctrl+V, Shift+Insert) and dropping a text or a
// small text file on the board put the puzzle it holds on the board, as CLR followed by typing
// each digit would. A text that is no puzzle changes nothing and shows a short notice beside the
// board that goes away by itself.
class PuzzleTransfer : public QObject {
  Q_OBJECT

 public:
  // The shortcuts work anywhere in window; drops are taken on boardView.
  PuzzleTransfer(BoardState& board, QWidget* window, QWidget* boardView);

  void copy();
  void paste();
  // Takes a puzzle from dropped data: the one local file it names, or else its text. False when
  // the data holds no puzzle (the notice then says why).
  bool takeDrop(const QMimeData& data);
  // Puts the puzzle of the text on the board, or shows the notice and leaves the board alone.
  bool takeText(const QString& text);

  // The notice: a label over the foot of the board, hidden until a text is refused.
  QLabel* notice() const { return notice_; }

  // How long the notice stays, in milliseconds.
  static constexpr int kNoticeMilliseconds = 6000;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool takeUtf8(const QByteArray& utf8);
  bool takeFile(const QString& path);
  void showNotice(const QString& text);

  BoardState& board_;
  QWidget* boardView_;
  QLabel* notice_;
  QTimer* noticeTimer_;
};

}  // namespace kavelt
