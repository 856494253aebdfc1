// The folder batch run of the window at scale: the protocol and the table it
// leaves are orna-cli --batch's, "Отмена" stops it after the file being
// analysed and keeps what was done, the window shows the batch's progress,
// the protocol is held without a document while its window is hidden, the
// memory of the results goes with their window, and the map stays readable
// with many points.

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QApplication>
#include <QTimer>
#include <QtTest>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "test_support.h"
#include "ui/batch_results_window.h"
#include "ui/folder_batch_dialog.h"

using namespace orna;
using namespace orna::test;

namespace {

QString LongWords() {
  return QStringLiteral(
      "Информационная система регистрации организационных функций обеспечивает технологическую "
      "стандартизацию процессов. ");
}

// name → text, written as Windows-1251 into folder.
void WriteTexts(const QString& folder, const QList<QPair<QString, QString>>& texts) {
  QDir().mkpath(folder);
  for (const auto& [name, text] : texts) WriteBytes(folder + QLatin1Char('/') + name, Cp1251(text));
}

// orna-cli over the folder with the start folder's lists: its standard output.
QByteArray Cli(const StartFolder& start, const QStringList& arguments) {
  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  cli.setProcessEnvironment(env);
  cli.start(QStringLiteral(ORNA_CLI_PATH),
            QStringList{QStringLiteral("--lists"), start.File(QStringLiteral("lists"))} + arguments);
  if (!cli.waitForFinished(120000)) return "<orna-cli did not finish>";
  return cli.readAllStandardOutput();
}

// The protocol as orna-cli --no-stamp prints it: every message on a line.
QByteArray Unstamped(const Session& s) {
  QByteArray out;
  for (const QString& m : s.Messages()) out += m.toUtf8() + '\n';
  return out;
}

QByteArray SavedCsv(ui::BatchResultsWindow* results, const QString& path) {
  widgets::SetNextFileName(path);
  results->saveCsvButton_->click();
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not saved>");
}

void RunBatch(Session& s, const QString& folder) {
  ui::FolderBatchDialog* dialog = s.windows->folderBatchDialog;
  s.mainWindow().showFolderBatch();
  QVERIFY(dialog->OpenFolder(folder));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
}

size_t MainArenaInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
  return mallinfo2().uordblks;
#else
  return 0;
#endif
}

}  // namespace

class WindowBatchTest : public QObject {
  Q_OBJECT

