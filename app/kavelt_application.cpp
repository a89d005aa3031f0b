#include "app/kavelt_application.h"

#include <QMessageBox>
#include <exception>

namespace kavelt {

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
  // The main window stays on top; without the same hint the box would open behind it.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

}  // namespace kavelt
