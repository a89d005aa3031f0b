#include "app/startup.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include "app/kavelt_application.h"
#include "app/single_instance.h"

namespace kavelt {

QIcon MainIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/MAINICON/%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

QString AlreadyRunningText() {
  // Two lines. The line break is written as this platform writes it.
  return QStringLiteral("既に起動しています。\nAlready Running.");
}

void ShowAlreadyRunning() {
  // Qt appends the application's display name to every window title it hands to the window
  // system; the box's caption is the bare text, so the name is left out while the box is open.
  const QString displayName = QApplication::applicationDisplayName();
  QApplication::setApplicationDisplayName(QString());
  KaveltApplication::ShowPlainBox(kAlreadyRunningCaption, AlreadyRunningText());
  QApplication::setApplicationDisplayName(displayName);
}

QString ForwardSocketPath(const SingleInstanceGuard& guard) {
  if (guard.folderPath().empty()) {
    return {};
  }
  return QString::fromStdString(guard.folderPath()) + QStringLiteral("/Zorvo.sock");
}

ForwardServer::ForwardServer(const QString& socketPath, QWidget* window)
    : QObject(window), server_(new QLocalServer(this)), window_(window) {
  if (socketPath.isEmpty()) {
    return;
  }
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(socketPath);
  if (server_->listen(socketPath)) {
    connect(server_, &QLocalServer::newConnection, this, &ForwardServer::acceptConnections);
  }
}

bool ForwardServer::isListening() const {
  return server_->isListening();
}

void ForwardServer::acceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    // A connection is the whole request; nothing is read from it.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromServer();
    BringForward(window_);
  }
}

void BringForward(QWidget* window) {
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
}

bool AskRunningCopyForward(const QString& socketPath) {
  if (socketPath.isEmpty()) {
    return false;
  }
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(2000)) {
    return false;
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) {
    socket.waitForDisconnected(1000);
  }
  return true;
}

}  // namespace kavelt
