#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace kavelt {

// The caption of the program's own message boxes and the application's display name.
inline const QString kApplicationTitle = QStringLiteral("Kavelt");

// The application object. An error (C++ exception) that escapes an event handler is reported in a
// message box titled with the application title, with the error's text, an error icon and one OK
// button; then the event loop goes on.
class KaveltApplication : public QApplication {
  Q_OBJECT

 public:
  using ErrorReporter = std::function<void(const QString& text)>;

  KaveltApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Replaces the error box, e.g. by a recorder in tests.
  void setErrorReporter(ErrorReporter reporter) { reporter_ = std::move(reporter); }

  // The default reporter: the modal error box.
  static void ShowErrorBox(const QString& text);

  // The program's plain message box: the text, one OK button and no picture anywhere (also not the
  // one some styles put on the OK button). Returns once it is closed.
  static void ShowPlainBox(const QString& caption, const QString& text, QWidget* parent = nullptr);

 private:
  ErrorReporter reporter_;
};

}  // namespace kavelt
