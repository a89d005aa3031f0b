#include "app/assist_ui.h"

#include <QCursor>
#include <QGuiApplication>
#include <QString>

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

}  // namespace kavelt
