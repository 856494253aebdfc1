#include "ui/protocol_window.h"

#include <cerrno>

#include <QDir>
#include <QFileInfo>
#include <QHideEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

#include "platform/file_system.h"
#include "platform/regional_settings.h"
#include "platform/text_operations.h"
#include "widgets/keyboard.h"
#include "widgets/window_kit.h"

namespace orna::ui {

ProtocolWindow::ProtocolWindow(Protocol& protocol, QWidget* parent) : QWidget(parent, Qt::Window), protocol_(protocol) {
  setObjectName(QStringLiteral("protocolWindow"));
  widgets::CloseOnEscape(this);
  setWindowTitle(QStringLiteral("Просмотр протокола"));
  setFont(widgets::WindowFont());
  resize(584, 479);
  // The smallest outer size is 350 x 200; the frame takes about 8 x 31 of it.
  setMinimumSize(342, 169);

  protocolView_ = new QPlainTextEdit(this);
  protocolView_->setObjectName(QStringLiteral("protocolView"));
  protocolView_->setReadOnly(true);
  protocolView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  protocolView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  protocolView_->setTabChangesFocus(true);
  // Read-only, yet a caret for the keyboard: Ctrl+Home and Ctrl+End, PageUp
  // and PageDown move through the protocol, and a selection can be copied.
  protocolView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // A log has nothing to undo; the undo stack would keep a copy of every block.
  protocolView_->document()->setUndoRedoEnabled(false);
  clearButton_ = new QPushButton(QStringLiteral("Очистить"), this);
  clearButton_->setObjectName(QStringLiteral("clearButton"));
  saveButton_ = new QPushButton(QStringLiteral("Сохранить протокол"), this);
  saveButton_->setObjectName(QStringLiteral("saveButton"));
  analysisSummaryButton_ = new QPushButton(QStringLiteral("Сводка анализа"), this);
  analysisSummaryButton_->setObjectName(QStringLiteral("analysisSummaryButton"));

  layout_ = std::make_unique<widgets::AnchorLayout>(this, QSize(584, 479));
  using A = widgets::AnchorLayout;
  layout_->Add(protocolView_, QRect(8, 8, 568, 417), A::Left | A::Top | A::Right | A::Bottom);
  layout_->Add(clearButton_, QRect(8, 436, 145, 32), A::Left | A::Bottom);
  layout_->Add(saveButton_, QRect(431, 436, 145, 32), A::Right | A::Bottom);
  // Between the two, its centre kept in the middle as the window widens.
  layout_->Add(analysisSummaryButton_, QRect(219, 436, 145, 32), A::Bottom);
  setTabOrder(protocolView_, clearButton_);
  setTabOrder(clearButton_, analysisSummaryButton_);
  setTabOrder(analysisSummaryButton_, saveButton_);

  connect(saveButton_, &QPushButton::clicked, this, [this] { saveProtocol(); });
  connect(clearButton_, &QPushButton::clicked, this, [this] { clearProtocol(); });
  connect(analysisSummaryButton_, &QPushButton::clicked, this, [this] {
    if (showAnalysisSummary_) showAnalysisSummary_();
  });

  // The protocol exists from start-up and keeps its lines itself; the view
  // holds them only while the window is shown, and follows it in blocks.
  appendTimer_ = new QTimer(this);
  appendTimer_->setSingleShot(true);
  connect(appendTimer_, &QTimer::timeout, this, [this] { appendNewLines(); });
  appendListener_ = protocol_.OnAppend([this](const Protocol::Line&) { linesCame(); });
  clearListener_ = protocol_.OnClear([this] {
    appendTimer_->stop();
    protocolView_->clear();
    protocolView_->document()->setUndoRedoEnabled(false);
    shownLines_ = 0;
    sinceAppend_.invalidate();
  });
}

ProtocolWindow::~ProtocolWindow() {
  protocol_.RemoveListener(appendListener_);
  protocol_.RemoveListener(clearListener_);
}

void ProtocolWindow::clearProtocol() {
  protocol_.Clear();
  widgets::ReturnFreedMemory();
}

void ProtocolWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);  // the anchored places are set by now
  constexpr int kMargin = 8, kGap = 6;
  const QRect middle = analysisSummaryButton_->geometry();
  if (middle.left() - kGap > clearButton_->geometry().right() && middle.right() + kGap < saveButton_->geometry().left())
    return;
  // Two to a row, each half the width at most.
  const int half = (width() - 2 * kMargin - kGap) / 2;
  const int buttonWidth = std::min(145, half);
  const QRect clear = clearButton_->geometry();
  clearButton_->setGeometry(kMargin, clear.y(), buttonWidth, clear.height());
  saveButton_->setGeometry(width() - kMargin - buttonWidth, clear.y(), buttonWidth, clear.height());
  const int upper = clear.y() - kGap - clear.height();
  analysisSummaryButton_->setGeometry(kMargin, upper, buttonWidth, clear.height());
  QRect view = protocolView_->geometry();
  view.setBottom(upper - kGap - 1);
  protocolView_->setGeometry(view);
}

void ProtocolWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  appendNewLines();
  sinceAppend_.invalidate();  // the next line that comes shows at once
}

void ProtocolWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimised windows stay shown as far as the program is concerned.
  if (event->spontaneous() || isVisible()) return;
  appendTimer_->stop();
  protocolView_->clear();
  protocolView_->document()->setUndoRedoEnabled(false);
  shownLines_ = 0;
  sinceAppend_.invalidate();
  widgets::ReturnFreedMemory();
}

void ProtocolWindow::linesCame() {
  if (!isVisible() || appendTimer_->isActive() || shownLines_ >= protocol_.LineCount()) return;
  if (!sinceAppend_.isValid() || sinceAppend_.elapsed() >= kAppendIntervalMs)
    appendNewLines();
  else
    appendTimer_->start(static_cast<int>(kAppendIntervalMs - sinceAppend_.elapsed()));
}

void ProtocolWindow::appendNewLines() {
  const size_t count = protocol_.LineCount();
  if (shownLines_ >= count) return;
  sinceAppend_.start();
  // In blocks of a few thousand lines, one insertion each: a protocol of
  // many runs is not copied whole on its way into the view. The view follows
  // the end when it was there.
  constexpr size_t kBlockLines = 8192;
  std::string block;
  while (shownLines_ < count) {
    const size_t end = std::min(count, shownLines_ + kBlockLines);
    block.clear();
    for (size_t i = shownLines_; i < end; ++i) {
      if (i > shownLines_) block += '\n';
      block += protocol_.TextAt(i);
    }
    shownLines_ = end;
    protocolView_->appendPlainText(widgets::FromCp1251(block));
  }
}

void ProtocolWindow::Cleanup(const std::string& ch) {
  // A dash put in place of a dash would be found again forever; it changes
  // nothing, so only the leading dash is added.
  while (ch != "-") {
    const std::int64_t at = textop::Find(ch, LogStamp_);
    if (at == 0) break;
    textop::Delete(LogStamp_, at, 1);
    textop::Insert(LogStamp_, "-", at);
  }
  textop::Insert(LogStamp_, "-", 1);
}

void ProtocolWindow::saveProtocol() {
  LogStamp_ = DateTimeText(protocol_.GetClock().Now(), protocol_.Settings());
  Cleanup(":");
  Cleanup(".");
  Cleanup(" ");
  // logs/ of the working folder when there is one, else the working folder
  // itself: a folder of the toolkit's own choosing would hide where the
  // protocols of this session go.
  const QString here = QString::fromStdString(fs::CurrentDirectory());
  const QString logs = QDir(here).filePath(QStringLiteral("logs"));
  const QString folder = QFileInfo(logs).isDir() ? logs : here;
  const QString name = widgets::GetSaveFileName(this, folder, QStringLiteral("log") + widgets::FromCp1251(LogStamp_),
                                                QStringLiteral("Текстовые файлы (*.txt)"), QStringLiteral("txt"));
  if (name.isEmpty()) return;

  // Written beside the target and then put in its place, so a failed save
  // leaves an existing file as it was.
  QSaveFile file(name);
  const std::string bytes = protocol_.FileBytes();
  // Unbuffered, so that a short write (a full disk) is seen here and not
  // lost in a buffer flushed by commit().
  errno = 0;
  bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  if (ok) ok = file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
  if (ok) ok = file.commit();
  if (!ok) {
    // The system's reason in Russian, as a load gives it; Qt's own text is
    // English, and "Unknown error" for a full disk.
    const std::string own = fs::WriteErrorText(errno);
    const QString reason = own.empty() ? file.errorString() : QString::fromStdString(own);
    file.cancelWriting();
    widgets::ShowErrorBox(
        this,
        QStringLiteral("Не удалось сохранить протокол в файл %1: %2").arg(QDir::toNativeSeparators(name), reason));
  }
}

}  // namespace orna::ui
