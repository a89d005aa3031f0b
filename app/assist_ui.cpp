#include "app/assist_ui.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QString>
#include <QThread>
#include <exception>
#include <memory>

#include "app/kavelt_application.h"

namespace kavelt {

namespace {

// Drags and drops are no user input to the event loop (the window system hands them over as
// messages of its own), but a drop puts a new puzzle on the board: while a solve runs, every drag
// is refused.
class DropRefusal : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        static_cast<QDropEvent*>(event)->ignore();
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }
};

}  // namespace

void QtAssistScreen::setBusyCursor() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtAssistScreen::setDefaultCursor() {
  QGuiApplication::restoreOverrideCursor();
}

void QtAssistScreen::showMessage(const std::string& utf8Text) {
  KaveltApplication::ShowPlainBox(kApplicationTitle, QString::fromStdString(utf8Text), window_);
}

void QtAssistScreen::runSolveStep(const std::function<void()>& step) {
  std::exception_ptr error;
  const std::unique_ptr<QThread> worker(QThread::create([&step, &error] {
    try {
      step();
    } catch (...) {
      error = std::current_exception();
    }
  }));
  QEventLoop untilSolved;
  QObject::connect(worker.get(), &QThread::finished, &untilSolved, &QEventLoop::quit);
  worker->start();
  // A solve within a frame is simply waited for. A longer one serves everything but user input
  // meanwhile: painting, resizing and moving by the window manager, timers and the bring-forward
  // request of a second copy, none of which changes the board. Keys, mouse and the window
  // manager's close request stay queued and run after the pass.
  constexpr int kFrameMilliseconds = 16;
  if (!worker->wait(QDeadlineTimer(kFrameMilliseconds))) {
    DropRefusal dropRefusal;
    QCoreApplication::instance()->installEventFilter(&dropRefusal);
    solving_ = true;
    untilSolved.exec(QEventLoop::ExcludeUserInputEvents);
    solving_ = false;
    // Also when a request to quit ended the event loops before the solve had.
    worker->wait();
  }
  if (error) {
    std::rethrow_exception(error);
  }
}

void RunGetCommand(BoardState& board, AssistScreen& screen, const BoardSolver& solve) {
  screen.setBusyCursor();
  if (!FixCandidatesAndSolve(board, screen, solve)) {
    screen.showMessage(kUnsolvableMessage);
  }
  screen.setDefaultCursor();
  TurnOnAssistMode(board);
}

}  // namespace kavelt
