#include "app/tform1.h"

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

#include "app/board_grid.h"
#include "app/fonts.h"
#include "app/puzzle_transfer.h"
#include "app/window_accessibility.h"

namespace kavelt {

namespace {

constexpr int kPanel2Width = 134;
constexpr int kPanel1Height = 24;
constexpr int kMaxHeight = 1000;
constexpr int kMaxWidth = 1200;
// The client size of the design. Every control of the left column and every cell of the board is
// whole at this size, so the window gets no smaller. At a device pixel ratio of 1 every start size
// is larger; at 2 the start sizes are smaller, and the start size is the smallest (placeAtStart).
constexpr QSize kDesignClientSize(579, 470);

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

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      assistUi_(this) {
  setWindowTitle(QStringLiteral("Kavelt"));
  setFont(TahomaFont(11));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  // Created in tab order, which Qt's focus chain then follows.
  Panel2 = new QFrame(this);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  hojo = MakeButton(Panel2, QStringLiteral("GET"), 12, 2, 116, 40);
  BitBtn22 = MakeButton(Panel2, QStringLiteral("END"), 28, 324, 74, 36);
  BitBtn22->setFont(TahomaFont(11));
  Button1 = MakeButton(Panel2, QStringLiteral("↑"), 41, 229, 48, 46);
  Button3 = MakeButton(Panel2, QStringLiteral("↑↑"), 41, 149, 48, 46);
  Button5 = MakeButton(Panel2, QStringLiteral("CLR"), 9, 81, 116, 40);
  CheckBox1 = MakeCheckBox(Panel2, QStringLiteral("Calculator layout"), 9, 383, 116, 17);
  CheckBox2 = MakeCheckBox(Panel2, QStringLiteral("memoMode(ﾒﾓ)"), 9, 406, 114, 17);
  StringGrid1 = new BoardGrid(board_, this);
  Panel1 = new QLabel(
      QStringLiteral("Kavelt 1.0 \u2014 a Sudoku assistant by the Kavelt developers"), this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setFont(TahomaFont(11, true));
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setIndent(4);
  Panel1->installEventFilter(this);

  QWidget::setTabOrder(hojo, BitBtn22);
  QWidget::setTabOrder(BitBtn22, Button1);
  QWidget::setTabOrder(Button1, Button3);
  QWidget::setTabOrder(Button3, Button5);
  QWidget::setTabOrder(Button5, CheckBox1);
  QWidget::setTabOrder(CheckBox1, CheckBox2);
  QWidget::setTabOrder(CheckBox2, StringGrid1);

  input_ = std::make_unique<BoardInput>(board_, *StringGrid1);
  StringGrid1->setInput(input_.get());
  board_.setObserver(StringGrid1);
  // Copy, paste and drop of whole puzzles; owned by the window.
  new PuzzleTransfer(board_, this, StringGrid1);

  connect(hojo, &QPushButton::clicked, this, [this] { hojoClick(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(BitBtn22, &QPushButton::clicked, this, [this] { BitBtn22Click(); });
  // Like the platform's check boxes, the handlers run whenever the ticked state changes.
  connect(CheckBox1, &QCheckBox::toggled, this,
          [this](bool ticked) { input_->CheckBox1Click(ticked); });
  connect(CheckBox2, &QCheckBox::toggled, this,
          [this](bool ticked) { input_->CheckBox2Click(ticked); });

  setMinimumSize(kDesignClientSize);
  resize(kDesignClientSize);
  alignControls();
  FormCreate();
  DescribeControls(*this);
}

TForm1::~TForm1() {
  board_.setObserver(nullptr);
}

QMargins TForm1::frameMargins() const {
  const QWindow* window = windowHandle();
  return window != nullptr ? window->frameMargins() : QMargins();
}

TForm1::DeviceMeasure TForm1::positionMeasure(int device) const {
  const qreal ratio = devicePixelRatioF();
  return {device, qRound(device / ratio), ratio};
}

TForm1::DeviceMeasure TForm1::sizeMeasure(int device) const {
  const qreal ratio = devicePixelRatioF();
  // The small allowance keeps a quotient that is whole in exact arithmetic from flooring to the
  // pixel below it at ratios that are not binary fractions.
  return {device, qFloor(device / ratio + 1e-9), ratio};
}

int TForm1::readMeasure(const DeviceMeasure& measure, int logicalNow) const {
  const qreal ratio = devicePixelRatioF();
  if (measure.ratio == ratio && measure.logical == logicalNow) {
    return measure.device;
  }
  return qRound(logicalNow * ratio);
}

int TForm1::Left() const {
  return readMeasure(left_, x());
}

int TForm1::Top() const {
  return readMeasure(top_, y());
}

int TForm1::Width() const {
  const QMargins m = frameMargins();
  return readMeasure(outerWidth_, width() + m.left() + m.right());
}

int TForm1::Height() const {
  const QMargins m = frameMargins();
  return readMeasure(outerHeight_, height() + m.top() + m.bottom());
}

void TForm1::setLeft(int value) {
  left_ = positionMeasure(value);
  move(left_.logical, y());
}

void TForm1::setTop(int value) {
  top_ = positionMeasure(value);
  move(x(), top_.logical);
}

void TForm1::setWidth(int value) {
  const QMargins m = frameMargins();
  outerWidth_ = sizeMeasure(value);
  resizeClient(std::max(0, outerWidth_.logical - m.left() - m.right()), height());
}

void TForm1::setHeight(int value) {
  const QMargins m = frameMargins();
  outerHeight_ = sizeMeasure(value);
  resizeClient(width(), std::max(0, outerHeight_.logical - m.top() - m.bottom()));
}

void TForm1::resizeClient(int width, int height) {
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
    FormResize();
  }
}

void TForm1::alignControls() {
  const int w = width();
  const int h = height();
  Panel1->setGeometry(0, h - kPanel1Height, w, kPanel1Height);
  Panel2->setGeometry(0, 0, kPanel2Width, std::max(0, h - kPanel1Height));
  StringGrid1->setGeometry(kPanel2Width, 0, std::max(0, w - kPanel2Width),
                           std::max(0, h - kPanel1Height));
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ++resizeEvents_;
  alignControls();
  FormResize();
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_ && !event->spontaneous()) {
    shown_ = true;
    FormShow();
  }
}

void TForm1::FormCreate() {
  // The board view always has 9 x 9 cells, no heading cells, grid lines after every cell, one
  // selected cell and no editor or scroll bars; see BoardGrid.
  board_.CandidateFontSize = 15;
  board_.calcLayout = false;
}

void TForm1::placeAtStart() {
  // The start size is what it is on every screen; the smallest size only keeps a user from
  // shrinking the window further. Where the design does not fit the start size (at a device pixel
  // ratio of 2 or more), the start size itself is the smallest.
  setMinimumSize(0, 0);
  setLeft(0);
  setTop(0);
  setHeight(static_cast<int>(RITU * 600));
  setWidth(static_cast<int>(RITU * 700));
  setMinimumSize(kDesignClientSize.boundedTo(size()));
}

void TForm1::FormShow() {
  const int h = VirtualScreenHeight();
  RITU = h > 1200 ? 1.5 : (h > 1000 ? 1.3 : 1.0);
  placeAtStart();
  StringGrid1->setCol(0);
  StringGrid1->setRow(0);
  StringGrid1->setFocus();
  Panel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  CheckBox1->setChecked(false);
  CheckBox2->setChecked(false);

  // Under a window manager the frame is known only once the window is on screen: the outer
  // size and position are set again then.
  marginsAtShow_ = frameMargins();
  awaitingFrame_ = true;
  if (QWindow* window = windowHandle()) {
    window->installEventFilter(this);
  }
}

void TForm1::FormResize() {
  const QRect client = StringGrid1->contentsRect();
  StringGrid1->setDefaultColWidth((client.width() - 10) / 9);
  StringGrid1->setDefaultRowHeight((client.height() - 10) / 9);
  StringGrid1->update();
  if (Height() > kMaxHeight) {
    setHeight(kMaxHeight);
  }
  if (Width() > kMaxWidth) {
    setWidth(kMaxWidth);
  }
}

void TForm1::hojoClick() {
  // User input waits while a solve runs; a press from elsewhere (an assistive technology) is
  // dropped, so that the pass stays one uninterrupted step.
  if (assistUi_.isSolving()) {
    return;
  }
  RunAssistPass(board_, assistUi_, solve_);
}

void TForm1::Button5Click() {
  if (assistUi_.isSolving()) {
    return;
  }
  ClearBoard(board_);
}

void TForm1::Button1Click() {
  setTop(Top() - 100);
}

void TForm1::Button3Click() {
  setTop(Top() - 200);
}

void TForm1::BitBtn22Click() {
  QCoreApplication::exit(0);
}

void TForm1::Panel1MouseDown(Qt::MouseButton button) {
  if (button == Qt::LeftButton && windowHandle() != nullptr) {
    // The window manager moves the window with the pointer until the button is released, as
    // when the title bar is dragged.
    windowHandle()->startSystemMove();
  }
}

void TForm1::Panel1MouseUp(Qt::MouseButton /*button*/) {
  // Places the window again where it already is, with its size, stacking and activation kept.
  move(x(), y());
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The window has no maximize command. Some window managers (openbox) draw the button and offer
  // the action whatever the window asks for: a maximized state is undone at once.
  if (event->type() == QEvent::WindowStateChange && windowState().testFlag(Qt::WindowMaximized)) {
    setWindowState(windowState() & ~Qt::WindowMaximized);
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel1) {
    if (event->type() == QEvent::MouseButtonPress) {
      Panel1MouseDown(static_cast<QMouseEvent*>(event)->button());
    } else if (event->type() == QEvent::MouseButtonRelease) {
      Panel1MouseUp(static_cast<QMouseEvent*>(event)->button());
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
