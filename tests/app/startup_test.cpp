// Start-up: bringing the running copy forward, the program's message boxes and the report of an
// error that escapes an event handler.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/assist_ui.h"
#include "app/kavelt_application.h"
#include "app/startup.h"

namespace kavelt {
namespace {

// --- bringing the running copy forward
// ------------------------------------------------------------

bool WaitFor(const std::function<bool()>& done) {
  // Checks the condition first, so one that already holds passes without running any events.
  // Otherwise it alternates short event rounds of up to 20 ms with new checks, and gives up with
  // false after 5 seconds.
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 5000) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

TEST(ForwardTest, RefusedCopyRestoresMinimizedWindowAfterStaleSocket) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath(QStringLiteral("Zorvo.sock"));
  // A socket file left behind by a copy that crashed.
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = path.toStdString();
    // The strict comparison leaves room for the terminating NUL: a path as long as the array would
    // be cut short by snprintf and bind a different name.
    ASSERT_LT(p.size(), sizeof addr.sun_path);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", p.c_str());
    // bind creates the socket file and closing the descriptor leaves it on disk. Since listen is
    // never called, a later connect to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  EXPECT_FALSE(AskRunningCopyForward(path)) << "nobody listens on a stale socket";

  QWidget window;
  window.show();
  window.showMinimized();
  // The window has to be seen minimized first, or the final check could pass without anything
  // having restored it.
  ASSERT_TRUE(WaitFor([&] { return window.isMinimized(); }));
  // The server takes the very path the leftover file was bound to, so the listening check also
  // covers starting after a crash.
  const ForwardServer server(path, &window);
  ASSERT_TRUE(server.isListening());

  EXPECT_TRUE(AskRunningCopyForward(path));
  // A true answer does not prove that the window is up yet, so its state is polled while events
  // keep running.
  EXPECT_TRUE(WaitFor([&] { return !window.isMinimized() && window.isVisible(); }));
}

TEST(ForwardTest, NoRunningCopyAnswers) {
  QTemporaryDir tmp;
  // The directory is freshly made, so there is no socket file at all here, unlike the stale one in
  // the test above.
  EXPECT_FALSE(AskRunningCopyForward(tmp.filePath(QStringLiteral("Zorvo.sock"))));
  EXPECT_FALSE(AskRunningCopyForward(QString()));
}

// --- the boxes
// ----------------------------------------------------------------------------------------

// What a modal box showed, read while it is open, then closed with OK.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  bool staysOnTop = false;
  // Stays false when no box was found too, so a test that expects false must also check the title
  // or text.
  bool okHasPicture = false;
};

// The zero timer is queued before show is called, because show blocks in the modal box's own event
// loop. That loop fires the timer, which reads the box and clicks OK, and the click lets show
// return. The callback writes to a local by reference, so show must run an event loop before it
// returns.
SeenBox OpenAndDismiss(const std::function<void()>& show) {
  SeenBox seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // With no message box open the defaults stay, and an empty button set then fails the
    // comparison with OK.
    if (box == nullptr) {
      return;
    }
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    seen.okHasPicture = !box->button(QMessageBox::Ok)->icon().isNull();
    box->button(QMessageBox::Ok)->click();
  });
  show();
  return seen;
}

TEST(BoxTest, AlreadyRunningBox) {
  QApplication::setApplicationDisplayName(kApplicationTitle);
  const SeenBox seen = OpenAndDismiss(&ShowAlreadyRunning);
  EXPECT_EQ(seen.title, QStringLiteral("メッセージ"));
  // Splitting at newlines pins exactly two lines in this order; an extra blank line would fail.
  EXPECT_EQ(seen.text.split(QLatin1Char('\n')), QStringList({QStringLiteral("既に起動しています。"),
                                                             QStringLiteral("Already Running.")}));
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_TRUE(seen.staysOnTop);
  // The display name is back for the program's other boxes and windows.
  EXPECT_EQ(QApplication::applicationDisplayName(), kApplicationTitle);
}

