// What a desktop user meets around the windows: F1 opens the manual, a text
// file dropped onto the text box loads as the load command loads it, the
// toolkit's dialogs speak Russian under any locale, the dialogs open centred,
// and the labels that the window font made too long hold their whole text.

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QPushButton>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>

#include "test_support.h"
#include "ui/analysis_summary_window.h"
#include "ui/batch_results_window.h"
#include "ui/command_line.h"
#include "ui/folder_batch_dialog.h"
#include "ui/help_window.h"
#include "ui/qt_translations.h"
#include "ui/unclassified_result_dialog.h"

using namespace orna;
using namespace orna::test;

namespace {

// Copies a directory tree by recursion: the target folder is made first because QFile::copy
// creates no parent folders. QFile::copy also refuses to overwrite, so a file already present in
// the target stays as it was.
void CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  // NoDotAndDotDot matters for the recursion: with "." among the entries the function would
  // descend into the same folder again and again.
  for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (entry.isDir())
      CopyFolder(entry.filePath(), to + '/' + entry.fileName());
    else
      QFile::copy(entry.filePath(), to + '/' + entry.fileName());
  }
}

// The frame's geometry takes in the title bar and borders that the window system adds, so two
// windows are compared by what the user sees of them.
QPoint FrameCentre(const QWidget* window) { return window->frameGeometry().center(); }

}  // namespace

// QtTest runs the private slots as tests in the order they are declared, and calls a slot ending
// in _data first to fill the rows for the test it is named after. Most tests build a StartFolder
// and then a Session of their own, so the folder's files are in place before the windows exist;
// locals are destroyed in reverse order, the session before its folder.
class DesktopEdges : public QObject {
  Q_OBJECT

 private slots:
  void f1OpensTheManualWithItsContents();
  void droppedTextFileLoadsAsTheLoadCommandLoadsIt_data();
  void droppedTextFileLoadsAsTheLoadCommandLoadsIt();
  void toolkitDialogsSpeakRussianUnderAnyLocale();
  void dialogsOpenCentred();
  void folderInstructionHoldsItsWholeText();
  void unclassifiedReasonsAreEvenlySpaced();
  void commandLineIsReadBeforeTheWindowOpens_data();
  void commandLineIsReadBeforeTheWindowOpens();
  void fileOnTheCommandLineLoadsIntoTheTextBox();
  void fileDialogsOpenWhereTheyWereLastLeft();
  void everyWindowFitsASmallLaptopScreen();

 public slots:
  // Called by QDesktopServices, which looks the method up by its name as a string, so it has to
  // stay a slot with this exact signature. Being public keeps it out of the tests QtTest runs.
  void openUrl(const QUrl& url) { opened << url; }

 private:
  // URLs the program tried to hand to the desktop. The F1 test wants this empty at its end: the
  // manual has to appear in the program's own window, not in an outside browser.
  QList<QUrl> opened;
};

void DesktopEdges::f1OpensTheManualWithItsContents() {
  StartFolder start;
  CopyFolder(QStringLiteral(ORNA_SOURCE_DIR "/help"), start.File("help"));
  // The handler is registered for the whole process, so it is set before anything can open a file
  // URL and removed at the end of the test, leaving later tests with the default behaviour.
  QDesktopServices::setUrlHandler("file", this, "openUrl");
  Session s;
  s.mainWindow().show();
  s.mainWindow().activateWindow();
  // A key press reaches a window's shortcuts only when that window is active, so the test waits
  // for activation before sending F1.
  QVERIFY(QTest::qWaitForWindowActive(&s.mainWindow()));
  // The help window is made on first demand. Checking that it is absent here proves that the one
  // found after the key press came from F1.
  QVERIFY(s.mainWindow().findChild<ui::HelpWindow*>() == nullptr);
  QTest::keyClick(&s.mainWindow(), Qt::Key_F1);
  auto* help = s.mainWindow().findChild<ui::HelpWindow*>();
  QVERIFY(help != nullptr);
  QVERIFY(help->isVisible());
  QCOMPARE(help->windowTitle(), QStringLiteral("Справка"));
  QCOMPARE(QFileInfo(help->Browser()->source().toLocalFile()).fileName(), QStringLiteral("index.html"));
  QVERIFY(help->Browser()->toPlainText().contains(QStringLiteral("Справка ОРНА-анализатора")));
  QVERIFY(help->Contents()->topLevelItemCount() >= 10);
  // "Справка" of the menu shows the same window again.
  help->hide();
  Child<QAction>(&s.mainWindow(), "helpAction")->trigger();
  // One window after two requests shows that the hidden one was reused; a second instance would
  // make this count 2.
  QCOMPARE(s.mainWindow().findChildren<ui::HelpWindow*>().size(), 1);
  QVERIFY(help->isVisible());
  QVERIFY(opened.isEmpty());
  QDesktopServices::unsetUrlHandler("file");
}

