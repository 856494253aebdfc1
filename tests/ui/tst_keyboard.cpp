// The keyboard in every window: Esc closes the windows that have nothing to
// cancel, F1 opens the manual from each, the menu opens by F10, by Alt alone
// and by Alt with the Latin key of a Russian mnemonic, and Enter in the
// search tool's pattern searches.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QtTest>

#include "test_support.h"
#include "ui/analysis_summary_window.h"
#include "ui/explain_windows.h"
#include "ui/help_window.h"
#include "ui/protocol_window.h"
#include "ui/search_window.h"
#include "widgets/keyboard.h"

using namespace orna;
using namespace orna::test;

namespace {

// Copies a folder with its subfolders, calling itself for each directory entry. The target is
// created before the source is listed, so it must not lie inside the source, or it would turn up
// in the listing and be copied into itself without end. QFile::copy never overwrites, so a file
// already in the target keeps its content.
void CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (entry.isDir())
      CopyFolder(entry.filePath(), to + '/' + entry.fileName());
    else
      QFile::copy(entry.filePath(), to + '/' + entry.fileName());
  }
}

// Goes through the top-level widgets whether shown or hidden, so a match says nothing of
// visibility. Returns nullptr when no window has the name, and the callers check for that before
// using it.
QWidget* WindowNamed(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) return w;
  return nullptr;
}

