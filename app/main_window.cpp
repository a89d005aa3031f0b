#include "app/main_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <QtMath>
#include <algorithm>

#include "app/board_widget.h"
#include "app/fonts.h"
#include "app/puzzle_transfer.h"
#include "app/window_accessibility.h"
#include "app/window_size_rule.h"

namespace kavelt {

namespace {

constexpr int kCommandColumnWidth = 134;
constexpr int kDragStripHeight = 24;

QPushButton* MakeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(left, top, width, height);
  return button;
}

QCheckBox* MakeCheckBox(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height) {
  auto* box = new QCheckBox(caption, parent);
  box->setGeometry(left, top, width, height);
  box->setFont(TahomaFont(13));
  return box;
}

}  // namespace

int VirtualScreenHeight() {
  QRect all;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect logical = screen->geometry();
    all |= QRect(logical.topLeft(), logical.size() * screen->devicePixelRatio());
  }
  return all.height();
}

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      assistUi_(this) {
  setWindowTitle(QStringLiteral("Kavelt"));
  setFont(TahomaFont(11));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  // Created in tab order, which Qt's focus chain then follows.
  commandColumn_ = new QFrame(this);
  commandColumn_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  getButton_ = MakeButton(commandColumn_, QStringLiteral("GET"), 12, 2, 116, 40);
  endButton_ = MakeButton(commandColumn_, QStringLiteral("END"), 28, 324, 74, 36);
  endButton_->setFont(TahomaFont(11));
  upButton_ = MakeButton(commandColumn_, QStringLiteral("↑"), 41, 229, 48, 46);
  upTwiceButton_ = MakeButton(commandColumn_, QStringLiteral("↑↑"), 41, 149, 48, 46);
  clearButton_ = MakeButton(commandColumn_, QStringLiteral("CLR"), 9, 81, 116, 40);
  calculatorLayoutBox_ =
      MakeCheckBox(commandColumn_, QStringLiteral("Calculator layout"), 9, 383, 116, 17);
  memoModeBox_ = MakeCheckBox(commandColumn_, QStringLiteral("memoMode(ﾒﾓ)"), 9, 406, 114, 17);
  boardWidget_ = new BoardWidget(board_, this);
  dragStrip_ = new QLabel(
      QStringLiteral("Kavelt 1.0 \u2014 a Sudoku assistant by the Kavelt developers"), this);
  dragStrip_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  dragStrip_->setFont(TahomaFont(11, true));
  dragStrip_->setAlignment(Qt::AlignCenter);
  dragStrip_->setIndent(4);
  dragStrip_->installEventFilter(this);

  QWidget::setTabOrder(getButton_, endButton_);
  QWidget::setTabOrder(endButton_, upButton_);
  QWidget::setTabOrder(upButton_, upTwiceButton_);
  QWidget::setTabOrder(upTwiceButton_, clearButton_);
  QWidget::setTabOrder(clearButton_, calculatorLayoutBox_);
  QWidget::setTabOrder(calculatorLayoutBox_, memoModeBox_);
  QWidget::setTabOrder(memoModeBox_, boardWidget_);

  input_ = std::make_unique<BoardInput>(board_, *boardWidget_);
  boardWidget_->setInput(input_.get());
  board_.setObserver(boardWidget_);
  // Copy, paste and drop of whole puzzles; owned by the window.
  new PuzzleTransfer(board_, this, boardWidget_);

  connect(getButton_, &QPushButton::clicked, this, [this] { runGet(); });
  connect(clearButton_, &QPushButton::clicked, this, [this] { runClear(); });
  connect(upButton_, &QPushButton::clicked, this, [this] { moveUp(); });
  connect(upTwiceButton_, &QPushButton::clicked, this, [this] { moveUpTwice(); });
  connect(endButton_, &QPushButton::clicked, this, [this] { endProgram(); });
  // Like the platform's check boxes, the handlers run whenever the ticked state changes.
  connect(calculatorLayoutBox_, &QCheckBox::toggled, this,
          [this](bool ticked) { input_->setCalculatorLayout(ticked); });
  connect(memoModeBox_, &QCheckBox::toggled, this,
          [this](bool ticked) { input_->setMemoMode(ticked); });

  setMinimumSize(WindowSizeRule::kDesignClientSize);
  resize(WindowSizeRule::kDesignClientSize);
  alignControls();
  DescribeControls(*this);
}

MainWindow::~MainWindow() {
  board_.setObserver(nullptr);
}

QMargins MainWindow::frameMargins() const {
  const QWindow* window = windowHandle();
  return window != nullptr ? window->frameMargins() : QMargins();
}

MainWindow::DeviceMeasure MainWindow::positionMeasure(int device) const {
  const qreal ratio = devicePixelRatioF();
  return {device, qRound(device / ratio), ratio};
}

MainWindow::DeviceMeasure MainWindow::sizeMeasure(int device) const {
  const qreal ratio = devicePixelRatioF();
  // The small allowance keeps a quotient that is whole in exact arithmetic from flooring to the
  // pixel below it at ratios that are not binary fractions.
  return {device, qFloor(device / ratio + 1e-9), ratio};
}

int MainWindow::readMeasure(const DeviceMeasure& measure, int logicalNow) const {
  const qreal ratio = devicePixelRatioF();
  if (measure.ratio == ratio && measure.logical == logicalNow) {
    return measure.device;
  }
  return qRound(logicalNow * ratio);
}

int MainWindow::outerLeft() const {
  return readMeasure(left_, x());
}

int MainWindow::outerTop() const {
  return readMeasure(top_, y());
}

int MainWindow::outerWidth() const {
  const QMargins m = frameMargins();
  return readMeasure(outerWidth_, width() + m.left() + m.right());
}

