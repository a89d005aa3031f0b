#include "app/assist_ui.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QString>
#include <QThread>
#include <exception>
#include <memory>

#include "app/kavelt_application.h"

namespace kavelt {

void QtAssistUi::setBusyCursor() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtAssistUi::setDefaultCursor() {
  QGuiApplication::restoreOverrideCursor();
}

void QtAssistUi::showMessage(const std::string& utf8Text) {
  KaveltApplication::ShowPlainBox(kApplicationTitle, QString::fromStdString(utf8Text), window_);
}

void QtAssistUi::runSolveStep(const std::function<void()>& step) {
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
    untilSolved.exec(QEventLoop::ExcludeUserInputEvents);
    // Also when a request to quit ended the event loops before the solve had.
    worker->wait();
  }
  if (error) {
    std::rethrow_exception(error);
  }
}

}  // namespace kavelt