// The column "taken" tells whether the drop was accepted, not whether the text was loaded. The
// zero bytes under a .txt name are taken and then refused with an error box, while notes.md is
// turned away at the drop itself and brings up no box.
void DesktopEdges::droppedTextFileLoadsAsTheLoadCommandLoadsIt_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("taken");
  QTest::addColumn<QString>("text");   // the text box afterwards
  QTest::addColumn<QString>("error");  // the error box, if any
  const QString before = QStringLiteral("прежний текст");
  // The carriage return in the input is expected to vanish: "\r\n" in the file becomes a single
  // "\n" in the text box.
  QTest::newRow("Windows-1251") << "a.txt" << Cp1251("первая строка\r\nвторая") << true << "первая строка\nвторая"
                                << "";
  QTest::newRow("UTF-8, extension in capitals")
      << "B.TXT" << QStringLiteral("ёлка\nель").toUtf8() << true << "ёлка\nель"
      << "";
  QTest::newRow("binary: refused as Ctrl+O refuses it")
      << "zeros.txt" << QByteArray(64, '\0') << true << before << "не является текстовым";
  QTest::newRow("not a .txt: not taken, not pasted as a name")
      << "notes.md" << QByteArray("# заметки") << false << before << "";
}

void DesktopEdges::droppedTextFileLoadsAsTheLoadCommandLoadsIt() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(bool, taken);
  QFETCH(QString, text);
  QFETCH(QString, error);
  StartFolder start;
  WriteBytes(start.File(name), bytes);
  Session s;
  DialogRecorder rec;
  auto* box = Child<QPlainTextEdit>(&s.mainWindow(), "textEdit");
  // The same words as "before" in the data rows, so a refused file can be told from one that
  // emptied or replaced the text.
  box->setPlainText(QStringLiteral("прежний текст"));
  // The drop goes to the viewport because in a scroll area such as QPlainTextEdit that is the
  // widget under the mouse, and it gets the drag and drop events.
  QCOMPARE(Drop(box->viewport(), {QUrl::fromLocalFile(start.File(name))}), taken);
  QCOMPARE(box->toPlainText(), text);
  if (error.isEmpty()) {
    QCOMPARE(rec.dialogs.size(), size_t(0));
  } else {
    QCOMPARE(rec.dialogs.size(), size_t(1));
    QCOMPARE(rec.dialogs[0].caption, QStringLiteral("ОРНА-анализатор"));
    QVERIFY2(rec.dialogs[0].text.contains(error), qPrintable(rec.dialogs[0].text));
  }
  // Two files at once are not taken either.
  WriteBytes(start.File("c.txt"), "c");
  // c.txt is a valid text file with an accepted extension, so in the rows where the other file is
  // acceptable too, the refusal can come only from there being two.
  QVERIFY(!Drop(box->viewport(), {QUrl::fromLocalFile(start.File("c.txt")), QUrl::fromLocalFile(start.File(name))}));
  QCOMPARE(box->toPlainText(), text);
}

