#include "app/puzzle_transfer.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <initializer_list>

#include "model/board_edits.h"
#include "model/puzzle_text.h"

namespace kavelt {

namespace {

// The platform's keys for the command, with the ones every desktop knows added when missing.
QList<QKeySequence> KeysFor(QKeySequence::StandardKey command,
                            std::initializer_list<QKeySequence> always) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(command);
  for (const QKeySequence& key : always) {
    if (!keys.contains(key)) {
      keys.append(key);
    }
  }
  return keys;
}

QAction* AddCommand(QWidget* window, const QString& name, QList<QKeySequence> keys) {
  auto* action = new QAction(name, window);
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  window->addAction(action);
  return action;
}

QString NoticeOf(const PuzzleReading& reading) {
  return QString::fromStdString(DescribePuzzleFault(reading));
}

}  // namespace

PuzzleTransfer::PuzzleTransfer(BoardState& board, QWidget* window, QWidget* boardView)
    : QObject(window),
      board_(board),
      boardView_(boardView),
      notice_(new QLabel(window)),
      noticeTimer_(new QTimer(this)) {
  const QAction* copyAction = AddCommand(
      window, QStringLiteral("Copy puzzle"),
      KeysFor(QKeySequence::Copy,
              {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}));
  connect(copyAction, &QAction::triggered, this, &PuzzleTransfer::copy);
  const QAction* pasteAction = AddCommand(
      window, QStringLiteral("Paste puzzle"),
      KeysFor(QKeySequence::Paste,
              {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}));
  connect(pasteAction, &QAction::triggered, this, &PuzzleTransfer::paste);

  boardView_->setAcceptDrops(true);
  boardView_->installEventFilter(this);

  // A tooltip-like label that lets the mouse through and never takes the focus.
  notice_->setObjectName(QStringLiteral("puzzleNotice"));
  notice_->setForegroundRole(QPalette::ToolTipText);
  notice_->setBackgroundRole(QPalette::ToolTipBase);
  notice_->setAutoFillBackground(true);
  notice_->setFrameStyle(QFrame::Box | QFrame::Plain);
  notice_->setMargin(4);
  notice_->setWordWrap(true);
  notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
  notice_->setFocusPolicy(Qt::NoFocus);
  notice_->hide();
  noticeTimer_->setSingleShot(true);
  noticeTimer_->setInterval(kNoticeMilliseconds);
  connect(noticeTimer_, &QTimer::timeout, notice_, &QWidget::hide);
}

void PuzzleTransfer::copy() {
  QGuiApplication::clipboard()->setText(QString::fromStdString(PuzzleTextOf(board_)));
}

void PuzzleTransfer::paste() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  takeText(data != nullptr && data->hasText() ? data->text() : QString());
}

bool PuzzleTransfer::takeDrop(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() == 1 && urls.front().isLocalFile()) {
    return takeFile(urls.front().toLocalFile());
  }
  return takeText(data.hasText() ? data.text() : QString());
}

bool PuzzleTransfer::takeText(const QString& text) {
  // A text of more characters than the limit has more UTF-8 bytes too: it is refused unread.
  if (text.size() > static_cast<qsizetype>(kMaxPuzzleTextBytes)) {
    PuzzleReading tooLong;
    tooLong.fault = PuzzleTextFault::kTooLong;
    showNotice(NoticeOf(tooLong));
    return false;
  }
  return takeUtf8(text.toUtf8());
}

bool PuzzleTransfer::takeFile(const QString& path) {
  QFile file(path);
  // Only a regular file: reading a pipe or a device could wait forever or never end.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    showNotice(QStringLiteral("Cannot read \"%1\". Expected a text file holding a puzzle.")
                   .arg(QFileInfo(path).fileName()));
    return false;
  }
  // One byte more than the limit is enough to tell a file that is too long.
  QByteArray bytes = file.read(static_cast<qint64>(kMaxPuzzleTextBytes) + 1);
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    bytes.remove(0, 3);  // the byte-order mark some editors write at the start
  }
  return takeUtf8(bytes);
}

bool PuzzleTransfer::takeUtf8(const QByteArray& utf8) {
  const PuzzleReading reading =
      ReadPuzzleText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  if (!reading.ok()) {
    showNotice(NoticeOf(reading));
    return false;
  }
  noticeTimer_->stop();
  notice_->hide();
  EnterPuzzle(board_, reading.board);
  return true;
}

void PuzzleTransfer::showNotice(const QString& text) {
  // Over the foot of the board, as wide as the board allows.
  const QRect board = boardView_->geometry();
  const int width = std::max(0, board.width() - 16);
  notice_->setText(text);
  notice_->setFixedWidth(width);
  notice_->setFixedHeight(notice_->heightForWidth(width));
  notice_->move(board.left() + 8, std::max(board.top(), board.bottom() - notice_->height() - 8));
  notice_->raise();
  notice_->show();
  noticeTimer_->start();
}

bool PuzzleTransfer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == boardView_) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Always a copy: the source keeps its text, also when the drag proposed a move.
        auto* drag = static_cast<QDropEvent*>(event);
        if ((drag->possibleActions() & Qt::CopyAction) &&
            (drag->mimeData()->hasText() || drag->mimeData()->hasUrls())) {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        // A refused puzzle is no accepted drop: the source is told that nothing was taken.
        auto* drop = static_cast<QDropEvent*>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->setAccepted(takeDrop(*drop->mimeData()));
        return true;
      }
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kavelt
