#pragma once

#include <QMargins>
#include <QWidget>
#include <memory>
#include <utility>

#include "app/assist_ui.h"
#include "model/board.h"
#include "view/board_input.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace kavelt {

class BoardWidget;

// Height in device pixels of the rectangle that encloses every screen.
int VirtualScreenHeight();

// The program's one window: the board view, the command buttons and mode check boxes on the
// left, and a strip along the bottom by which the window can be dragged. It owns the board
// state. Window positions and sizes set in code (Left, Top, Width, Height) are device pixels of
// the outer window, title bar and borders included.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  BoardState& board() { return board_; }
  // The solver that GET uses; tests put in a slow one.
  void setSolver(BoardSolver solve) { solve_ = std::move(solve); }

  // Outer position and size in device pixels. Setting a size resizes the window at once, and
  // fitCellsToWindow has run before the setter returns.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void setLeft(int value);
  void setTop(int value);
  void setWidth(int value);
  void setHeight(int value);

  void setInitialModes();
  void prepareFirstShow();
  void fitCellsToWindow();
  void runGet();
  void runClear();
  void moveUp();
  void moveUpTwice();
  void endProgram();
  void dragStripPressed(Qt::MouseButton button);
  void dragStripReleased(Qt::MouseButton button);

  // Window scale: 1.0, 1.3 or 1.5 from the virtual-screen height; 0 until the window is shown.
  double startScale = 0;

  QFrame* commandColumn = nullptr;
  QPushButton* getButton = nullptr;
  QPushButton* endButton = nullptr;
  QPushButton* upButton = nullptr;
  QPushButton* upTwiceButton = nullptr;
  QPushButton* clearButton = nullptr;
  QCheckBox* calculatorLayoutBox = nullptr;
  QCheckBox* memoModeBox = nullptr;
  BoardWidget* boardWidget = nullptr;
  QLabel* dragStrip = nullptr;

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // A window measure in device pixels as last set in code, with the whole logical pixels that Qt
  // places the window in and the device pixel ratio of that time. While the window still stands
  // at those logical pixels, the measure reads back as set, so that repeated steps ("↑") add no
  // rounding error of their own, at any ratio.
  struct DeviceMeasure {
    int device = 0;
    int logical = 0;
    qreal ratio = 0;  // 0 until set
  };
  // A position goes to the nearest logical pixel; a size to the largest one that is not larger
  // than asked, so that the caps hold. Both are exact where the ratio allows.
  DeviceMeasure positionMeasure(int device) const;
  DeviceMeasure sizeMeasure(int device) const;
  int readMeasure(const DeviceMeasure& measure, int logicalNow) const;

  // Places the panels and the board view as their alignment asks.
  void alignControls();
  // Resizes the client area; the resize handling has run when it returns.
  void resizeClient(int width, int height);
  QMargins frameMargins() const;
  // The start position and size; run again once the window manager's frame is known.
  void placeAtStart();

  BoardState board_;
  std::unique_ptr<BoardInput> input_;
  QtAssistUi assistUi_;
  BoardSolver solve_ = SolveSudoku;
  bool shown_ = false;
  bool awaitingFrame_ = false;
  QMargins marginsAtShow_;
  DeviceMeasure left_;
  DeviceMeasure top_;
  DeviceMeasure outerWidth_;
  DeviceMeasure outerHeight_;
  int resizeEvents_ = 0;
};

}  // namespace kavelt
