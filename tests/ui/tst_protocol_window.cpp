// The protocol window: showing the lines live, clearing, and saving to the
// proposed file, byte for byte.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "test_support.h"

using namespace orna;
using namespace orna::test;

// Drives the protocol window of a new Session through its buttons and public calls, then checks
// the view's text, the stored lines, the stamp and the bytes on disk. Each save takes its answer
// from SetNextFileName, which has to be set beforehand; an empty name stands for a cancelled
// dialog, and LastFileDialogRequest then tells what the dialog was asked. The expected stamps rest
// on the session's clock reading 14.12.2024 9:05:07 unless a test sets it. StartFolder is declared
// before Session in every test, so the session is destroyed first.
class ProtocolWindowTest : public QObject {
  Q_OBJECT

  static QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // The marker keeps a file that cannot be opened from comparing equal to an empty one, which
    // the empty save below relies on.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

 private slots:
  void showsLinesWrittenWhileHiddenAndLive() {
    StartFolder folder;
    Session s;
    auto* protocolWindow = s.windows->protocolWindow;
    auto* view = protocolWindow->findChild<QPlainTextEdit*>("protocolView");
    s.protocol.AddProtocolLine(cp1251::W("  первая"));
    s.protocol.AddClosingLine();
    s.mainWindow().findChild<QPushButton*>("protocolButton")->click();
    QVERIFY(protocolWindow->isVisible());
    QCOMPARE(protocolWindow->windowTitle(), QStringLiteral("Просмотр протокола"));
    s.protocol.AddProtocolLine(cp1251::W("  вторая"));
    // The first two lines were added while the window was hidden, the third while it was shown.
    // The closing line is two spaces without a stamp, and the gap after each stamp is the
    // message's own leading spaces.
    QCOMPARE(view->toPlainText(), QStringLiteral("14.12.2024 9:05:07  первая\n  \n14.12.2024 9:05:07  вторая"));
    QVERIFY(view->isReadOnly());

    protocolWindow->findChild<QPushButton*>("clearButton")->click();  // "Очистить"
    QVERIFY(s.protocol.Lines().empty());
    QVERIFY(view->toPlainText().isEmpty());
    s.protocol.AddProtocolLine(cp1251::W("  третья"));
    QCOMPARE(view->toPlainText(), QStringLiteral("14.12.2024 9:05:07  третья"));
    protocolWindow->close();
    QVERIFY(!protocolWindow->isVisible());
    // Closing hides the window without touching the protocol: the one line added after the
    // clearing is still stored.
    QCOMPARE(s.protocol.Lines().size(), size_t(1));
  }