 private slots:
  // The protocol lines, in order, and the table after a batch are those of
  // orna-cli --batch over the same folder; each line carries the program's
  // stamp, taken when the run wrote it.
  void theProtocolAndTheTableAreOrnaClis() {
    StartFolder start;
    const QString folder = start.File(QStringLiteral("тексты"));
    QList<QPair<QString, QString>> texts = {
        {QStringLiteral("свободный.txt"), FreeText()},
        {QStringLiteral("формальный.txt"), LongWords().repeated(50)},
        {QStringLiteral("смешанный.txt"), FreeText() + LongWords().repeated(30)},
        {QStringLiteral("короткий.txt"), QStringLiteral("Слишком мало текста.")},
        {QStringLiteral("одно слово.txt"), QString(6000, QChar(0x0430))},
    };
    for (int i = 0; i < 40; ++i)
      texts.append({QStringLiteral("ещё %1.txt").arg(i, 2, 10, QLatin1Char('0')),
                    i % 2 ? FreeText() : LongWords().repeated(50)});
    WriteTexts(folder, texts);
    Session s;
    DialogRecorder dialogs;
    s.mainWindow().show();
    RunBatch(s, folder);

    QCOMPARE(Unstamped(s), Cli(start, {QStringLiteral("--no-stamp"), QStringLiteral("--batch"), folder}));
    for (size_t i = 0; i < s.protocol.LineCount(); ++i) {
      const Protocol::Line line = s.protocol.LineAt(i);
      QVERIFY(line.stamp.empty() ? line.message == "  " : line.stamp == "14.12.2024 9:05:07");
    }
    ui::BatchResultsWindow* results = s.mainWindow().batchResultsWindow();
    QVERIFY(results);
    QCOMPARE(results->RowCount(), texts.size());
    QCOMPARE(SavedCsv(results, start.File(QStringLiteral("окно.csv"))),
             Cli(start, {QStringLiteral("--csv"), QStringLiteral("--batch"), folder}));
    // The runs are quiet: only their warnings and errors, as orna-cli gives
    // them on standard error.
    // The window's dialogs name the file after the run's own text.
    QByteArray shown;
    const QStringList named{QStringLiteral("короткий.txt"), QStringLiteral("одно слово.txt")};
    for (size_t i = 0; i < dialogs.dialogs.size(); ++i) {
      const ShownDialog& d = dialogs.dialogs[i];
      const QString suffix = QStringLiteral("\n\nФайл: ") + named.value(int(i));
      QVERIFY2(d.text.endsWith(suffix), qPrintable(d.text));
      shown += "[" + d.caption.toUtf8() + "] " + d.text.chopped(suffix.size()).toUtf8() + "\n";
    }
    QProcess cli;
    cli.start(QStringLiteral(ORNA_CLI_PATH), {QStringLiteral("--lists"), start.File(QStringLiteral("lists")),
                                              QStringLiteral("--csv"), QStringLiteral("--batch"), folder});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(QString::fromUtf8(shown).remove(QLatin1Char('\r')),
             QString::fromUtf8(cli.readAllStandardError()).remove(QLatin1Char('\r')));
    QCOMPARE(dialogs.dialogs.size(), size_t(2));  // the short text, and the text of one word
    // The window as the last file's run left it: text and topic emptied,
    // the run's status and a full bar.
    auto& f = s.mainWindow();
    QVERIFY(Child<QPlainTextEdit>(&f, "textEdit")->toPlainText().isEmpty());
    QVERIFY(Child<QLineEdit>(&f, "topicEdit")->text().isEmpty());
    QCOMPARE(Child<QLabel>(&f, "statusLabel")->text(), QStringLiteral("анализ завершен"));
    QCOMPARE(Child<QProgressBar>(&f, "progressBar")->maximum(), 101);
    QCOMPARE(Child<QProgressBar>(&f, "progressBar")->value(), 101);
    QVERIFY(Child<QPushButton>(&f, "startButton")->isVisible());
    QVERIFY(!Child<QPushButton>(&f, "cancelBatchButton")->isVisible());
  }

