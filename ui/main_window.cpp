#include "ui/main_window.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "protocol/window/protocol_window.h"
#include "search/search_window.h"
#include "ui/dialogs.h"
#include "ui/window_kit.h"

namespace orna::ui {

namespace {

constexpr int kDesignWidth = 562;
constexpr int kDesignHeight = 383;

template <typename T>
T* Make(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = Make<QLabel>(parent, name);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

void CentreOver(QWidget* window, const QWidget* over) {
  const QRect frame = over->frameGeometry();
  window->move(frame.center() - QPoint(window->width() / 2, window->height() / 2));
}

}  // namespace

TForm1::TForm1(RunState& state, Protocol& protocol) : state_(state), protocol_(protocol) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Анализатор"));
  setFont(WindowFont());

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);

  Label1 = MakeLabel(client, "Label1", QStringLiteral("ОРНА-анализатор текстов"));
  Label1->setFont(BoldFont(19));
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label5 = MakeLabel(client, "Label5",
                     QStringLiteral("Введите тему / название текста и / или ключевые слова, разделяемые пробелами:"));
  Label5->setWordWrap(true);
  Edit1 = Make<QLineEdit>(client, "Edit1");
  Label2 = MakeLabel(client, "Label2",
                     QStringLiteral("Вставьте текст для исследования или загрузите его через меню \"Операции\", а "
                                    "затем нажмите кнопку \"Запустить анализ\". "));
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Memo1 = Make<QPlainTextEdit>(client, "Memo1");
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setTabChangesFocus(true);
  Label3 = MakeLabel(client, "Label3", QStringLiteral("Состояние: "));
  Label4 = MakeLabel(client, "Label4", QStringLiteral("готов"));
  Button1 = Make<QPushButton>(client, "Button1");
  Button1->setText(QStringLiteral("Запустить анализ"));
  ProgressBar1 = Make<QProgressBar>(client, "ProgressBar1");
  ProgressBar1->setRange(0, 101);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  Button2 = Make<QPushButton>(client, "Button2");
  Button2->setText(QStringLiteral("Просмотреть протокол"));

