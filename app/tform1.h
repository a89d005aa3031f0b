#pragma once

#include <QWidget>

namespace kavelt {

// The program's one window.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
};

}  // namespace kavelt