void DesktopEdges::toolkitDialogsSpeakRussianUnderAnyLocale() {
  // The tests run under the C locale, which has no Russian in it.
  if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm"))
    QSKIP("Qt's Russian translations are not installed (qt6-translations-l10n)");
  // The untranslated word is checked first; if a Russian translator were already installed, the
  // comparisons after the next call would prove nothing about it.
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  QVERIFY(ui::InstallRussianQtTranslations(*QCoreApplication::instance()));
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
  QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("&Имя файла:"));
  // What Qt's translation lacks, and the locale's words, in Russian too.
  ui::InstallOwnRussianWords(*QCoreApplication::instance());
  QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Папка"));
  // Asked again on purpose: Qt searches the translator installed last first, so the program's own
  // words must not hide what Qt's translation already gives.
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
  // The open dialog's columns: a folder, a text file, Russian sizes and dates.
  StartFolder start;
  QDir().mkpath(start.File("папка"));
  WriteBytes(start.File("текст.txt"), QByteArray(3000, 'a'));
  Session s;
  DialogRecorder rec;
  QStringList folderRow, fileRow;
  // Runs while the open dialog is on the screen and copies its rows out, so they can be compared
  // after the dialog has gone. A failed QVERIFY in here returns from the lambda only, not from the
  // test.
  rec.onShow = [&](QDialog* dialog) {
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view != nullptr);
    // The file system model fills in the background, so the rows are waited for. Two of the three
    // are made above; the third has to come from what StartFolder puts there itself.
    QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) >= 3);
    QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
      QStringList row;
      // The four columns are the file system model's: name, size, type and date of change, in that
      // order.
      for (int c = 0; c < 4; ++c) row << m->index(r, c, view->rootIndex()).data().toString();
      if (row[0] == QStringLiteral("папка")) folderRow = row;
      if (row[0] == QStringLiteral("текст.txt")) fileRow = row;
    }
    // Wide enough for the widest type.
    QVERIFY(view->header()->sectionSize(2) >=
            view->fontMetrics().horizontalAdvance(QStringLiteral("Текстовый документ")));
  };
  widgets::GetOpenFileNameWithChoice(
      &s.mainWindow(), QStringLiteral("Все файлы (*)"), QString(),
      {QStringLiteral("encodingCombo"), QStringLiteral("Кодировка:"), {QStringLiteral("a")}, 0}, start.Path());
  // value() gives an empty string for an index outside the list, so a row that was not found fails
  // the comparison here instead of stopping the program on a bad index.
  QCOMPARE(folderRow.value(2), QStringLiteral("Папка"));
  QCOMPARE(fileRow.value(0), QStringLiteral("текст.txt"));
  // 3000 bytes divided by 1024 are 2.93, shown with one decimal and the Russian comma.
  QCOMPARE(fileRow.value(1), QStringLiteral("2,9 КБ"));
  // The type's wording depends on the system's MIME database, so the test only rules out the
  // English words instead of expecting one exact text.
  QVERIFY2(!fileRow.value(2).contains(QStringLiteral("document")) && !fileRow.value(2).contains(QStringLiteral("File")),
           qPrintable(fileRow.value(2)));
  QVERIFY2(
      QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$")).match(fileRow.value(3)).hasMatch(),
      qPrintable(fileRow.value(3)));
}

void DesktopEdges::dialogsOpenCentred() {
  StartFolder start;
  Session s;
  // Moved into a corner so that the middle of the window and the middle of the screen differ; a
  // dialog centred on the screen would otherwise pass as well.
  s.mainWindow().move(40, 30);
  s.mainWindow().show();
  const QPoint over = FrameCentre(&s.mainWindow());
  DialogRecorder rec;
  QList<QPoint> centres;
  rec.onShow = [&](QDialog* dialog) { centres << FrameCentre(dialog); };
  // Twice each: the first showing is placed as the later ones.
  for (int i = 0; i < 2; ++i) {
    Child<QAction>(&s.mainWindow(), "aboutAction")->trigger();
    // Hidden between the rounds so that the second trigger is a new showing, which calls the
    // recorder again and gives the second centre.
    s.windows->messageDialog->hide();
  }
  QCOMPARE(centres.size(), 2);
  // Centres are whole pixels, so halving an odd size may round by one on each axis: an offset of
  // (1, 1) has a Manhattan length of 2 and still passes.
  for (const QPoint& c : centres)
    QVERIFY2((c - over).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(c.x()).arg(c.y())));

  s.mainWindow().showFolderBatch();
  QVERIFY((FrameCentre(s.windows->folderBatchDialog) - over).manhattanLength() <= 2);
  s.windows->folderBatchDialog->hide();
  // The main window moves while the dialog is hidden. A dialog that kept its first place would now
  // be off by 160 + 120 = 280 pixels, so the position has to be worked out at each showing.
  s.mainWindow().move(200, 150);
  s.mainWindow().showFolderBatch();
  QVERIFY((FrameCentre(s.windows->folderBatchDialog) - FrameCentre(&s.mainWindow())).manhattanLength() <= 2);
}