// Waits until the window is active, since shortcuts and focus depend on that. A failing QVERIFY
// here leaves only this helper: the failure is recorded, but the calling test goes on.
void Show(QWidget* window) {
  window->show();
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window));
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only fills the
// table for the slot of the same name. The tests that open windows each build their own
// StartFolder and Session.
class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  // Both cases of a Latin letter are accepted and the answer is in lower case: 'L' gives U+0434. A
  // character with no Russian letter on its key, such as '1', comes back unchanged.
  void russianLettersOfLatinKeys() {
    QCOMPARE(widgets::RussianLetterOfKey(QLatin1Char('j')), QChar(0x043E));  // о
    QCOMPARE(widgets::RussianLetterOfKey(QLatin1Char('L')), QChar(0x0434));  // д
    QCOMPARE(widgets::RussianLetterOfKey(QLatin1Char('p')), QChar(0x0437));  // з
    QCOMPARE(widgets::RussianLetterOfKey(QLatin1Char('1')), QLatin1Char('1'));
  }

  void escClosesTheWindowsWithNothingToCancel_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("protocol") << "protocolWindow";
    QTest::newRow("summary") << "analysisSummaryWindow";
    QTest::newRow("text explanation") << "textExplanationWindow";
    QTest::newRow("style profile") << "styleProfileWindow";
  }
  void escClosesTheWindowsWithNothingToCancel() {
    QFETCH(QString, window);
    StartFolder start;
    Session s;
    DialogRecorder dialogs;
    s.mainWindow().show();
    if (window == "protocolWindow") s.mainWindow().showProtocol();
    if (window == "analysisSummaryWindow") s.mainWindow().showAnalysisSummary();
    if (window == "textExplanationWindow") s.mainWindow().explainWindows().ShowTextExplanation();
    if (window == "styleProfileWindow") s.mainWindow().explainWindows().ShowStyleProfile();
    QWidget* shown = WindowNamed(window);
    QVERIFY(shown != nullptr);
    Show(shown);
    // The key goes to the widget with the focus, as a real press would, and to the window itself
    // if none has it. A key the widget does not accept passes up through its parents to the
    // window.
    QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_Escape);
    QVERIFY(!shown->isVisible());
    // Esc must close the one window and leave the main window behind it open.
    QVERIFY(s.mainWindow().isVisible());
  }

  void f1OpensTheManualFromEveryWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("main") << "mainWindow";
    QTest::newRow("protocol") << "protocolWindow";
    QTest::newRow("summary") << "analysisSummaryWindow";
    QTest::newRow("text explanation") << "textExplanationWindow";
    QTest::newRow("style profile") << "styleProfileWindow";
    QTest::newRow("folder choice") << "folderBatchDialog";
    QTest::newRow("search tool") << "searchWindow";
  }
  void f1OpensTheManualFromEveryWindow() {
    QFETCH(QString, window);
    StartFolder start;
    CopyFolder(QStringLiteral(ORNA_SOURCE_DIR "/help"), start.File("help"));
    Session s;
    s.mainWindow().show();
    // Only the main window is known beforehand; for the other rows the pointer stays null until
    // the lookup by name below.
    QWidget* shown = window == "mainWindow" ? &s.mainWindow() : nullptr;
    if (window == "protocolWindow") s.mainWindow().showProtocol();
    if (window == "analysisSummaryWindow") s.mainWindow().showAnalysisSummary();
    if (window == "textExplanationWindow") s.mainWindow().explainWindows().ShowTextExplanation();
    if (window == "styleProfileWindow") s.mainWindow().explainWindows().ShowStyleProfile();
    if (window == "folderBatchDialog") s.mainWindow().showFolderBatch();
    bool helpShown = false;
    if (window == "searchWindow") {
      // Modal: F1 while it shows.
      DialogRecorder dialogs;
      // showSearchTool() returns only after the dialog has ended, so F1 has to be pressed from
      // this callback. The outcome is carried out in helpShown, because a QVERIFY in here would
      // leave only the lambda.
      dialogs.onShow = [&](QDialog* dialog) {
        Show(dialog);
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
        auto* help = dialog->findChild<ui::HelpWindow*>();
        helpShown = help != nullptr && help->isVisible();
      };
      s.mainWindow().showSearchTool();
      QVERIFY(helpShown);
      return;
    }
    if (shown == nullptr) shown = WindowNamed(window);
    QVERIFY(shown != nullptr);
    Show(shown);
    QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_F1);
    // Whichever window took the key, the manual has to be found among the descendants of the main
    // window.
    auto* help = s.mainWindow().findChild<ui::HelpWindow*>();
    QVERIFY(help != nullptr);
    QVERIFY(help->isVisible());
  }

  // With the Latin layout, Alt and the key of a menu's Russian letter open
  // that menu rather than typing into the topic line; a Latin key in the
  // open menu chooses the item so marked. F10 opens the first menu.
  void theMenuOpensFromAnyLayout() {
    StartFolder start;
    Session s;
    DialogRecorder dialogs;
    Show(&s.mainWindow());
    auto* topic = Child<QLineEdit>(&s.mainWindow(), "topicEdit");
    // The topic line has the focus so that a letter not taken by the menu would land in it, which
    // the check for an empty text would reveal.
    topic->setFocus();
    auto* extras = Child<QMenu>(&s.mainWindow(), "extrasMenu");
    auto* operations = Child<QMenu>(&s.mainWindow(), "operationsMenu");
    QTest::keyClick(topic, Qt::Key_L, Qt::AltModifier);  // the key of «Д»: «Дополнительно»
    QTRY_VERIFY(extras->isVisible());
    QVERIFY(topic->text().isEmpty());
    // «О программе...» is marked with «О», on the key J.
    QTest::keyClick(extras, Qt::Key_J);
    QTRY_VERIFY(!extras->isVisible());
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("О программе"));

    // The menu and the message have been in front, so the main window is made active again before
    // F10.
    Show(&s.mainWindow());
    topic->setFocus();
    QTest::keyClick(topic, Qt::Key_F10);
    QTRY_VERIFY(operations->isVisible());
    operations->close();
  }

  void enterInThePatternSearches() {
    StartFolder start;
    Session s;
    DialogRecorder dialogs;
    Child<QPlainTextEdit>(&s.mainWindow(), "textEdit")->setPlainText(QStringLiteral("aabb ab"));
    dialogs.onShow = [&](QDialog* dialog) {
      // The callback runs for other dialogs too. A warning is passed over here, as it has no
      // pattern line, but still shows up in the count of dialogs at the end.
      if (dialog->objectName() != QStringLiteral("searchWindow")) return;
      Show(dialog);
      auto* pattern = Child<QLineEdit>(dialog, "patternEdit");
      pattern->setFocus();
      QTest::keyClicks(pattern, QStringLiteral("ab"));
      QTest::keyClick(pattern, Qt::Key_Return);
      QCOMPARE(Child<QLabel>(dialog, "countResultLabel")->text(),
               QStringLiteral("В исследуемом тексте найдено 3 совпадений"));
    };
    s.mainWindow().showSearchTool();
    QCOMPARE(dialogs.dialogs.size(), size_t(1));  // the tool itself, no warning
  }
};

// The test class is declared in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
