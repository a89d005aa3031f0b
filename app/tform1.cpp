#include "app/tform1.h"

namespace kavelt {

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Kavelt"));
}

}  // namespace kavelt