int MainWindow::outerHeight() const {
  const QMargins m = frameMargins();
  return readMeasure(outerHeight_, height() + m.top() + m.bottom());
}

void MainWindow::setOuterLeft(int value) {
  left_ = positionMeasure(value);
  move(left_.logical, y());
}

void MainWindow::setOuterTop(int value) {
  top_ = positionMeasure(value);
  move(x(), top_.logical);
}

void MainWindow::setOuterWidth(int value) {
  const QMargins m = frameMargins();
  outerWidth_ = sizeMeasure(value);
  resizeClient(std::max(0, outerWidth_.logical - m.left() - m.right()), height());
}

void MainWindow::setOuterHeight(int value) {
  const QMargins m = frameMargins();
  outerHeight_ = sizeMeasure(value);
  resizeClient(width(), std::max(0, outerHeight_.logical - m.top() - m.bottom()));
}

void MainWindow::resizeClient(int width, int height) {
  const QSize wanted = QSize(width, height).expandedTo(minimumSize());
  if (wanted == size()) {
    return;
  }
  const int before = resizeEvents_;
  resize(wanted);
  // A hidden window gets its resize event only when it is shown; the handling runs now all the
  // same, so that every setter returns with the cells fitted and the caps applied.
  if (resizeEvents_ == before && size() == wanted) {
    ++resizeEvents_;
    alignControls();
    fitCellsToWindow();
  }
}

void MainWindow::alignControls() {
  const int w = width();
  const int h = height();
  dragStrip_->setGeometry(0, h - kDragStripHeight, w, kDragStripHeight);
  commandColumn_->setGeometry(0, 0, kCommandColumnWidth, std::max(0, h - kDragStripHeight));
  boardWidget_->setGeometry(kCommandColumnWidth, 0, std::max(0, w - kCommandColumnWidth),
                            std::max(0, h - kDragStripHeight));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ++resizeEvents_;
  alignControls();
  fitCellsToWindow();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_ && !event->spontaneous()) {
    shown_ = true;
    prepareFirstShow();
  }
}

void MainWindow::placeAtStart() {
  // The start size is what it is on every screen; the smallest size only keeps a user from
  // shrinking the window further. Where the design does not fit the start size (at a device pixel
  // ratio of 2 or more), the start size itself is the smallest.
  setMinimumSize(0, 0);
  setOuterLeft(0);
  setOuterTop(0);
  const QSize start = WindowSizeRule::startSize(startScale_);
  setOuterHeight(start.height());
  setOuterWidth(start.width());
  setMinimumSize(WindowSizeRule::kDesignClientSize.boundedTo(size()));
}

void MainWindow::prepareFirstShow() {
  startScale_ = WindowSizeRule::startScale(VirtualScreenHeight());
  placeAtStart();
  boardWidget_->selectCol(0);
  boardWidget_->selectRow(0);
  boardWidget_->setFocus();
  dragStrip_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  calculatorLayoutBox_->setChecked(false);
  memoModeBox_->setChecked(false);

  // Under a window manager the frame is known only once the window is on screen: the outer
  // size and position are set again then.
  marginsAtShow_ = frameMargins();
  awaitingFrame_ = true;
  if (QWindow* window = windowHandle()) {
    window->installEventFilter(this);
  }
}

void MainWindow::fitCellsToWindow() {
  const QRect client = boardWidget_->contentsRect();
  boardWidget_->setColWidth((client.width() - 10) / 9);
  boardWidget_->setRowHeight((client.height() - 10) / 9);
  boardWidget_->update();
  // The height first, then the width, each as soon as it is too large.
  const QSize largest = WindowSizeRule::kLargestOuterSize;
  if (outerHeight() > largest.height()) {
    setOuterHeight(largest.height());
  }
  if (outerWidth() > largest.width()) {
    setOuterWidth(largest.width());
  }
}

void MainWindow::runGet() {
  // User input waits while a solve runs; a press from elsewhere (an assistive technology) is
  // dropped, so that the pass stays one uninterrupted step.
  if (assistUi_.isSolving()) {
    return;
  }
  RunGetCommand(board_, assistUi_, solve_);
}

void MainWindow::runClear() {
  if (assistUi_.isSolving()) {
    return;
  }
  ClearBoard(board_);
}

void MainWindow::moveUp() {
  setOuterTop(outerTop() - 100);
}

void MainWindow::moveUpTwice() {
  setOuterTop(outerTop() - 200);
}

void MainWindow::endProgram() {
  QCoreApplication::exit(0);
}

void MainWindow::dragStripPressed(Qt::MouseButton button) {
  if (button == Qt::LeftButton && windowHandle() != nullptr) {
    // The window manager moves the window with the pointer until the button is released, as
    // when the title bar is dragged.
    windowHandle()->startSystemMove();
  }
}

void MainWindow::dragStripReleased() {
  // Places the window again where it already is, with its size, stacking and activation kept.
  move(x(), y());
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The window has no maximize command. Some window managers (openbox) draw the button and offer
  // the action whatever the window asks for: a maximized state is undone at once.
  if (event->type() == QEvent::WindowStateChange && windowState().testFlag(Qt::WindowMaximized)) {
    setWindowState(windowState() & ~Qt::WindowMaximized);
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dragStrip_) {
    if (event->type() == QEvent::MouseButtonPress) {
      dragStripPressed(static_cast<QMouseEvent*>(event)->button());
    } else if (event->type() == QEvent::MouseButtonRelease) {
      dragStripReleased();
    }
  } else if (watched == windowHandle() && event->type() == QEvent::Expose && awaitingFrame_ &&
             windowHandle()->isExposed()) {
    awaitingFrame_ = false;
    if (frameMargins() != marginsAtShow_) {
      placeAtStart();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kavelt
