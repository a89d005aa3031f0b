#include "app/assist_ui.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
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
  // A plain box: no picture on the OK button either, whatever the style's default.
  box.button(QMessageBox::Ok)->setIcon(QIcon());
  box.exec();
}

}  // namespace kavelt
