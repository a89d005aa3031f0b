#include <QApplication>

#include "app/tform1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Kavelt"));
  kavelt::TForm1 Form1;
  Form1.show();
  app.exec();
  return 0;
}
