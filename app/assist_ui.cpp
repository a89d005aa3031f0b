#include "app/assist_ui.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

namespace kavelt {

void QtAssistUi::setBusyCursor() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtAssistUi::setDefaultCursor() {
  QGuiApplication::restoreOverrideCursor();
}

void QtAssistUi::showMessage(const std::string& utf8Text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kavelt"), QString::fromStdString(utf8Text),
                  QMessageBox::Ok, window_);
  // The main window stays on top of ordinary windows; without this the box would open behind it.
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.exec();
}

}  // namespace kavelt
