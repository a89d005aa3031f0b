// Entry point. Qt 6 scales every window to the density of the monitor that shows it (high-DPI
// scaling is always on), so the layout's 96-dpi design pixels follow each monitor's density without
// any setting here; widgets take the platform's own style.
#include <cstdio>
#include <exception>

#include "app/display_platform.h"
#include "app/kavelt_application.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  // X11 where it is at hand, so that every window command works (see display_platform.h).
  kavelt::ChoosePlatformBeforeStart(argc, argv);
  // The application object, before anything else uses Qt. It reads only the options Qt itself
  // knows; the program has no command line of its own.
  kavelt::KaveltApplication app(argc, argv);
  if (const std::string notice =
          kavelt::UnavailableWindowCommandsNotice(QGuiApplication::platformName().toStdString());
      !notice.empty()) {
    std::fprintf(stderr, "%s\n", notice.c_str());
  }
  try {
    QApplication::setApplicationName(QStringLiteral("Kavelt"));
    QApplication::setApplicationVersion(QStringLiteral(KAVELT_VERSION));
    // Ties the window to the installed desktop entry (and its icon) of the same id.
    QApplication::setDesktopFileName(QStringLiteral(KAVELT_APP_ID));
    // The main window is a top-level window and owns its own taskbar entry with its caption.
    QApplication::setApplicationDisplayName(kavelt::kApplicationTitle);
    QApplication::setWindowIcon(kavelt::MainIcon());

    // One copy per user session. The guard is held until the process ends, also by a refused copy
    // while its box is open.
    const kavelt::SingleInstanceGuard guard(kavelt::DefaultLockFolder());
    const QString socketPath = kavelt::ForwardSocketPath(guard);
    if (guard.state() == kavelt::SingleInstanceGuard::State::Refused) {
      kavelt::ShowAlreadyRunning();
      kavelt::AskRunningCopyForward(socketPath);
      return 0;
    }

    // First copy (or no guard could be set up): the main window and the event loop.
    kavelt::MainWindow mainWindow;
    if (guard.state() == kavelt::SingleInstanceGuard::State::First) {
      new kavelt::ForwardServer(socketPath, &mainWindow);  // owned by the window
    }
    mainWindow.show();
    app.exec();
  } catch (const std::exception& error) {
    kavelt::KaveltApplication::ShowErrorBox(QString::fromLocal8Bit(error.what()));
  }
  return 0;
}
