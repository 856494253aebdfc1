// The protocol window: showing the lines live, clearing, and saving to the
// proposed file, byte for byte.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "protocol/window/protocol_window.h"
#include "test_support.h"

using namespace orna;
using namespace orna::test;

// Each private slot is one test with its own folder and Session. The folder is declared first, so
// it outlives the Session that works in it.
class ProtocolWindowTest : public QObject {
  Q_OBJECT

  static QByteArray ReadAll(const QString& path) {
    // A file that cannot be opened gives a marker instead of empty bytes, so that a missing file
    // is not taken for the empty one a later test expects.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

 private slots:
  void showsLinesWrittenWhileHiddenAndLive() {
    StartFolder folder;
    Session s;
    auto* form2 = s.windows->Form2;
    auto* memo = form2->findChild<QPlainTextEdit*>("Memo1");
    // These two lines are written before the window is first shown, and the third while it is
    // visible; the memo must hold all of them in order.
    s.protocol.AddProtocolLine(cp1251::W("  первая"));
    s.protocol.AddClosingLine();
    // Both forms have a Button2: on Form1 it opens the protocol window, on Form2 it clears the
    // protocol.
    s.Form1().findChild<QPushButton*>("Button2")->click();
    QVERIFY(form2->isVisible());
    QCOMPARE(form2->windowTitle(), QStringLiteral("Просмотр протокола"));
    s.protocol.AddProtocolLine(cp1251::W("  вторая"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("14.12.2024 9:05:07  первая\n  \n14.12.2024 9:05:07  вторая"));
    QVERIFY(memo->isReadOnly());

    form2->findChild<QPushButton*>("Button2")->click();  // "Очистить"
    QVERIFY(s.protocol.Lines().empty());
    QVERIFY(memo->toPlainText().isEmpty());
    s.protocol.AddProtocolLine(cp1251::W("  третья"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("14.12.2024 9:05:07  третья"));
    form2->close();
    // Closing only hides the view: the line written after clearing is still in the protocol.
    QVERIFY(!form2->isVisible());
    QCOMPARE(s.protocol.Lines().size(), size_t(1));
  }

  void cleanupTurnsEveryOccurrenceAndAddsOneDash() {
    StartFolder folder;
    Session s;
    auto* form2 = s.windows->Form2;
    ui::SetNextFileName(QString());  // a cancelled save still builds the stamp
    form2->Button1Click();
    // The stamp is 14.12.2024 9:05:07 with its point, space and colon turned into dashes. Three
    // dashes stand in front, as three Cleanup passes would leave.
    QCOMPARE(form2->LogStamp(), std::string("---14-12-2024-9-05-07"));
    // Both 4s become dashes, so 14 turns into 1- and 2024 into 202-, and then one more dash goes
    // in front. The front dash is added even when nothing matches, as the pass for x shows.
    form2->Cleanup("4");
    QCOMPARE(form2->LogStamp(), std::string("----1--12-202--9-05-07"));
    form2->Cleanup("x");
    QCOMPARE(form2->LogStamp(), std::string("-----1--12-202--9-05-07"));
    form2->Cleanup("-");  // a dash for a dash changes nothing but the front
    QCOMPARE(form2->LogStamp(), std::string("------1--12-202--9-05-07"));
  }

  void savesTheProtocolUnderTheProposedName() {
    StartFolder folder;
    QDir().mkpath(folder.File("logs"));
    Session s;
    s.protocol.AddProtocolLine(cp1251::W("  Исследование запущено"));
    s.protocol.AddClosingLine();
    // The confirmed name has no extension, yet the file read below ends in .txt, so the default
    // suffix must be added on the way. The answer is set before the click because the save asks
    // for it during the click.
    ui::SetNextFileName(folder.File("logs/log---14-12-2024-9-05-07"));  // confirmed as proposed
    s.windows->Form2->findChild<QPushButton*>("Button1")->click();

    const ui::FileDialogRequest& request = ui::LastFileDialogRequest();
    QVERIFY(request.save);
    QCOMPARE(request.directory, folder.Path() + "/logs/");
    QCOMPARE(request.proposedName, QStringLiteral("log---14-12-2024-9-05-07"));
    QCOMPARE(request.filter, QStringLiteral("Текстовые файлы (*.txt)"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("txt"));
    QCOMPARE(ReadAll(folder.File("logs/log---14-12-2024-9-05-07.txt")),
             Cp1251(QStringLiteral("14.12.2024 9:05:07  Исследование запущено\r\n  \r\n")));
    QCOMPARE(s.protocol.Lines().size(), size_t(2));  // saving keeps the lines
  }

  void midnightEmptyAndCancelledSaves() {
    StartFolder folder;
    Session s;
    // The clock changes after the Session is built, so the proposed name must come from the time
    // of the save. At midnight the stamp is the date alone, but the three leading dashes remain.
    s.clock.Set(LocalDateTime{2024, 12, 14, 0, 0, 0, 0});
    ui::SetNextFileName(QString());
    s.windows->Form2->Button1Click();
    QCOMPARE(ui::LastFileDialogRequest().proposedName, QStringLiteral("log---14-12-2024"));
    QCOMPARE(QDir(folder.Path()).entryList(QDir::Files).size(), 0);  // cancelled: nothing written

    // An empty protocol is still saved, as a file of zero bytes.
    ui::SetNextFileName(folder.File("empty.txt"));
    s.windows->Form2->Button1Click();
    QCOMPARE(ReadAll(folder.File("empty.txt")), QByteArray());
  }

  void aFailedSaveKeepsTheFileAndSaysSo() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    s.protocol.AddProtocolLine(cp1251::W("  строка"));
    // A folder stands where the file should go: the save cannot replace it.
    QDir().mkpath(folder.File("taken.txt/inside"));
    // The folder of that name holds another folder, so it cannot be replaced as an empty one might
    // be. The save must report this in one dialog and leave both the folder and the protocol line
    // in place.
    ui::SetNextFileName(folder.File("taken.txt"));
    s.windows->Form2->Button1Click();
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("ОРНА-анализатор"));
    QVERIFY(QFileInfo(folder.File("taken.txt/inside")).isDir());
    QCOMPARE(s.protocol.Lines().size(), size_t(1));
    // No temporary file is left behind.
    QCOMPARE(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
  }
};

// Supplies main with an application object and runs the slots. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ProtocolWindowTest)
#include "tst_protocol_window.moc"
