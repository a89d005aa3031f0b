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
// state. Window positions and sizes set in code (outerLeft, outerTop, outerWidth, outerHeight) are
// device pixels of the outer window, title bar and borders included.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  BoardState& board() { return board_; }
  // The solver that GET uses; tests put in a slow one.
  void setSolver(BoardSolver solve) { solve_ = std::move(solve); }

  // Outer position and size in device pixels. Setting a size resizes the window at once, and the
  // cells have been fitted to it before the setter returns.
  int outerLeft() const;
  int outerTop() const;
  int outerWidth() const;
  int outerHeight() const;
  void setOuterLeft(int value);
  void setOuterTop(int value);
  void setOuterWidth(int value);
  void setOuterHeight(int value);

  // The commands of the buttons, as a click runs them.
  void runGet();
  void runClear();
  void moveUp();
  void moveUpTwice();
  void endProgram();

  // The start scale (WindowSizeRule::startScale) of the screens the window was first shown on;
  // 0 until then.
  double startScale() const { return startScale_; }

  QFrame* commandColumn() const { return commandColumn_; }
  QPushButton* getButton() const { return getButton_; }
  QPushButton* endButton() const { return endButton_; }
  QPushButton* upButton() const { return upButton_; }
  QPushButton* upTwiceButton() const { return upTwiceButton_; }
  QPushButton* clearButton() const { return clearButton_; }
  QCheckBox* calculatorLayoutBox() const { return calculatorLayoutBox_; }
  QCheckBox* memoModeBox() const { return memoModeBox_; }
  BoardWidget* boardWidget() const { return boardWidget_; }
  QLabel* dragStrip() const { return dragStrip_; }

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

  // Runs once, when the window is first shown: the start scale, position and size, the selection
  // and the check boxes.
  void prepareFirstShow();
  // Sizes the cells to the board view and applies the size caps; runs after every resize.
  void fitCellsToWindow();
  // The drag strip moves the window while the left button is held on it.
  void dragStripPressed(Qt::MouseButton button);
  void dragStripReleased();

  // Places the panels and the board view as their alignment asks.
  void alignControls();
  // Resizes the client area; the resize handling has run when it returns.
  void resizeClient(int width, int height);
  QMargins frameMargins() const;
  // The start position and size; run again once the window manager's frame is known.
  void placeAtStart();

  QFrame* commandColumn_ = nullptr;
  QPushButton* getButton_ = nullptr;
  QPushButton* endButton_ = nullptr;
  QPushButton* upButton_ = nullptr;
  QPushButton* upTwiceButton_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QCheckBox* calculatorLayoutBox_ = nullptr;
  QCheckBox* memoModeBox_ = nullptr;
  BoardWidget* boardWidget_ = nullptr;
  QLabel* dragStrip_ = nullptr;
  double startScale_ = 0;

  BoardState board_;
  std::unique_ptr<BoardInput> input_;
  QtAssistScreen assistUi_;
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