  // "Отмена" during a batch: the file being analysed is finished, the rest
  // are not started; the table, its CSV and the protocol hold the files done,
  // as orna-cli gives them for those files alone.
  void cancelKeepsTheFinishedFilesAndTheirProtocol() {
    StartFolder start;
    const QString folder = start.File(QStringLiteral("пакет"));
    const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("a.txt"), FreeText()},
        {QStringLiteral("b.txt"), LongWords().repeated(50)},
        {QStringLiteral("c.txt"), QStringLiteral("Короткий текст.")},  // its warning is where we cancel
        {QStringLiteral("d.txt"), FreeText()},
        {QStringLiteral("e.txt"), FreeText()},
    };
    WriteTexts(folder, texts);
    WriteTexts(start.File(QStringLiteral("сделанные")), texts.mid(0, 3));
    Session s;
    DialogRecorder dialogs;
    auto& f = s.mainWindow();
    f.show();
    auto* cancel = Child<QPushButton>(&f, "cancelBatchButton");
    bool looked = false;
    dialogs.onShow = [&](QDialog*) {
      // What the window shows of the batch, at the third file.
      QVERIFY(cancel->isVisible() && cancel->isEnabled());
      QVERIFY(!Child<QPushButton>(&f, "startButton")->isVisible());
      QVERIFY(!Child<QPushButton>(&f, "startButton")->isEnabled());
      for (const char* name :
           {"startAnalysisAction", "loadTextAction", "pasteTextAction", "folderBatchAction", "searchToolAction"})
        QVERIFY2(!Child<QAction>(&f, name)->isEnabled(), name);
      QVERIFY(Child<QAction>(&f, "showProtocolAction")->isEnabled());  // the protocol can be looked at
      QCOMPARE(Child<QLabel>(&f, "statusLabel")->text(), QStringLiteral("файл 3 из 5"));
      QCOMPARE(Child<QProgressBar>(&f, "progressBar")->maximum(), 5);
      QCOMPARE(Child<QProgressBar>(&f, "progressBar")->value(), 2);
      QCOMPARE(Child<QPlainTextEdit>(&f, "textEdit")->toPlainText(), QStringLiteral("Короткий текст."));
      QCOMPARE(Child<QLineEdit>(&f, "topicEdit")->text(), QStringLiteral("  c"));
      // Every line before the warning is in the protocol.
      QCOMPARE(s.Messages().count(QStringLiteral("  Исследование завершено")), 2);
      QCOMPARE(s.Messages().last(), QStringLiteral("  Исследование запущено"));
      cancel->click();
      QVERIFY(!cancel->isEnabled());
      looked = true;
    };
    RunBatch(s, folder);
    QVERIFY(looked);
    QCOMPARE(dialogs.dialogs.size(), size_t(1));

    ui::BatchResultsWindow* results = f.batchResultsWindow();
    QVERIFY(results);
    QCOMPARE(results->RowCount(), 3);
    QVERIFY2(results->summaryLabel_->text().contains(QStringLiteral("обработано файлов: 3 из 5")),
             qPrintable(results->summaryLabel_->text()));
    const QString done = start.File(QStringLiteral("сделанные"));
    QCOMPARE(Unstamped(s), Cli(start, {QStringLiteral("--no-stamp"), QStringLiteral("--batch"), done}));
    QCOMPARE(SavedCsv(results, start.File(QStringLiteral("частично.csv"))),
             Cli(start, {QStringLiteral("--csv"), QStringLiteral("--batch"), done}));
    // The short text stopped at its checks: it stays in the box, as its run left it.
    QCOMPARE(Child<QPlainTextEdit>(&f, "textEdit")->toPlainText(), QStringLiteral("Короткий текст."));
    QVERIFY(!cancel->isVisible());
    QVERIFY(Child<QPushButton>(&f, "startButton")->isVisible());
    QVERIFY(Child<QPushButton>(&f, "startButton")->isEnabled());
    for (const char* name : {"startAnalysisAction", "loadTextAction", "folderBatchAction"})
      QVERIFY2(Child<QAction>(&f, name)->isEnabled(), name);
  }

  // Esc ("Отмена"'s key) stops a batch too, after the file it has come to;
  // what is done stays whole: every file analysed has its row and its
  // complete run. It is pressed while a run's warning holds the batch at file
  // 300, so that where it lands does not depend on how fast the worker is.
  void escapeStopsABatchBetweenFiles() {
    StartFolder start;
    const QString folder = start.File(QStringLiteral("много"));
    QList<QPair<QString, QString>> texts;
    for (int i = 0; i < 600; ++i)
      texts.append({QStringLiteral("%1.txt").arg(i, 4, 10, QLatin1Char('0')),
                    i == 299 ? QStringLiteral("Короткий текст.") : FreeText()});
    WriteTexts(folder, texts);
    Session s;
    DialogRecorder dialogs;
    auto& f = s.mainWindow();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    bool pressed = false;
    auto* cancel = Child<QPushButton>(&f, "cancelBatchButton");
    QCOMPARE(cancel->shortcut(), QKeySequence(Qt::Key_Escape));
    dialogs.onShow = [&](QDialog*) {
      if (pressed) return;
      pressed = cancel->isVisible() && cancel->isEnabled();
      // What Esc does in the main window; the warning itself holds the
      // main window's keys while it is up.
      cancel->click();
    };
    RunBatch(s, folder);
    QVERIFY(pressed);
    ui::BatchResultsWindow* results = f.batchResultsWindow();
    QVERIFY(results);
    const int done = results->RowCount();
    QCOMPARE(done, 300);
    QCOMPARE(int(s.Messages().count(QStringLiteral("  Исследование запущено"))), done);
    // The short text's run ends at its checks, without the closing line.
    QCOMPARE(int(s.Messages().count(QStringLiteral("  Исследование завершено"))), done - 1);
    QVERIFY(s.Messages().last().startsWith(QStringLiteral("  Текст для анализа слишком короткий.")));
    QCOMPARE(results->CellText(done - 1, report::kColumnFile), texts[done - 1].first);
  }

  // The protocol window holds no document while hidden, and every line once
  // it is shown; the lines of a batch reach it in blocks; "Очистить" and
  // closing the results window give their memory back.
  void theProtocolIsHeldCompactlyAndMemoryIsGivenBack() {
    StartFolder start;
    const QString folder = start.File(QStringLiteral("тексты"));
    QList<QPair<QString, QString>> texts;
    for (int i = 0; i < 300; ++i)
      texts.append(
          {QStringLiteral("%1.txt").arg(i, 3, 10, QLatin1Char('0')), i % 2 ? FreeText() : LongWords().repeated(50)});
    WriteTexts(folder, texts);
    Session s;
    DialogRecorder dialogs;
    auto& f = s.mainWindow();
    f.show();
    ui::ProtocolWindow* protocolWindow = s.windows->protocolWindow;
    auto* view = Child<QPlainTextEdit>(protocolWindow, "protocolView");

    // A first batch, looked at and cleaned up as the second below, so that
    // what the toolkit keeps for good (fonts, layouts, caches) is made before
    // the measure. Its lines come in blocks: a pass of the event loop,
    // counted by a timer that fires at every pass, brings many of them.
    int pass = 0, lastPass = -1, blocks = 0;
    QTimer passes;
    connect(&passes, &QTimer::timeout, this, [&] { ++pass; });
    passes.start(0);
    const int listener = s.protocol.OnAppend([&](const Protocol::Line&) {
      if (pass != lastPass) ++blocks;
      lastPass = pass;
    });
    RunBatch(s, folder);
    passes.stop();
    s.protocol.RemoveListener(listener);
    QVERIFY2(blocks < int(texts.size()), qPrintable(QString::number(blocks)));  // not a line, nor a file, at a time
    protocolWindow->show();
    protocolWindow->close();
    protocolWindow->clearProtocol();
    f.batchResultsWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const size_t before = MainArenaInUse();

    RunBatch(s, folder);
    const size_t lines = s.protocol.LineCount();
    QVERIFY(lines > 300 * 10);
    // Hidden all along: the view holds nothing.
    QCOMPARE(protocolWindow->shownLines(), size_t(0));
    QCOMPARE(view->document()->blockCount(), 1);
    QVERIFY(view->document()->isEmpty());
    // Shown: every line, the file's form of the protocol.
    protocolWindow->show();
    QCOMPARE(protocolWindow->shownLines(), lines);
    QCOMPARE(view->document()->blockCount(), int(lines));
    QCOMPARE(view->toPlainText().toUtf8() + "\n",
             QByteArray::fromStdString(cp1251::ToUtf8(s.protocol.FileBytes())).replace("\r\n", "\n"));
    QVERIFY(!view->document()->isUndoRedoEnabled());
    protocolWindow->close();
    QCOMPARE(protocolWindow->shownLines(), size_t(0));
    QVERIFY(view->document()->isEmpty());

    const size_t withBatch = MainArenaInUse();
    QPointer<ui::BatchResultsWindow> results = f.batchResultsWindow();
    QVERIFY(results);
    protocolWindow->clearProtocol();
    QCOMPARE(s.protocol.LineCount(), size_t(0));
    results->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(results.isNull());  // deleted, not hidden
    QVERIFY(f.batchResultsWindow() == nullptr);
    const size_t after = MainArenaInUse();
    if (before != 0) {
      // The protocol of 300 runs took a good part of a megabyte on the main
      // heap; all but a little is back.
      QVERIFY2(withBatch > before + 400 * 1024, qPrintable(QStringLiteral("%1 %2").arg(before).arg(withBatch)));
      QVERIFY2(after < before + 128 * 1024,
               qPrintable(QStringLiteral("%1 %2 %3").arg(before).arg(withBatch).arg(after)));
    }
  }

  // Lines that come while the protocol window is shown are appended, in one
  // block, as soon as the last block is a moment old.
  void theShownProtocolFollowsTheBatch() {
    StartFolder start;
    const QString folder = start.File(QStringLiteral("тексты"));
    QList<QPair<QString, QString>> texts;
    for (int i = 0; i < 50; ++i) texts.append({QStringLiteral("%1.txt").arg(i), FreeText()});
    WriteTexts(folder, texts);
    Session s;
    DialogRecorder dialogs;
    s.mainWindow().show();
    s.mainWindow().showProtocol();
    auto* view = Child<QPlainTextEdit>(s.windows->protocolWindow, "protocolView");
    RunBatch(s, folder);
    QTRY_COMPARE(s.windows->protocolWindow->shownLines(), s.protocol.LineCount());
    QCOMPARE(view->document()->blockCount(), int(s.protocol.LineCount()));
    QCOMPARE(view->document()->lastBlock().text(), QStringLiteral("  "));
  }

  // The protocol view is read with the keyboard: Ctrl+Home, Ctrl+End,
  // PageUp and PageDown move through it.
  void theProtocolScrollsFromTheKeyboard() {
    StartFolder start;
    Session s;
    for (int i = 0; i < 500; ++i) s.protocol.AddProtocolLine(cp1251::W("  строка ") + std::to_string(i));
    ui::ProtocolWindow* w = s.windows->protocolWindow;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* view = Child<QPlainTextEdit>(w, "protocolView");
    view->setFocus();
    QScrollBar* bar = view->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    const int page = bar->value();
    QVERIFY(page > 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(view, Qt::Key_PageUp);
    QVERIFY(bar->value() < bar->maximum());
    QVERIFY(bar->value() > page);
  }

  // A point shared by many files names a handful of them and counts the rest.
  void aCrowdedPointNamesAHandfulOfFiles() {
    ui::BatchResultsWindow window(RegionalSettings::Russian(), nullptr);
    std::vector<report::BatchRow> rows;
    for (int i = 0; i < 62; ++i) {
      report::BatchRow row;
      row.file = cp1251::W("текст_") + std::to_string(i) + ".txt";
      row.verdict = i % 2 ? Verdict::Free : Verdict::Formal;
      row.decidedAt = RunStep::Comparison;
      row.point.avgWordLength = 55000;
      row.point.shareDifference = 12000;
      rows.push_back(row);
    }
    report::BatchRow other;
    other.file = cp1251::W("другой.txt");
    other.point.avgWordLength = 60000;
    other.point.shareDifference = -5000;
    rows.push_back(other);
    window.ShowResults(QStringLiteral("/папка"), std::move(rows));
    QCOMPARE(window.PointCount(), 63);
    QCOMPARE(window.FilesAt({5.5, 1.2}).size(), 62);
    const QStringList tip = window.TooltipAt({5.5, 1.2}).split(QLatin1Char('\n'));
    QCOMPARE(tip.size(), ui::BatchResultsWindow::kTooltipFiles + 1);
    QCOMPARE(tip.first(), QStringLiteral("текст_0.txt"));
    QCOMPARE(tip.last(), QStringLiteral("и ещё 57 файлов"));
    QCOMPARE(window.TooltipAt({6.0, -0.5}), QStringLiteral("другой.txt"));

    // The mouse resting over the point brings the same tooltip up.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QChart* chart = window.mapChart_->chart();
    const QPointF inScene = chart->mapToScene(chart->mapToPosition({5.5, 1.2}, chart->series().last()));
    const QPoint inView = window.mapChart_->mapFromScene(inScene);
    QTest::mouseMove(window.mapChart_->viewport(), inView + QPoint(5, 5));
    QTest::mouseMove(window.mapChart_->viewport(), inView);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), window.TooltipAt({5.5, 1.2}));
    // A click on it selects its files in the table, whatever the table's order.
    window.table_->sortByColumn(report::kColumnFile, Qt::DescendingOrder);
    QTest::mouseClick(window.mapChart_->viewport(), Qt::LeftButton, Qt::NoModifier, inView);
    const QModelIndexList selected = window.table_->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 62);
    for (const QModelIndex& index : selected) QVERIFY(index.data().toString().startsWith(QStringLiteral("текст_")));
  }

  // Twenty thousand distinct points: all on the map, painted once per size;
  // a repaint that changes nothing of the plot takes them from the cache.
  void twentyThousandPointsArePaintedOncePerSize() {
    ui::BatchResultsWindow window(RegionalSettings::Russian(), nullptr);
    std::vector<report::BatchRow> rows;
    for (int i = 0; i < 20000; ++i) {
      report::BatchRow row;
      row.file = std::to_string(i) + ".txt";
      row.verdict = i % 3 ? Verdict::Free : Verdict::Formal;
      row.point.avgWordLength = 45000 + (i * 7919) % 30000;
      row.point.shareDifference = -20000 + (i * 104729) % 50000;
      rows.push_back(row);
    }
    window.ShowResults(QStringLiteral("/папка"), std::move(rows));
    QCOMPARE(window.PointCount(), 20000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.MapPaints() > 0);
    const int painted = window.MapPaints();
    window.mapChart_->viewport()->update();
    QCoreApplication::processEvents();
    QCOMPARE(window.MapPaints(), painted);
    window.resize(window.width() - 100, window.height() - 60);
    QTRY_VERIFY(window.MapPaints() > painted);
    QCoreApplication::processEvents();
    QVERIFY(window.MapPaints() <= painted + 2);
  }
};

QTEST_MAIN(WindowBatchTest)
#include "tst_window_batch.moc"