TEST(BoxTest, ErrorBox) {
  const SeenBox seen =
      OpenAndDismiss([] { KaveltApplication::ShowErrorBox(QStringLiteral("bad cell")); });
  EXPECT_EQ(seen.title, kApplicationTitle);
  EXPECT_EQ(seen.text, QStringLiteral("bad cell"));
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_TRUE(seen.staysOnTop);
}

// A style that puts its standard pictures on the buttons of dialogs, as some desktop styles do.
class PicturesOnButtonsStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Only this hint is forced on; the other hints still come from the wrapped style.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
      return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

TEST(BoxTest, PlainBoxesShowNoPictureWhereTheStyleWouldAddOne) {
  // The name is kept rather than the pointer, since setStyle deletes the style it replaces. The
  // old look is created anew from this name below.
  const QString styleName = QApplication::style()->name();
  QApplication::setStyle(new PicturesOnButtonsStyle);
  // The error box keeps what the style gives, which shows that the style adds a picture.
  EXPECT_TRUE(
      OpenAndDismiss([] { KaveltApplication::ShowErrorBox(QStringLiteral("x")); }).okHasPicture);
  const SeenBox running = OpenAndDismiss(&ShowAlreadyRunning);
  QtAssistScreen assistUi(nullptr);
  const SeenBox unsolvable = OpenAndDismiss([&] { assistUi.showMessage(kUnsolvableMessage); });
  QApplication::setStyle(QStyleFactory::create(styleName));

  EXPECT_EQ(running.title, QStringLiteral("メッセージ"));
  EXPECT_FALSE(running.okHasPicture);
  EXPECT_EQ(unsolvable.title, kApplicationTitle);
  EXPECT_EQ(unsolvable.text, QString::fromUtf8(kUnsolvableMessage));
  EXPECT_EQ(unsolvable.icon, QMessageBox::NoIcon);
  EXPECT_EQ(unsolvable.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_TRUE(unsolvable.staysOnTop);
  EXPECT_FALSE(unsolvable.okHasPicture);
}

// --- errors escaping a handler
// ----------------------------------------------------------------------

class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) {
      throw std::runtime_error("board index out of range");
    }
    // An int carries no message, so this covers errors that are not std::exception.
    if (e->type() == QEvent::Type(QEvent::User + 1)) {
      throw 42;
    }
    return QObject::event(e);
  }
};

TEST(ErrorReportTest, EscapingErrorIsReportedAndTheLoopGoesOn) {
  // The cast relies on main having built a KaveltApplication as the one application object.
  auto* app = static_cast<KaveltApplication*>(QCoreApplication::instance());
  std::vector<QString> reported;
  app->setErrorReporter([&](const QString& text) { reported.push_back(text); });

  Thrower thrower;
  QEvent userEvent(QEvent::User);
  // sendEvent delivers at once, without an event loop, so the report can be checked on the next
  // line. The false result shows that the throw was caught and the event counted as not handled.
  EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &userEvent));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], QStringLiteral("board index out of range"));

  // Through the running event loop: a timer's handler throws, later events are still served.
  bool later = false;
  // The reports are checked by index with this error first, so the order of this call and the next
  // matters.
  QTimer::singleShot(0, [] { throw std::logic_error("handler failed"); });
  // The event queue takes ownership of a posted event, hence new here and a stack object for
  // sendEvent.
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 1)));
  QTimer::singleShot(10, [&] { later = true; });
  // Fires well after the 10 ms timer, so exec ends only once that one has had its turn.
  QTimer::singleShot(50, [] { QCoreApplication::quit(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(later);
  // One report from sendEvent above plus two from the loop.
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported[1], QStringLiteral("handler failed"));
  EXPECT_EQ(reported[2], QStringLiteral("Unknown error."));

  app->setErrorReporter(&KaveltApplication::ShowErrorBox);
}

}  // namespace
}  // namespace kavelt

int main(int argc, char** argv) {
  // Qt reads the platform while the application object is built, so this comes first. A value
  // already set is kept, which allows a run on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  kavelt::KaveltApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
