#include "protocol/window/protocol_window.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>

#include "engine/text_operations.h"
#include "platform/file_system.h"
#include "platform/regional_settings.h"
#include "ui/window_kit.h"

namespace orna::ui {

TForm2::TForm2(Protocol& protocol, QWidget* parent) : QWidget(parent, Qt::Window), protocol_(protocol) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Просмотр протокола"));
  setFont(WindowFont());
  resize(584, 479);
  // The smallest outer size is 350 x 200; the frame takes about 8 x 31 of it.
  setMinimumSize(342, 169);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setTabChangesFocus(true);
  Button2 = new QPushButton(QStringLiteral("Очистить"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button1 = new QPushButton(QStringLiteral("Сохранить протокол"), this);
  Button1->setObjectName(QStringLiteral("Button1"));

  layout_ = std::make_unique<AnchorLayout>(this, QSize(584, 479));
  using A = AnchorLayout;
  layout_->Add(Memo1, QRect(8, 8, 568, 417), A::Left | A::Top | A::Right | A::Bottom);
  layout_->Add(Button2, QRect(8, 436, 145, 32), A::Left | A::Bottom);
  layout_->Add(Button1, QRect(431, 436, 145, 32), A::Right | A::Bottom);
  setTabOrder(Memo1, Button2);
  setTabOrder(Button2, Button1);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

  // The protocol exists from start-up; the window shows whatever it holds
  // and follows it, also while hidden.
  for (const Protocol::Line& line : protocol_.Lines()) Memo1->appendPlainText(FromCp1251(line.Text()));
  appendListener_ = protocol_.OnAppend([this](const Protocol::Line& line) {
    Memo1->appendPlainText(FromCp1251(line.Text()));
  });
  clearListener_ = protocol_.OnClear([this] { Memo1->clear(); });
}

TForm2::~TForm2() {
  protocol_.RemoveListener(appendListener_);
  protocol_.RemoveListener(clearListener_);
}

void TForm2::Button2Click() { protocol_.Clear(); }

void TForm2::Cleanup(const std::string& ch) {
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

void TForm2::Button1Click() {
  LogStamp_ = DateTimeText(protocol_.GetClock().Now(), protocol_.Settings());
  Cleanup(":");
  Cleanup(".");
  Cleanup(" ");
  // The folder is proposed whether or not it exists; the dialog falls back
  // to a folder of its own choosing when it does not.
  const QString folder = QString::fromStdString(fs::CurrentDirectory()) + QStringLiteral("/logs/");
  const QString name = GetSaveFileName(this, folder, QStringLiteral("log") + FromCp1251(LogStamp_),
                                       QStringLiteral("Текстовые файлы (*.txt)"), QStringLiteral("txt"));
  if (name.isEmpty()) return;

  // Written beside the target and then put in its place, so a failed save
  // leaves an existing file as it was.
  QSaveFile file(name);
  const std::string bytes = protocol_.FileBytes();
  // Unbuffered, so that a short write (a full disk) is seen here and not
  // lost in a buffer flushed by commit().
  bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  if (ok) ok = file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
  if (ok) ok = file.commit();
  if (!ok) {
    const QString reason = file.errorString();
    file.cancelWriting();
    ShowErrorBox(this, QStringLiteral("Не удалось сохранить протокол в файл %1: %2")
                           .arg(QDir::toNativeSeparators(name), reason));
  }
}

}  // namespace orna::ui
