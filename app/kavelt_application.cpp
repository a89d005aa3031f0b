#include "app/kavelt_application.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <exception>

namespace kavelt {

namespace {

// Shows a modal box and returns once it is closed. The main window stays on top of ordinary
// windows; without the same hint the box would open behind it.
void ExecInFront(QMessageBox& box) {
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

}  // namespace

KaveltApplication::KaveltApplication(int& argc, char** argv)
    : QApplication(argc, argv), reporter_(&KaveltApplication::ShowErrorBox) {}

bool KaveltApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    reporter_(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    reporter_(QStringLiteral("Unknown error."));
  }
  return false;
}

void KaveltApplication::ShowErrorBox(const QString& text) {
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok);
  ExecInFront(box);
}

void KaveltApplication::ShowPlainBox(const QString& caption, const QString& text, QWidget* parent) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
  box.button(QMessageBox::Ok)->setIcon(QIcon());
  ExecInFront(box);
}

}  // namespace kavelt