void DesktopEdges::folderInstructionHoldsItsWholeText() {
  StartFolder start;
  Session s;
  QDialog* dialog = s.windows->folderBatchDialog;
  auto* label = Child<QLabel>(dialog, "instructionLabel");
  // The label wraps its text, so the height it needs follows from its width: heightForWidth gives
  // that height, and anything above the real height would be cut off.
  QVERIFY2(
      label->heightForWidth(label->width()) <= label->height(),
      qPrintable(QStringLiteral("needs %1, has %2").arg(label->heightForWidth(label->width())).arg(label->height())));
  QVERIFY(label->y() >= 0);
  // bottom() is the last pixel row inside the label, so strictly less means that the label may
  // touch the combo box but not overlap it.
  QVERIFY(label->geometry().bottom() < Child<QComboBox>(dialog, "driveCombo")->y());
  QCOMPARE(dialog->size(), QSize(518, 346));  // the design's, and the path field's row
}

void DesktopEdges::unclassifiedReasonsAreEvenlySpaced() {
  Session s;
  QDialog* dialog = s.windows->unclassifiedResultDialog.get();
  QList<int> gaps;
  QLabel* before = nullptr;
  for (const char* name : {"topicReasonLabel", "noiseReasonLabel", "mixedStyleReasonLabel"}) {
    auto* label = Child<QLabel>(dialog, name);
    const int needed = label->heightForWidth(label->width());
    QVERIFY2(needed <= label->height(), name);
    // The gap is measured from where the previous text ends, not from the bottom of its label,
    // which may be taller. With a label at 20 whose text needs 32 and the next one at 58, the gap
    // is 58 - 52 = 6.
    if (before != nullptr) gaps << label->y() - (before->y() + before->heightForWidth(before->width()));
    before = label;
  }
  QVERIFY2(gaps[0] >= 3 && gaps[0] == gaps[1], qPrintable(QStringLiteral("%1 %2").arg(gaps[0]).arg(gaps[1])));
  // After the loop "before" is the last of the three labels, so the button is checked against the
  // lowest reason.
  QVERIFY(Child<QPushButton>(dialog, "okButton")->y() > before->geometry().bottom());
}

void DesktopEdges::commandLineIsReadBeforeTheWindowOpens_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("exit");  // -1: the window opens
  QTest::addColumn<QString>("said");
  QTest::addColumn<QString>("file");
  QTest::newRow("nothing") << QStringList{} << -1 << ""
                           << "";
  QTest::newRow("a file") << QStringList{"текст.txt"} << -1 << ""
                          << "текст.txt";
  // "-platform" takes the next word as its value, so "offscreen" must not be counted as a file;
  // otherwise this row would end as the two files row does.
  QTest::newRow("Qt's own options are the toolkit's")
      << QStringList{"-platform", "offscreen", "--style=Fusion", "-reverse", "a.docx"} << -1 << ""
      << "a.docx";
  // After "--" a word is a file name even if it begins with a dash, which is the way to open a
  // file named like an option.
  QTest::newRow("a file after --") << QStringList{"--", "-странное имя.txt"} << -1 << ""
                                   << "-странное имя.txt";
  QTest::newRow("--help") << QStringList{"--help"} << 0 << "Запуск: orna [ФАЙЛ]"
                          << "";
  QTest::newRow("-h") << QStringList{"-h"} << 0 << "Запуск: orna [ФАЙЛ]"
                      << "";
  QTest::newRow("--version") << QStringList{"--version"} << 0 << "orna 1."
                             << "";
  QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "orna: неизвестный параметр --bogus"
                                  << "";
  QTest::newRow("two files") << QStringList{"a.txt", "b.txt"} << 2 << "orna: можно открыть только один ФАЙЛ"
                             << "";
}

