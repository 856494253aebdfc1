// The main window, the message dialog and the unclassified-result dialog,
// driven offscreen by their object names.

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "test_support.h"

using namespace orna;
using namespace orna::test;

namespace {

// Sends each character as a key event of its own, with the upper-case code as the key and the
// character itself as the text: «р» goes out as key U+0420 with the text U+0440. QTest::keyClicks
// will not do here, since it reduces characters to Latin-1 and would lose the Cyrillic ones.
void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

}  // namespace

// Stands in for the system's opener of links and keeps the addresses in the order they come.
// QDesktopServices calls the slot by its name, so the name "open", the QUrl argument and Q_OBJECT
// are all needed.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

// Each test builds its own StartFolder and Session, so no window state passes from one to the
// next. The folder is declared first and is therefore destroyed last, after the session that works
// in it.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startUpCreatesTheSixWindowsHidden() {
    StartFolder folder;
    Session s;
    s.mainWindow().show();
    const auto* window = &s.mainWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Анализатор"));
    // The folder has to be made before the session: both the program's start directory and the
    // batch dialog's return directory are expected to be its path.
    QCOMPARE(QString::fromStdString(s.state.StartDir), folder.Path());
    QCOMPARE(QString::fromStdString(s.windows->folderBatchDialog->BatchReturnDir()), folder.Path());
    // These windows exist from the start as descendants of the main window, but stay hidden until
    // asked for.
    for (const char* name : {"protocolWindow", "messageDialog", "searchWindow", "folderBatchDialog"}) {
      auto* w = window->findChild<QWidget*>(name);
      QVERIFY2(w, name);
      QVERIFY2(!w->isVisible(), name);
    }
    QVERIFY(!s.windows->unclassifiedResultDialog->isVisible());
    QCOMPARE(s.windows->messageDialog->size(), QSize(341, 143));
    // The unclassified-result dialog grows downwards only as far as its four
    // reasons need.
    QCOMPARE(s.windows->unclassifiedResultDialog->width(), 557);
    QVERIFY(s.windows->unclassifiedResultDialog->height() >= 258);
    for (const char* name : {"summaryLabel", "topicReasonLabel", "noiseReasonLabel", "mixedStyleReasonLabel"}) {
      // heightForWidth() gives the height the wrapped text needs at the label's present width. If
      // that exceeds the real height, the last lines are cut off.
      const auto* label = s.windows->unclassifiedResultDialog->findChild<QLabel*>(name);
      QVERIFY2(label->heightForWidth(label->width()) <= label->height(), name);
    }
    // The design size of the client area; resizingKeepsTheAnchors relies on the same 562 by 383.
    QCOMPARE(window->centralWidget()->size(), QSize(562, 383));
    QCOMPARE(window->findChild<QLabel*>("statusLabel")->text(), QStringLiteral("готов"));
    QCOMPARE(window->findChild<QLabel*>("textPromptLabel")->text(),
             QStringLiteral("Вставьте текст для исследования или загрузите его через меню \"Операции\", а затем "
                            "нажмите кнопку \"Запустить анализ\". "));
  }

  void menuItemsHaveTheirCaptionsAndShortcuts() {
    StartFolder folder;
    Session s;
    // An empty shortcut in the table is checked as well: the two menus and the last item must have
    // none.
    const struct {
      const char* name;
      QString caption;
      QKeySequence shortcut;
    } items[] = {
        {"operationsMenuAction", "Операции", {}},
        {"loadTextAction", "Загрузить текст...", QKeySequence("Ctrl+O")},
        {"pasteTextAction", "Вставить текст...", QKeySequence("Ctrl+I")},
        {"folderBatchAction", "Пакетная обработка...", QKeySequence("Ctrl+D")},
        {"startAnalysisAction", "Запустить анализ...", QKeySequence("Ctrl+B")},
        {"showProtocolAction", "Просмотреть протокол...", QKeySequence("Ctrl+L")},
        {"searchToolAction", "Инструменты", QKeySequence("Ctrl+T")},
        {"exitAction", "Выход", QKeySequence("Alt+F4")},
        {"extrasMenuAction", "Дополнительно", {}},
        {"helpAction", "Справка", QKeySequence("F1")},
        {"aboutAction", "О программе...", {}},
    };
    for (const auto& item : items) {
      auto* action = s.mainWindow().findChild<QAction*>(item.name);
      QVERIFY2(action, item.name);
      // The caption as shown; the '&' only underlines the letter of Alt.
      QCOMPARE(QString(action->text()).remove(QLatin1Char('&')), item.caption);
      QCOMPARE(action->shortcut(), item.shortcut);
    }
    // Every menu and item has its own letter, none twice in one menu.
    const QList<QMenu*> menus{s.mainWindow().findChild<QMenu*>("operationsMenu"),
                              s.mainWindow().findChild<QMenu*>("extrasMenu")};
    // Letters are compared within one level only: the titles on the bar share this set, while each
    // menu gets a fresh one for its items. The same letter may therefore stand in both menus.
    QSet<QChar> barLetters;
    for (QMenu* menu : menus) {
      QVERIFY(menu);
      const QString title = menu->menuAction()->text();
      // Exactly one '&' is asked for, so there is always a letter to take after it, and a doubled
      // '&&', which Qt shows as a plain sign, fails.
      QVERIFY2(title.count(QLatin1Char('&')) == 1, qPrintable(title));
      QVERIFY2(!barLetters.contains(title[title.indexOf('&') + 1].toLower()), qPrintable(title));
      // Put in lower case, since Alt does not tell the cases apart: «&Д» and «&д» would clash.
      barLetters.insert(title[title.indexOf('&') + 1].toLower());
      QSet<QChar> letters;
      for (QAction* action : menu->actions()) {
        // A separator has no caption and so no letter to check.
        if (action->isSeparator()) continue;
        const QString text = action->text();
        QVERIFY2(text.count(QLatin1Char('&')) == 1, qPrintable(text));
        const QChar letter = text[text.indexOf('&') + 1].toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(text));
        letters.insert(letter);
      }
    }
  }

  // Typing a topic and a text, running, reading the verdict, and the window
  // left cleared with the status of the finished run.
  void wholeInteractiveRun() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto& f = s.mainWindow();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    auto* edit = f.findChild<QLineEdit*>("topicEdit");
    auto* textBox = f.findChild<QPlainTextEdit*>("textEdit");
    auto* bar = f.findChild<QProgressBar*>("progressBar");
    auto* status = f.findChild<QLabel*>("statusLabel");
    edit->setFocus();
    TypeText(edit, QStringLiteral("Прогулка по Городу"));
    // The topic line puts capitals into lower case as they are typed: «П» and «Г» went in, «п» and
    // «г» are read back.
    QCOMPARE(edit->text(), QStringLiteral("прогулка по городу"));
    textBox->setPlainText(FreeText());
    // The sizes agree only for a text without line breaks, because Text() gives each break as two
    // bytes, CR and LF.
    QCOMPARE(f.Text().size(), FreeText().size());  // one byte per character

    // The program was started elsewhere: the run goes back to StartDir.
    QDir::setCurrent(QDir::tempPath());
    // No waiting follows the click: the run, its result dialog included, is over when mouseClick
    // returns, so the checks can come at once.
    QTest::mouseClick(f.findChild<QPushButton*>("startButton"), Qt::LeftButton);

    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Результат"));
    QVERIFY(dialogs.dialogs[0].text.contains(QStringLiteral("свободных книжных стилей")));
    QVERIFY(textBox->toPlainText().isEmpty());
    QVERIFY(edit->text().isEmpty());
    // The run empties both fields, and emptying them must not count as a new edit, which would put
    // the status back to «готов» and the bar to 0.
    QCOMPARE(status->text(), QStringLiteral("анализ завершен"));
    QCOMPARE(bar->value(), 101);
    QVERIFY(f.findChild<QPushButton*>("startButton")->isEnabled());
    QVERIFY(f.findChild<QPushButton*>("protocolButton")->isEnabled());
    const QStringList lines = s.Messages();
    QCOMPARE(lines.first(), QStringLiteral("  Исследование запущено"));
    // The closing message is the last but one, because a blank line is written after it to set the
    // runs apart. That blank line carries no time stamp.
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("  Исследование завершено"));
    QCOMPARE(lines.last(), QStringLiteral("  "));
    QVERIFY(s.protocol.Lines().back().stamp.empty());

    // The next change of the text resets the status and the bar.
    textBox->setFocus();
    // One typed letter is enough to reset both, although the finished run has left the text box
    // empty.
    QTest::keyClick(textBox, Qt::Key_A);
    QCOMPARE(status->text(), QStringLiteral("готов"));
    QCOMPARE(bar->value(), 0);
  }

  void runByShortcutStopsAtTheEmptyTopicLine() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto& f = s.mainWindow();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.findChild<QPlainTextEdit*>("textEdit")->setPlainText(FreeText());
    // Only the text is filled in, so the run gets as far as its check of the topic line and stops
    // there with one warning.
    QTest::keyClick(&f, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Предупреждение"));
    // The start is logged but no end, for the run never took place. Unlike a finished run it also
    // keeps the text, so the user can add the topic and try again.
    QCOMPARE(s.Messages(), QStringList{QStringLiteral("  Исследование запущено")});
    QCOMPARE(f.findChild<QPlainTextEdit*>("textEdit")->toPlainText(), FreeText());  // kept
    QCOMPARE(f.findChild<QLabel*>("statusLabel")->text(), QStringLiteral("готов"));

    QTest::keyClick(&f, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(s.windows->protocolWindow->isVisible());
  }

  // The menu's shortcuts reach the menu also from inside the text boxes.
  void shortcutsWorkFromTheEditBoxes() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto& f = s.mainWindow();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // The focus is put in each box in turn, as an edit box handles keys itself and could swallow a
    // shortcut before the menu sees it.
    for (const char* name : {"topicEdit", "textEdit"}) {
      auto* box = f.findChild<QWidget*>(name);
      box->setFocus();
      // Cleared on each pass, so that the count of one below speaks of this pass alone.
      dialogs.dialogs.clear();
      QTest::keyClick(box, Qt::Key_T, Qt::ControlModifier);  // the search tool, modal
      QCOMPARE(dialogs.dialogs.size(), size_t(1));
      QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Средство поиска"));
      // The file is named after the box and holds that name as its text, for example "topicEdit"
      // in topicEdit.txt. The two passes thus expect different texts, and the second cannot
      // succeed on what the first one loaded.
      const QString file = folder.File(QString::fromLatin1(name) + ".txt");
      WriteBytes(file, name);
      // Sets beforehand the answer to the next file dialog, so Ctrl+O loads this file without
      // anyone choosing it.
      widgets::SetNextFileName(file);
      QTest::keyClick(box, Qt::Key_O, Qt::ControlModifier);
      QCOMPARE(f.findChild<QPlainTextEdit*>("textEdit")->toPlainText(), QString::fromLatin1(name));
      QTest::keyClick(box, Qt::Key_D, Qt::ControlModifier);
      QVERIFY2(s.windows->folderBatchDialog->isVisible(), name);
      // The batch dialog is not modal and would stay in front. The main window has to be active
      // again, or its shortcuts would not fire on the next pass.
      s.windows->folderBatchDialog->hide();
      f.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&f));
    }
  }

  void textReachesTheEngineWithCrLfAndCodePage() {
    StartFolder folder;
    Session s;
    auto* textBox = s.mainWindow().findChild<QPlainTextEdit*>("textEdit");
    // One text covers the conversions: each line break becomes CR LF, an empty line included, «ё»,
    // the no-break space and «€» have places in the code page and survive, and «日» has none and
    // becomes '?'.
    textBox->setPlainText(QStringLiteral("ёж\n\nб\u00a0в € 日"));
    QCOMPARE(s.mainWindow().Text(), cp1251::W("ёж\r\n\r\nб\u00a0в € ?"));
    auto* edit = s.mainWindow().findChild<QLineEdit*>("topicEdit");
    // Text set by the program is put into lower case just like typed text, so the engine gets the
    // same topic either way.
    edit->setText(QStringLiteral("Статья о ПУШКИНЕ"));
    QCOMPARE(edit->text(), QStringLiteral("статья о пушкине"));
    QCOMPARE(s.mainWindow().TopicLine(), cp1251::W("статья о пушкине"));
  }

  // Each row gives the bytes of a file and the text the box should show after loading it.
  void loadingAText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");  // empty: refused with an error box
    QTest::newRow("windows-1251") << Cp1251(QStringLiteral("Привет\nмир")) << QStringLiteral("Привет\nмир");
    // The same kind of text in the other encoding: it has to be recognised from the bytes alone,
    // and its CR LF comes out as a single line break.
    QTest::newRow("utf-8") << QStringLiteral("Привет\r\nмир ё").toUtf8() << QStringLiteral("Привет\nмир ё");
    // Signs, not letters: no warning of lost letters.
    QTest::newRow("utf-8 outside the code page")
        << QStringLiteral("стрелка → звезда ★").toUtf8() << QStringLiteral("стрелка ? звезда ?");
    // The length is given because the third byte is zero; without it the array would end after
    // "MZ".
    QTest::newRow("binary") << QByteArray("MZ\0\x01\x02", 5) << QString();
  }

  void loadingAText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto* textBox = s.mainWindow().findChild<QPlainTextEdit*>("textEdit");
    // The old text goes in before the status is set by hand, because a change of the text resets
    // the status. The other way round, «готов» would already stand there and the check after
    // loading would prove nothing.
    textBox->setPlainText(QStringLiteral("прежний текст"));
    auto* status = s.mainWindow().findChild<QLabel*>("statusLabel");
    status->setText(QStringLiteral("анализ завершен"));
    WriteBytes(folder.File("a.txt"), bytes);
    widgets::SetNextFileName(folder.File("a.txt"));
    s.mainWindow().findChild<QAction*>("loadTextAction")->trigger();
    // The text filter stays the dialog's first entry; documents are offered beside it.
    QCOMPARE(widgets::LastFileDialogRequest().filter.split(";;").first(), QStringLiteral("Текстовые файлы (*.txt)"));
    // A refused file brings one error box and leaves the old text in place.
    if (expected.isEmpty()) {
      QCOMPARE(dialogs.dialogs.size(), size_t(1));
      QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("ОРНА-анализатор"));
      QCOMPARE(textBox->toPlainText(), QStringLiteral("прежний текст"));
    } else {
      // No box appears even for the row whose arrow and star turn into '?'.
      QVERIFY(dialogs.dialogs.empty());
      QCOMPARE(textBox->toPlainText(), expected);
      // A new text resets the status as typing does; it shows in the text
      // box's face and is edited like typed text.
      QCOMPARE(status->text(), QStringLiteral("готов"));
      QCOMPARE(textBox->document()->defaultFont(), textBox->font());
      textBox->moveCursor(QTextCursor::End);
      QTest::keyClicks(textBox, QStringLiteral("!"));
      QCOMPARE(textBox->toPlainText(), expected + QStringLiteral("!"));
      // Undo takes back the typed '!' alone; the loaded text must not go with it.
      textBox->undo();
      QCOMPARE(textBox->toPlainText(), expected);
    }
  }

  void loadingAMissingFileOrCancellingKeepsTheText() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto* textBox = s.mainWindow().findChild<QPlainTextEdit*>("textEdit");
    textBox->setPlainText(QStringLiteral("правленый текст"));
    // Cancelling is not an error: no message appears and the text stays.
    widgets::SetNextFileName(QString());  // cancelled
    s.mainWindow().loadTextFromFile();
    QVERIFY(dialogs.dialogs.empty());
    // A file that is not there brings one error box that names it, and the text is again left
    // alone.
    widgets::SetNextFileName(folder.File("нет такого.txt"));
    s.mainWindow().loadTextFromFile();
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("ОРНА-анализатор"));
    QVERIFY(dialogs.dialogs[0].text.contains(QStringLiteral("нет такого.txt")));
    QCOMPARE(textBox->toPlainText(), QStringLiteral("правленый текст"));
  }

  void pasteInsertsAtTheCaret() {
    StartFolder folder;
    Session s;
    auto* textBox = s.mainWindow().findChild<QPlainTextEdit*>("textEdit");
    textBox->setPlainText(QStringLiteral("начало конец"));
    QTextCursor cursor = textBox->textCursor();
    // «начало » is six letters and a space, so position 7 lies just before «конец», and the pasted
    // word with its own trailing space fits between the two.
    cursor.setPosition(7);
    textBox->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(QStringLiteral("середина "));
    s.mainWindow().findChild<QAction*>("pasteTextAction")->trigger();
    QCOMPARE(textBox->toPlainText(), QStringLiteral("начало середина конец"));

    // A clipboard holding only a picture has no text to insert, so pasting must change nothing.
    // The clipboard takes ownership of the object, which is why it is not deleted here.
    auto* noText = new QMimeData;
    noText->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    QGuiApplication::clipboard()->setMimeData(noText);
    s.mainWindow().pasteText();
    QCOMPARE(textBox->toPlainText(), QStringLiteral("начало середина конец"));
  }

  void aboutTextHasItsEmptyLine() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    bool whole = false;
    // The label is measured while the dialog shows, when its layout has been done. The result is
    // kept in a variable and checked after the dialog has ended, so that a failure stops the test
    // and not just the callback.
    dialogs.onShow = [&](QDialog* dialog) {
      auto* label = Child<QLabel>(dialog, "messageLabel");
      whole = label->heightForWidth(label->width()) <= label->height();
    };
    s.mainWindow().findChild<QAction*>("aboutAction")->trigger();
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("О программе"));
    QVERIFY(dialogs.dialogs[0].text.contains(QStringLiteral("маркеров стиля\n\nРазработчик - Тивран\n\n")));
    // The program's name, version and licence after it, none of it cut off.
    QVERIFY(dialogs.dialogs[0].text.contains(QStringLiteral("ОРНА-анализатор, версия 1.")));
    QVERIFY(
        dialogs.dialogs[0].text.endsWith(QStringLiteral("распространяется по лицензии GNU GPL версии 3 или новее, "
                                                        "без каких-либо гарантий.")));
    QVERIFY(whole);
  }

  void helpOpensTheFileOfTheCurrentFolderOrNothing() {
    StartFolder folder;
    Session s;
    UrlRecorder recorder;
    // From here on, opening a file address calls the recorder instead of starting the system's
    // viewer.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    s.mainWindow().showHelp();
    // Without the help file the request is dropped and no address is opened.
    QVERIFY(recorder.urls.isEmpty());
    QDir().mkpath(folder.File("help"));
    WriteBytes(folder.File("help/QLV.chm"), "ITSF");
    s.mainWindow().findChild<QAction*>("helpAction")->trigger();
    // The handler holds for the whole process, so it is removed before the last comparisons, which
    // leave the test at once if they fail.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(recorder.urls.size(), 1);
    QCOMPARE(recorder.urls[0], QUrl::fromLocalFile(folder.File("help/QLV.chm")));
  }

  void resizingKeepsTheAnchors() {
    StartFolder folder;
    Session s;
    auto& f = s.mainWindow();
    f.show();
    auto* textBox = f.findChild<QPlainTextEdit*>("textEdit");
    auto* protocolButton = f.findChild<QPushButton*>("protocolButton");
    auto* startButton = f.findChild<QPushButton*>("startButton");
    auto* heading = f.findChild<QLabel*>("headingLabel");
    // Taken once the window is shown, so that the layout is in effect and the later positions can
    // be compared with these.
    const QRect memoBefore = textBox->geometry(), protocolButtonBefore = protocolButton->geometry(),
                startButtonBefore = startButton->geometry();
    f.resize(f.width() + 200, f.height() + 100);
    // The text box keeps its top left corner and grows by the full 200 and 100.
    QCOMPARE(textBox->geometry(), memoBefore.adjusted(0, 0, 200, 100));
    // This button follows the bottom right corner without changing its size, while the start
    // button keeps its distance from the left edge and only moves down.
    QCOMPARE(protocolButton->geometry(), protocolButtonBefore.translated(200, 100));
    QCOMPARE(startButton->geometry(), startButtonBefore.translated(0, 100));
    // Measured anew after resizing. From 562 the client area grows to 762, which puts the
    // heading's centre at 285.5 * 762 / 562, about 387.1. The tolerance of 1.5 allows for rounding
    // to whole pixels.
    const int client = f.centralWidget()->width();
    // The heading's centre keeps its fraction of the width (285.5 of 562).
    QVERIFY(qAbs(heading->geometry().center().x() - 285.5 * client / 562) <= 1.5);
    f.resize(100, 100);  // not below the design size
    QVERIFY(f.centralWidget()->width() >= 562 && f.centralWidget()->height() >= 383);
  }

  void messageDialogKeys() {
    StartFolder folder;
    Session s;
    // Both dialogs must obey the same keys. The casts give the list one common type, as the two
    // are of different classes and one is held by a smart pointer.
    for (QDialog* dialog : {static_cast<QDialog*>(s.windows->messageDialog),
                            static_cast<QDialog*>(s.windows->unclassifiedResultDialog.get())}) {
      // show() does not block as exec() would, so the test can send keys and look at the dialog in
      // between.
      dialog->show();
      QVERIFY(QTest::qWaitForWindowActive(dialog));
      // QDialog by itself rejects and hides on Esc, so this behaviour has to be kept up on
      // purpose.
      QTest::keyClick(dialog, Qt::Key_Escape);
      QVERIFY2(dialog->isVisible(), "Esc does nothing");
      QTest::keyClick(dialog->findChild<QPushButton*>("okButton"), Qt::Key_Return);
      QVERIFY2(!dialog->isVisible(), "Enter presses OK");
      QCOMPARE(dialog->result(), int(QDialog::Accepted));
      // Shown again to try the other way out: close() must work although Esc does not.
      dialog->show();
      QVERIFY(dialog->close());
      QVERIFY2(!dialog->isVisible(), "the close box closes");
    }
  }

  void messageDialogShowsEachPairAndCutsLongTexts() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto* messageDialog = s.windows->messageDialog;
    // Both calls use the same dialog object, so the second pair must fully replace the first. The
    // recorder keeps the caption of each showing, which lets the first still be checked at the
    // end.
    messageDialog->ShowMessageDialog(cp1251::W("Ошибка"), cp1251::W("первый"));
    // The text is 2007 bytes long, seven of «второй » and 2000 of 'x', far more than the label can
    // show. Dialog and label must keep their sizes and cut the text rather than grow.
    messageDialog->ShowMessageDialog(cp1251::W("Предупреждение"), cp1251::W("второй ").append(2000, 'x'));
    QCOMPARE(messageDialog->windowTitle(), QStringLiteral("Предупреждение"));
    QVERIFY(Child<QLabel>(messageDialog, "messageLabel")->text().startsWith(QStringLiteral("второй")));
    QCOMPARE(messageDialog->size(), QSize(341, 143));
    QCOMPARE(Child<QLabel>(messageDialog, "messageLabel")->size(), QSize(325, 95));
    QCOMPARE(dialogs.dialogs.size(), size_t(2));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Ошибка"));
  }
};

// Both classes with Q_OBJECT are declared in this .cpp, and the moc output included below serves
// the two of them.
QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