  // Made as narrow and low as it goes, the window keeps every button whole
  // and apart, and the protocol above them.
  void narrowWindowKeepsItsButtonsApart() {
    StartFolder folder;
    Session s;
    QWidget* window = s.windows->protocolWindow;
    window->show();
    // Qt holds a resize within the minimum size, so the last request may end up larger than 420 by
    // 300.
    for (const QSize size : {QSize(584, 479), window->minimumSize(), QSize(420, 300)}) {
      window->resize(size);
      QVector<QRect> places;
      for (const char* name : {"clearButton", "analysisSummaryButton", "saveButton"}) {
        auto* button = Child<QPushButton>(window, name);
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 8, name);
        // geometry() is in the parent's coordinates, so this comparison needs the buttons to be
        // direct children of the window.
        QVERIFY(window->rect().contains(button->geometry()));
        // Each button is checked against those already placed, so three buttons give all three
        // pairs at every size.
        for (const QRect& other : places) QVERIFY2(!other.intersects(button->geometry()), name);
        places << button->geometry();
        QVERIFY(Child<QPlainTextEdit>(window, "protocolView")->geometry().bottom() < button->y());
      }
    }
  }

  void cleanupTurnsEveryOccurrenceAndAddsOneDash() {
    StartFolder folder;
    Session s;
    auto* protocolWindow = s.windows->protocolWindow;
    widgets::SetNextFileName(QString());  // a cancelled save still builds the stamp
    protocolWindow->saveProtocol();
    QCOMPARE(protocolWindow->LogStamp(), std::string("---14-12-2024-9-05-07"));
    // Both 4s become dashes, in 14 and in 2024, and one more dash goes in front: "---14-12-2024"
    // turns into "----1--12-202-".
    protocolWindow->Cleanup("4");
    QCOMPARE(protocolWindow->LogStamp(), std::string("----1--12-202--9-05-07"));
    // There is no x in the stamp, yet the front dash is still added.
    protocolWindow->Cleanup("x");
    QCOMPARE(protocolWindow->LogStamp(), std::string("-----1--12-202--9-05-07"));
    protocolWindow->Cleanup("-");  // a dash for a dash changes nothing but the front
    QCOMPARE(protocolWindow->LogStamp(), std::string("------1--12-202--9-05-07"));
  }

  void savesTheProtocolUnderTheProposedName() {
    StartFolder folder;
    // The folder has to exist before the save, or the dialog would open in the working folder
    // instead.
    QDir().mkpath(folder.File("logs"));
    Session s;
    s.protocol.AddProtocolLine(cp1251::W("  Исследование запущено"));
    s.protocol.AddClosingLine();
    widgets::SetNextFileName(folder.File("logs/log---14-12-2024-9-05-07"));  // confirmed as proposed
    s.windows->protocolWindow->findChild<QPushButton*>("saveButton")->click();

    const widgets::FileDialogRequest& request = widgets::LastFileDialogRequest();
    QVERIFY(request.save);
    QCOMPARE(request.directory, folder.Path() + "/logs");
    QCOMPARE(request.proposedName, QStringLiteral("log---14-12-2024-9-05-07"));
    QCOMPARE(request.filter, QStringLiteral("Текстовые файлы (*.txt)"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("txt"));
    // The chosen name had no suffix, so finding the file under .txt shows that the default one was
    // added. On disk the text is Windows-1251 and every line, the last included, ends in CR LF.
    QCOMPARE(ReadAll(folder.File("logs/log---14-12-2024-9-05-07.txt")),
             Cp1251(QStringLiteral("14.12.2024 9:05:07  Исследование запущено\r\n  \r\n")));
    QCOMPARE(s.protocol.Lines().size(), size_t(2));  // saving keeps the lines
  }

  // logs/ of the working folder when there is one, else the working folder.
  void theDialogOpensInLogsElseInTheWorkingFolder() {
    StartFolder folder;
    Session s;
    widgets::SetNextFileName(QString());
    s.windows->protocolWindow->saveProtocol();
    QCOMPARE(widgets::LastFileDialogRequest().directory, folder.Path());
    // A plain file called logs must not be taken for the folder.
    WriteBytes(folder.File("logs"), "a file, not a folder");
    widgets::SetNextFileName(QString());
    s.windows->protocolWindow->saveProtocol();
    QCOMPARE(widgets::LastFileDialogRequest().directory, folder.Path());
    // The file has to go first, since mkpath cannot make a folder where a file has the same name.
    QFile::remove(folder.File("logs"));
    QDir().mkpath(folder.File("logs"));
    widgets::SetNextFileName(QString());
    s.windows->protocolWindow->saveProtocol();
    QCOMPARE(widgets::LastFileDialogRequest().directory, folder.Path() + "/logs");
  }

  void midnightEmptyAndCancelledSaves() {
    StartFolder folder;
    Session s;
    // At exactly 0:00:00 the proposed name ends after the date, with no time part.
    s.clock.Set(LocalDateTime{2024, 12, 14, 0, 0, 0, 0});
    widgets::SetNextFileName(QString());
    s.windows->protocolWindow->saveProtocol();
    QCOMPARE(widgets::LastFileDialogRequest().proposedName, QStringLiteral("log---14-12-2024"));
    QCOMPARE(QDir(folder.Path()).entryList(QDir::Files).size(), 0);  // cancelled: nothing written

    // An empty protocol still produces a file, of zero bytes.
    widgets::SetNextFileName(folder.File("empty.txt"));
    s.windows->protocolWindow->saveProtocol();
    QCOMPARE(ReadAll(folder.File("empty.txt")), QByteArray());
  }

  void aFailedSaveKeepsTheFileAndSaysSo() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    s.protocol.AddProtocolLine(cp1251::W("  строка"));
    // A folder stands where the file should go: the save cannot replace it.
    QDir().mkpath(folder.File("taken.txt/inside"));
    widgets::SetNextFileName(folder.File("taken.txt"));
    s.windows->protocolWindow->saveProtocol();
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("ОРНА-анализатор"));
    // The inner folder makes taken.txt non-empty, and its survival shows that the failed save
    // removed nothing.
    QVERIFY(QFileInfo(folder.File("taken.txt/inside")).isDir());
    QCOMPARE(s.protocol.Lines().size(), size_t(1));
    // No temporary file is left behind.
    QCOMPARE(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
  }
};

QTEST_MAIN(ProtocolWindowTest)
#include "tst_protocol_window.moc"