void DesktopEdges::commandLineIsReadBeforeTheWindowOpens() {
  QFETCH(QStringList, arguments);
  QFETCH(int, exit);
  QFETCH(QString, said);
  QFETCH(QString, file);
  std::vector<QByteArray> words{"orna"};
  for (const QString& a : arguments) words.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  // argv holds pointers into the buffers of "words", so that vector is filled completely first and
  // has to outlive the call.
  for (QByteArray& w : words) argv.push_back(w.data());
  const ui::CommandLine line = ui::ReadCommandLine(static_cast<int>(argv.size()), argv.data());
  // An unset exit code means that the program goes on to open its window; -1 stands for it in the
  // data rows.
  QCOMPARE(line.exit.value_or(-1), exit);
  QCOMPARE(line.file, file);
  const QString written = line.output + line.error;
  if (said.isEmpty())
    QVERIFY2(written.isEmpty(), qPrintable(written));
  else
    QVERIFY2(written.startsWith(said), qPrintable(written));
  // Successes go to standard output, slips to standard error.
  if (exit == 0) QVERIFY(line.error.isEmpty());
  if (exit == 2) QVERIFY(line.output.isEmpty());
}

void DesktopEdges::fileOnTheCommandLineLoadsIntoTheTextBox() {
  StartFolder start;
  WriteBytes(start.File("письмо.txt"), Cp1251(QStringLiteral("Уважаемые коллеги!")));
  Session s;
  DialogRecorder rec;
  auto* box = Child<QPlainTextEdit>(&s.mainWindow(), "textEdit");
  s.mainWindow().show();
  // A relative name is the working folder's, as a terminal user means it.
  ui::OpenFileFromCommandLine(s.mainWindow(), QStringLiteral("письмо.txt"));
  // Polled, not compared at once, so the test holds whether the file is loaded during the call or
  // later from the event loop.
  QTRY_COMPARE(box->toPlainText(), QStringLiteral("Уважаемые коллеги!"));
  QCOMPARE(rec.dialogs.size(), size_t(0));
  // A file that is not there is reported as the load command reports it.
  ui::OpenFileFromCommandLine(s.mainWindow(), start.File("нет.txt"));
  QTRY_COMPARE(rec.dialogs.size(), size_t(1));
  QCOMPARE(box->toPlainText(), QStringLiteral("Уважаемые коллеги!"));
}