  layout_ = std::make_unique<AnchorLayout>(client, QSize(kDesignWidth, kDesignHeight));
  using A = AnchorLayout;
  // The design places were made for a narrower face; a label whose text is
  // wider than its place grows around the same centre or to the right.
  const int headingWidth = std::max(265, Label1->sizeHint().width());
  layout_->Add(Label1, QRect(153 + 265 / 2 - headingWidth / 2, 9, headingWidth, 23), A::Top);
  layout_->Add(Label5, QRect(16, 46, 529, 15), A::Left | A::Top | A::Right);
  layout_->Add(Edit1, QRect(16, 74, 529, 21), A::Left | A::Top | A::Right);
  layout_->Add(Label2, QRect(16, 108, 529, 28), A::Left | A::Top | A::Right);
  layout_->Add(Memo1, QRect(16, 152, 529, 161), A::Left | A::Top | A::Right | A::Bottom);
  const int statusWidth = std::max(61, Label3->sizeHint().width());
  layout_->Add(Label3, QRect(167, 328, statusWidth, 13), A::Left | A::Bottom);
  // The status label is as wide as its text can get: up to the end of the bar.
  layout_->Add(Label4, QRect(167 + statusWidth - 1, 328, 393 - (167 + statusWidth - 1), 13), A::Left | A::Bottom);
  layout_->Add(Button1, QRect(16, 332, 140, 33), A::Left | A::Bottom);
  layout_->Add(ProgressBar1, QRect(167, 346, 226, 19), A::Left | A::Right | A::Bottom);
  layout_->Add(Button2, QRect(405, 332, 140, 33), A::Right | A::Bottom);

  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Edit1);
  setTabOrder(Edit1, Memo1);

  ForceLowerCase(Edit1);
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    if (!clearingAfterRun_) Memo1Change();
  });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

  BuildMenu();

  const int menuHeight = menuBar()->sizeHint().height();
  client->setMinimumSize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight + menuHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::BuildMenu() {
  auto action = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                       void (TForm1::*handler)()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  QMenu* operations = menuBar()->addMenu(QStringLiteral("Операции"));
  operations->setObjectName(QStringLiteral("N1Menu"));
  N1 = operations->menuAction();
  N1->setObjectName(QStringLiteral("N1"));
  N4 = action(operations, "N4", QStringLiteral("Загрузить текст..."), QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::N4Click);
  N2 = action(operations, "N2", QStringLiteral("Вставить текст..."), QKeySequence(Qt::CTRL | Qt::Key_I), &TForm1::N2Click);
  N14 = action(operations, "N14", QStringLiteral("Пакетная обработка..."), QKeySequence(Qt::CTRL | Qt::Key_D),
               &TForm1::N14Click);
  operations->addSeparator()->setObjectName(QStringLiteral("N8"));
  N11 = action(operations, "N11", QStringLiteral("Запустить анализ..."), QKeySequence(Qt::CTRL | Qt::Key_B),
               &TForm1::N11Click);
  N12 = action(operations, "N12", QStringLiteral("Просмотреть протокол..."), QKeySequence(Qt::CTRL | Qt::Key_L),
               &TForm1::N12Click);
  operations->addSeparator()->setObjectName(QStringLiteral("N13"));
  N5 = action(operations, "N5", QStringLiteral("Инструменты"), QKeySequence(Qt::CTRL | Qt::Key_T), &TForm1::N5Click);
  operations->addSeparator()->setObjectName(QStringLiteral("N9"));
  N6 = action(operations, "N6", QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_F4), &TForm1::N6Click);

  QMenu* more = menuBar()->addMenu(QStringLiteral("Дополнительно"));
  more->setObjectName(QStringLiteral("N3Menu"));
  N3 = more->menuAction();
  N3->setObjectName(QStringLiteral("N3"));
  N7 = action(more, "N7", QStringLiteral("Справка"), QKeySequence(Qt::Key_F1), &TForm1::N7Click);
  N10 = action(more, "N10", QStringLiteral("О программе..."), QKeySequence(), &TForm1::N10Click);
}

void TForm1::SetWindows(TForm2* form2, TForm3* form3, TForm4* form4, TForm5* form5, TForm6* form6) {
  Form2_ = form2;
  Form3_ = form3;
  Form4_ = form4;
  Form5_ = form5;
  Form6_ = form6;
}

void TForm1::FormCreate() { state_.StartDir = fs::CurrentDirectory(); }

void TForm1::Memo1Change() {
  Label4->setText(QStringLiteral("готов"));
  ProgressBar1->setValue(0);
}

void TForm1::Button1Click() { Analysis(state_, *this, protocol_, options_, false); }

RunOutcome TForm1::RunQuietAnalysis() { return Analysis(state_, *this, protocol_, options_, true); }

void TForm1::Button2Click() {
  if (Form2_->isVisible()) return;
  if (!protocolWindowPlaced_) {
    CentreOver(Form2_, this);
    protocolWindowPlaced_ = true;
  }
  Form2_->show();
}

void TForm1::N4Click() {
  const QString path = GetOpenFileName(this, QStringLiteral("Текстовые файлы (*.txt)"));
  if (!path.isEmpty()) LoadTextFile(path);
}

bool TForm1::LoadTextFile(const QString& path) {
  const TextLoadResult loaded = orna::LoadTextFile(QFile::encodeName(path).toStdString());
  QString problem;
  switch (loaded.status) {
    case TextLoadStatus::Ok:
      break;
    case TextLoadStatus::Missing:
    case TextLoadStatus::Unreadable:
      problem = QStringLiteral("Не удалось прочитать файл %1: %2.")
                    .arg(ShownPath(path), QString::fromStdString(loaded.error));
      break;
    case TextLoadStatus::TooLarge:
      problem = QStringLiteral("Файл %1 слишком велик: анализатор загружает тексты не больше %2 МБ.")
                    .arg(ShownPath(path))
                    .arg(kMaxTextBytes >> 20);
      break;
    case TextLoadStatus::Binary:
      problem = QStringLiteral("Файл %1 не является текстовым: в нём есть двоичные данные.").arg(ShownPath(path));
      break;
  }
  if (!problem.isEmpty()) {
    ShowErrorBox(this, problem);
    return false;
  }
  // Only a text that differs from the current one counts as a change.
  if (loaded.text != Text()) {
    QString text = FromCp1251(loaded.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(text);
  }
  return true;
}

void TForm1::N2Click() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return;
  Memo1->paste();
}

