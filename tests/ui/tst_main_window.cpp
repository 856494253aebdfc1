// The main window, the message dialog and the unclassified-result dialog,
// driven offscreen by their object names.

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "protocol/window/protocol_window.h"
#include "search/search_window.h"
#include "test_support.h"

using namespace orna;
using namespace orna::test;

namespace {

void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

}  // namespace

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startUpCreatesTheSixWindowsHidden() {
    StartFolder folder;
    Session s;
    s.Form1().show();
    const auto* form1 = &s.Form1();
    QCOMPARE(form1->windowTitle(), QStringLiteral("Анализатор"));
    QCOMPARE(QString::fromStdString(s.state.StartDir), folder.Path());
    QCOMPARE(QString::fromStdString(s.windows->Form6->BatchReturnDir()), folder.Path());
    for (const char* name : {"Form2", "Form3", "Form4", "Form6"}) {
      auto* w = form1->findChild<QWidget*>(name);
      QVERIFY2(w, name);
      QVERIFY2(!w->isVisible(), name);
    }
    QVERIFY(!s.windows->Form5->isVisible());
    QCOMPARE(s.windows->Form3->size(), QSize(341, 143));
    // Form5 grows downwards only as far as its four reasons need.
    QCOMPARE(s.windows->Form5->width(), 557);
    QVERIFY(s.windows->Form5->height() >= 258);
    for (const char* name : {"Label1", "Label2", "Label3", "Label4"}) {
      const auto* label = s.windows->Form5->findChild<QLabel*>(name);
      QVERIFY2(label->heightForWidth(label->width()) <= label->height(), name);
    }
    QCOMPARE(form1->centralWidget()->size(), QSize(562, 383));
    QCOMPARE(form1->findChild<QLabel*>("Label4")->text(), QStringLiteral("готов"));
    QCOMPARE(form1->findChild<QLabel*>("Label2")->text(),
             QStringLiteral("Вставьте текст для исследования или загрузите его через меню \"Операции\", а затем "
                            "нажмите кнопку \"Запустить анализ\". "));
  }

  void menuItemsHaveTheirCaptionsAndShortcuts() {
    StartFolder folder;
    Session s;
    const struct {
      const char* name;
      QString caption;
      QKeySequence shortcut;
    } items[] = {
        {"N1", "Операции", {}},
        {"N4", "Загрузить текст...", QKeySequence("Ctrl+O")},
        {"N2", "Вставить текст...", QKeySequence("Ctrl+I")},
        {"N14", "Пакетная обработка...", QKeySequence("Ctrl+D")},
        {"N11", "Запустить анализ...", QKeySequence("Ctrl+B")},
        {"N12", "Просмотреть протокол...", QKeySequence("Ctrl+L")},
        {"N5", "Инструменты", QKeySequence("Ctrl+T")},
        {"N6", "Выход", QKeySequence("Alt+F4")},
        {"N3", "Дополнительно", {}},
        {"N7", "Справка", QKeySequence("F1")},
        {"N10", "О программе...", {}},
    };
    for (const auto& item : items) {
      auto* action = s.Form1().findChild<QAction*>(item.name);
      QVERIFY2(action, item.name);
      QCOMPARE(action->text(), item.caption);
      QCOMPARE(action->shortcut(), item.shortcut);
    }
  }

  // Typing a topic and a text, running, reading the verdict, and the window
  // left cleared with the status of the finished run.
  void wholeInteractiveRun() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto& f = s.Form1();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    auto* edit = f.findChild<QLineEdit*>("Edit1");
    auto* memo = f.findChild<QPlainTextEdit*>("Memo1");
    auto* bar = f.findChild<QProgressBar*>("ProgressBar1");
    auto* status = f.findChild<QLabel*>("Label4");
    edit->setFocus();
    TypeText(edit, QStringLiteral("Прогулка по Городу"));
    QCOMPARE(edit->text(), QStringLiteral("прогулка по городу"));
    memo->setPlainText(FreeText());
    QCOMPARE(f.Text().size(), FreeText().size());  // one byte per character

    // The program was started elsewhere: the run goes back to StartDir.
    QDir::setCurrent(QDir::tempPath());
    QTest::mouseClick(f.findChild<QPushButton*>("Button1"), Qt::LeftButton);

    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Результат"));
    QVERIFY(dialogs.dialogs[0].text.contains(QStringLiteral("свободных книжных стилей")));
    QVERIFY(memo->toPlainText().isEmpty());
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(status->text(), QStringLiteral("анализ завершен"));
    QCOMPARE(bar->value(), 101);
    QVERIFY(f.findChild<QPushButton*>("Button1")->isEnabled());
    QVERIFY(f.findChild<QPushButton*>("Button2")->isEnabled());
    const QStringList lines = s.Messages();
    QCOMPARE(lines.first(), QStringLiteral("  Исследование запущено"));
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("  Исследование завершено"));
    QCOMPARE(lines.last(), QStringLiteral("  "));
    QVERIFY(s.protocol.Lines().back().stamp.empty());

    // The next change of the text resets the status and the bar.
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_A);
    QCOMPARE(status->text(), QStringLiteral("готов"));
    QCOMPARE(bar->value(), 0);
  }

  void runByShortcutStopsAtTheEmptyTopicLine() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto& f = s.Form1();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.findChild<QPlainTextEdit*>("Memo1")->setPlainText(FreeText());
    QTest::keyClick(&f, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Предупреждение"));
    QCOMPARE(s.Messages(), QStringList{QStringLiteral("  Исследование запущено")});
    QCOMPARE(f.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), FreeText());  // kept
    QCOMPARE(f.findChild<QLabel*>("Label4")->text(), QStringLiteral("готов"));

    QTest::keyClick(&f, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(s.windows->Form2->isVisible());
  }

  // The menu's shortcuts reach the menu also from inside the text boxes.
  void shortcutsWorkFromTheEditBoxes() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto& f = s.Form1();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    for (const char* name : {"Edit1", "Memo1"}) {
      auto* box = f.findChild<QWidget*>(name);
      box->setFocus();
      dialogs.dialogs.clear();
      QTest::keyClick(box, Qt::Key_T, Qt::ControlModifier);  // the search tool, modal
      QCOMPARE(dialogs.dialogs.size(), size_t(1));
      QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Средство поиска"));
      const QString file = folder.File(QString::fromLatin1(name) + ".txt");
      WriteBytes(file, name);
      ui::SetNextFileName(file);
      QTest::keyClick(box, Qt::Key_O, Qt::ControlModifier);
      QCOMPARE(f.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), QString::fromLatin1(name));
      QTest::keyClick(box, Qt::Key_D, Qt::ControlModifier);
      QVERIFY2(s.windows->Form6->isVisible(), name);
      s.windows->Form6->hide();
      f.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&f));
    }
  }

  void textReachesTheEngineWithCrLfAndCodePage() {
    StartFolder folder;
    Session s;
    auto* memo = s.Form1().findChild<QPlainTextEdit*>("Memo1");
    memo->setPlainText(QStringLiteral("ёж\n\nб\u00a0в € 日"));
    QCOMPARE(s.Form1().Text(), cp1251::W("ёж\r\n\r\nб\u00a0в € ?"));
    auto* edit = s.Form1().findChild<QLineEdit*>("Edit1");
    edit->setText(QStringLiteral("Статья о ПУШКИНЕ"));
    QCOMPARE(edit->text(), QStringLiteral("статья о пушкине"));
    QCOMPARE(s.Form1().TopicLine(), cp1251::W("статья о пушкине"));
  }

  void loadingAText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");  // empty: refused with an error box
    QTest::newRow("windows-1251") << Cp1251(QStringLiteral("Привет\nмир")) << QStringLiteral("Привет\nмир");
    QTest::newRow("utf-8") << QStringLiteral("Привет\r\nмир ё").toUtf8() << QStringLiteral("Привет\nмир ё");
    QTest::newRow("utf-8 outside the code page") << QStringLiteral("日本").toUtf8() << QStringLiteral("??");
    QTest::newRow("binary") << QByteArray("MZ\0\x01\x02", 5) << QString();
  }

  void loadingAText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto* memo = s.Form1().findChild<QPlainTextEdit*>("Memo1");
    memo->setPlainText(QStringLiteral("прежний текст"));
    WriteBytes(folder.File("a.txt"), bytes);
    ui::SetNextFileName(folder.File("a.txt"));
    s.Form1().findChild<QAction*>("N4")->trigger();
    QCOMPARE(ui::LastFileDialogRequest().filter, QStringLiteral("Текстовые файлы (*.txt)"));
    if (expected.isEmpty()) {
      QCOMPARE(dialogs.dialogs.size(), size_t(1));
      QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("ОРНА-анализатор"));
      QCOMPARE(memo->toPlainText(), QStringLiteral("прежний текст"));
    } else {
      QVERIFY(dialogs.dialogs.empty());
      QCOMPARE(memo->toPlainText(), expected);
    }
  }

  void loadingAMissingFileOrCancellingKeepsTheText() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto* memo = s.Form1().findChild<QPlainTextEdit*>("Memo1");
    memo->setPlainText(QStringLiteral("правленый текст"));
    ui::SetNextFileName(QString());  // cancelled
    s.Form1().N4Click();
    QVERIFY(dialogs.dialogs.empty());
    ui::SetNextFileName(folder.File("нет такого.txt"));
    s.Form1().N4Click();
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("ОРНА-анализатор"));
    QVERIFY(dialogs.dialogs[0].text.contains(QStringLiteral("нет такого.txt")));
    QCOMPARE(memo->toPlainText(), QStringLiteral("правленый текст"));
  }

  void pasteInsertsAtTheCaret() {
    StartFolder folder;
    Session s;
    auto* memo = s.Form1().findChild<QPlainTextEdit*>("Memo1");
    memo->setPlainText(QStringLiteral("начало конец"));
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(7);
    memo->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(QStringLiteral("середина "));
    s.Form1().findChild<QAction*>("N2")->trigger();
    QCOMPARE(memo->toPlainText(), QStringLiteral("начало середина конец"));

    auto* noText = new QMimeData;
    noText->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    QGuiApplication::clipboard()->setMimeData(noText);
    s.Form1().N2Click();
    QCOMPARE(memo->toPlainText(), QStringLiteral("начало середина конец"));
  }

  void aboutTextHasItsEmptyLine() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    s.Form1().findChild<QAction*>("N10")->trigger();
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("О программе"));
    QVERIFY(dialogs.dialogs[0].text.endsWith(QStringLiteral("маркеров стиля\n\nРазработчик - Тивран")));
  }

  void helpOpensTheFileOfTheCurrentFolderOrNothing() {
    StartFolder folder;
    Session s;
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    s.Form1().N7Click();
    QVERIFY(recorder.urls.isEmpty());
    QDir().mkpath(folder.File("help"));
    WriteBytes(folder.File("help/QLV.chm"), "ITSF");
    s.Form1().findChild<QAction*>("N7")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(recorder.urls.size(), 1);
    QCOMPARE(recorder.urls[0], QUrl::fromLocalFile(folder.File("help/QLV.chm")));
  }

  void resizingKeepsTheAnchors() {
    StartFolder folder;
    Session s;
    auto& f = s.Form1();
    f.show();
    auto* memo = f.findChild<QPlainTextEdit*>("Memo1");
    auto* button2 = f.findChild<QPushButton*>("Button2");
    auto* button1 = f.findChild<QPushButton*>("Button1");
    auto* heading = f.findChild<QLabel*>("Label1");
    const QRect memoBefore = memo->geometry(), b2Before = button2->geometry(), b1Before = button1->geometry();
    f.resize(f.width() + 200, f.height() + 100);
    QCOMPARE(memo->geometry(), memoBefore.adjusted(0, 0, 200, 100));
    QCOMPARE(button2->geometry(), b2Before.translated(200, 100));
    QCOMPARE(button1->geometry(), b1Before.translated(0, 100));
    const int client = f.centralWidget()->width();
    // The heading's centre keeps its fraction of the width (285.5 of 562).
    QVERIFY(qAbs(heading->geometry().center().x() - 285.5 * client / 562) <= 1.5);
    f.resize(100, 100);  // not below the design size
    QVERIFY(f.centralWidget()->width() >= 562 && f.centralWidget()->height() >= 383);
  }

  void messageDialogKeys() {
    StartFolder folder;
    Session s;
    for (QDialog* dialog : {static_cast<QDialog*>(s.windows->Form3), static_cast<QDialog*>(s.windows->Form5.get())}) {
      dialog->show();
      QVERIFY(QTest::qWaitForWindowActive(dialog));
      QTest::keyClick(dialog, Qt::Key_Escape);
      QVERIFY2(dialog->isVisible(), "Esc does nothing");
      QTest::keyClick(dialog->findChild<QPushButton*>("BitBtn1"), Qt::Key_Return);
      QVERIFY2(!dialog->isVisible(), "Enter presses OK");
      QCOMPARE(dialog->result(), int(QDialog::Accepted));
      dialog->show();
      QVERIFY(dialog->close());
      QVERIFY2(!dialog->isVisible(), "the close box closes");
    }
  }

  void messageDialogShowsEachPairAndCutsLongTexts() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto* form3 = s.windows->Form3;
    form3->ShowMessageDialog(cp1251::W("Ошибка"), cp1251::W("первый"));
    form3->ShowMessageDialog(cp1251::W("Предупреждение"), cp1251::W("второй ").append(2000, 'x'));
    QCOMPARE(form3->windowTitle(), QStringLiteral("Предупреждение"));
    QVERIFY(form3->Label1->text().startsWith(QStringLiteral("второй")));
    QCOMPARE(form3->size(), QSize(341, 143));
    QCOMPARE(form3->Label1->size(), QSize(325, 95));
    QCOMPARE(dialogs.dialogs.size(), size_t(2));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Ошибка"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