void DesktopEdges::fileDialogsOpenWhereTheyWereLastLeft() {
  // The settings of this test only, not the user's.
  QStandardPaths::setTestModeEnabled(true);
  // Settings outlive the process even in test mode, so folders remembered by an earlier run are
  // cleared before the first dialog is asked for.
  QSettings().remove(QStringLiteral("folders"));
  StartFolder start;
  QDir(start.Path()).mkpath(QStringLiteral("тексты"));
  QDir(start.Path()).mkpath(QStringLiteral("таблицы"));
  const QString text = start.File(QStringLiteral("тексты/письмо.txt"));
  WriteBytes(text, Cp1251(QStringLiteral("Уважаемые коллеги!")));
  {
    // The block ends this session before the next one is made, so what the second one knows about
    // the folder can come only from the stored settings.
    Session s;
    auto* load = s.mainWindow().findChild<QAction*>(QStringLiteral("loadTextAction"));
    widgets::SetNextFileName(text);
    load->trigger();
    // The first time: no folder of ours, the toolkit's own choice.
    QCOMPARE(widgets::LastFileDialogRequest().directory, QString());
    // An empty name makes the dialog return no file. The request is recorded all the same, and the
    // folder remembered from the first load stays, as the second session below confirms.
    widgets::SetNextFileName(QString());
    load->trigger();
    QCOMPARE(widgets::LastFileDialogRequest().directory, start.File(QStringLiteral("тексты")));
  }
  // Another start of the program remembers it too.
  {
    Session s;
    widgets::SetNextFileName(QString());
    s.mainWindow().findChild<QAction*>(QStringLiteral("loadTextAction"))->trigger();
    QCOMPARE(widgets::LastFileDialogRequest().directory, start.File(QStringLiteral("тексты")));
  }
  // The results table: not the analysed folder but home, then where it went.
  ui::BatchResultsWindow results(RegionalSettings::Russian(), nullptr);
  std::vector<report::BatchRow> rows(1);
  rows[0].file = "письмо.txt";
  results.ShowResults(start.File(QStringLiteral("тексты")), std::move(rows));
  const QString table = start.File(QStringLiteral("таблицы/итог.csv"));
  widgets::SetNextFileName(table);
  results.SaveCsv();
  // Loading a text has already left "тексты" remembered, and the rows come from that folder too,
  // yet the table starts at home: the two kinds of dialog keep separate folders.
  QCOMPARE(widgets::LastFileDialogRequest().directory, QDir::homePath());
  QVERIFY(QFileInfo(table).isFile());
  widgets::SetNextFileName(QString());
  results.SaveCsv();
  QCOMPARE(widgets::LastFileDialogRequest().directory, start.File(QStringLiteral("таблицы")));
  // A remembered folder that is gone: back to the fallback.
  QDir(start.File(QStringLiteral("таблицы"))).removeRecursively();
  // The remembered folder has just been deleted, so the stored path still exists in the settings
  // but leads nowhere; the request must then name the home folder.
  widgets::SetNextFileName(QString());
  results.SaveCsv();
  QCOMPARE(widgets::LastFileDialogRequest().directory, QDir::homePath());
  QSettings().remove(QStringLiteral("folders"));
}

void DesktopEdges::everyWindowFitsASmallLaptopScreen() {
  // The test runs on a 1366×768 screen (laptop-screen.json); less a title
  // bar, a frame and a panel, that is what a window may take.
  QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
  // Leaves 1350×720 for a window's contents.
  const QSize room(1366 - 16, 768 - 48);
  StartFolder start;
  Session s;
  // Made directly, because the main window creates its help window only when the manual is asked
  // for.
  ui::HelpWindow help;
  // Made by each batch (and deleted when closed), here without one.
  ui::BatchResultsWindow batchResults(RegionalSettings::Russian(), nullptr);
  QList<QWidget*> windows{&s.mainWindow(),
                          s.windows->protocolWindow,
                          s.windows->searchWindow,
                          s.windows->folderBatchDialog,
                          s.windows->messageDialog,
                          s.windows->unclassifiedResultDialog.get(),
                          s.mainWindow().findChild<ui::AnalysisSummaryWindow*>(),
                          &batchResults,
                          &help};
  for (QWidget* window : windows) {
    QVERIFY(window);
    const QString name = window->objectName() + QLatin1Char(' ') + window->windowTitle();
    // boundedTo takes the smaller value on each axis, so the size is unchanged only if both width
    // and height fit: 1400×700 would become 1350×700 and fail.
    QVERIFY2(window->size().boundedTo(room) == window->size(),
             qPrintable(QStringLiteral("%1 opens at %2×%3").arg(name).arg(window->width()).arg(window->height())));
    // The larger of the layout's minimum and the explicitly set one, on each axis. A window may
    // open small enough and still be forced larger by its contents, so this is checked apart from
    // the opening size.
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    QVERIFY2(least.boundedTo(room) == least,
             qPrintable(QStringLiteral("%1 needs %2×%3").arg(name).arg(least.width()).arg(least.height())));
  }
}

// Supplies main() with a QApplication, which the widgets need, and runs the class. Since the class
// is declared in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(DesktopEdges)
#include "tst_desktop_edges.moc"