void TForm1::N14Click() {
  Form6_->show();
  Form6_->raise();
  Form6_->activateWindow();
}

void TForm1::N11Click() { Button1->click(); }

void TForm1::N12Click() { Button2->click(); }

void TForm1::N5Click() {
  if (!Form4_->isVisible()) Form4_->ShowModal();
}

void TForm1::N6Click() { close(); }

void TForm1::N7Click() {
  // Relative to the working directory of the moment; a missing file, or one
  // no program opens, is not reported.
  const QString path = QDir::current().absoluteFilePath(QStringLiteral("help/QLV.chm"));
  if (QFileInfo(path).isFile()) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TForm1::N10Click() {
  if (Form3_->isVisible()) return;
  Form3_->ShowMessageDialog(
      QStringLiteral("О программе"),
      QStringLiteral("Анализатор русскоязычных текстов на предмет функционально-стилевой принадлежности, основанный на "
                     "упрощенном алгоритме исследования с использованием базовых формальных маркеров стиля\r\n\r\n"
                     "Разработчик - Тивран"));
}

// --- RunHost ------------------------------------------------------------------

std::string TForm1::Text() {
  // The raw text keeps no-break spaces; its paragraphs become CR LF lines.
  QString text = Memo1->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return ToCp1251(text);
}

std::string TForm1::TopicLine() { return cp1251::Lower(ToCp1251(Edit1->text())); }

void TForm1::StepProgress() {
  ProgressBar1->setValue(std::min(ProgressBar1->maximum(), ProgressBar1->value() + 25));
  ProgressBar1->repaint();
}

void TForm1::SetProgressToMaximum() { ProgressBar1->setValue(ProgressBar1->maximum()); }

void TForm1::SetStatus(const std::string& status) {
  Label4->setText(FromCp1251(status));
}

void TForm1::SetButtonEnabled(Button button, bool enabled) {
  (button == Button::Start ? Button1 : Button2)->setEnabled(enabled);
}

void TForm1::ClearText() {
  clearingAfterRun_ = true;
  Memo1->clear();
  clearingAfterRun_ = false;
}

void TForm1::ClearTopicLine() { Edit1->clear(); }

void TForm1::ShowMessageDialog(const std::string& caption, const std::string& text) {
  Form3_->ShowMessageDialog(caption, text);
}

void TForm1::ShowUnclassifiedDialog() { Form5_->ShowModal(); }

void TForm1::SetTopicLine(const std::string& topic) { Edit1->setText(FromCp1251(topic)); }

// --- The six windows -------------------------------------------------------------

Windows::~Windows() = default;

std::unique_ptr<Windows> CreateWindows(RunState& state, Protocol& protocol) {
  auto w = std::make_unique<Windows>();
  w->Form1 = std::make_unique<TForm1>(state, protocol);
  TForm1* form1 = w->Form1.get();
  w->Form2 = new TForm2(protocol, form1);
  w->Form3 = new TForm3(form1);
  w->Form4 = new TForm4(
      state, protocol,
      [form3 = w->Form3](const std::string& caption, const std::string& text) {
        form3->ShowMessageDialog(caption, text);
      },
      [form1] { return form1->Text(); }, form1);
  w->Form5 = std::make_unique<TForm5>(nullptr);
  w->Form6 = new TForm6(state, *form1, form1);
  form1->SetWindows(w->Form2, w->Form3, w->Form4, w->Form5.get(), w->Form6);
  return w;
}

}  // namespace orna::ui
