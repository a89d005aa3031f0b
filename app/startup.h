#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

namespace kavelt {

class SingleInstanceGuard;

// The application icon: the 3 x 3 grid motif in 16, 24, 32, 48 and 256 pixels, from the resource
// folder :/MAINICON of the executable.
QIcon MainIcon();

// The text and caption of the box that a refused copy shows.
inline const QString kAlreadyRunningCaption = QStringLiteral("メッセージ");
QString AlreadyRunningText();

// Shows the refused copy's modal box: one OK button, no icon, above the running copy's window
// (which stays on top). Returns when the box is dismissed.
void ShowAlreadyRunning();

// Where the running copy listens for requests to come forward: beside the guard's lock files, in a
// folder that only the user can reach. Empty when the guard is not set up.
QString ForwardSocketPath(const SingleInstanceGuard& guard);

// Run by the first copy: brings `window` forward (unminimized, raised, activated) whenever another
// copy connects to `socketPath`. The first copy holds the guard, so no other copy listens there and
// a socket file left behind by a crashed copy can be removed.
class ForwardServer : public QObject {
  Q_OBJECT

 public:
  ForwardServer(const QString& socketPath, QWidget* window);
  bool isListening() const;

 private:
  void acceptConnections();

  QLocalServer* server_;
  QWidget* window_;
};

// Brings a window forward: restores it when minimized, raises and activates it.
void BringForward(QWidget* window);

// Run by a refused copy: asks the running copy to bring its window forward. Returns false when no
// running copy answered.
bool AskRunningCopyForward(const QString& socketPath);

}  // namespace kavelt
