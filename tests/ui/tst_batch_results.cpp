// The results window after a folder batch run through the program's own
// windows, and its CSV against orna-cli --csv over the same folder.

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QTableView>
#include <QLabel>
#include <QValueAxis>
#include <QtTest>
#include <QScrollBar>
#include <QPointer>

#include "test_support.h"
#include "ui/analysis_summary_window.h"
#include "ui/batch_results_window.h"
#include "ui/folder_batch_dialog.h"

using namespace orna;
using namespace orna::test;

namespace {

// A folder of texts whose runs end in different ways under the fixture lists.
struct TextFolder {
  explicit TextFolder(const StartFolder& start) : path(start.File(QStringLiteral("тексты"))) {
    QDir().mkpath(path);
    const QString longWords = QStringLiteral(
        "Информационная система регистрации организационных функций обеспечивает технологическую "
        "стандартизацию процессов. ");
    const QString texts[][2] = {
        {QStringLiteral("свободный текст.txt"), FreeText()},
        {QStringLiteral("Отчёт_за_2023-й год.txt"), longWords.repeated(50)},
        // A name a spreadsheet would take for a formula, with the field separator in it.
        {QStringLiteral("=итог; версия 2.txt"), FreeText() + longWords.repeated(30)},
        {QStringLiteral("короткий.txt"), QStringLiteral("Слишком мало текста.")},
        {QStringLiteral("одно слово.txt"), QString(6000, QChar(0x0430))},
    };
    for (const auto& t : texts) {
      WriteBytes(path + QLatin1Char('/') + t[0], Cp1251(t[1]));
      names << t[0];
    }
    names.sort(Qt::CaseInsensitive);
  }
  QString path;
  QStringList names;
};

// The figures each run wrote to the protocol, in the order of the runs: the
// protocol is the independent witness of what the runs computed.
struct ProtocolFigures {
  QString avg, low, high, difference;
};
QList<ProtocolFigures> FiguresOfEachRun(const QStringList& messages) {
  QList<ProtocolFigures> runs;
  const QRegularExpression avg(QStringLiteral("^  Шаг 2\\.4 - выполнен\\. Средняя длина слова - (.+)$"));
  const QRegularExpression low(QStringLiteral("^  Шаг 3\\.1 - выполнен\\. Сумма - \\d+\\. Массовая доля - (.+)%$"));
  const QRegularExpression high(QStringLiteral("^  Шаг 3\\.2 - выполнен\\. Сумма - \\d+\\. Массовая доля - (.+)%$"));
  const QRegularExpression difference(QStringLiteral("^  Шаг 3\\.3 - выполнен\\. Разность составляет (.+)$"));
  for (const QString& m : messages) {
    if (m == QStringLiteral("  Исследование запущено")) runs << ProtocolFigures{};
    if (runs.isEmpty()) continue;
    if (auto match = avg.match(m); match.hasMatch()) runs.last().avg = match.captured(1);
    if (auto match = low.match(m); match.hasMatch()) runs.last().low = match.captured(1);
    if (auto match = high.match(m); match.hasMatch()) runs.last().high = match.captured(1);
    if (auto match = difference.match(m); match.hasMatch()) runs.last().difference = match.captured(1);
  }
  return runs;
}

ui::BatchResultsWindow* RunBatch(Session& s, const QString& folder) {
  ui::FolderBatchDialog* dialog = s.windows->folderBatchDialog;
  dialog->show();
  if (!dialog->OpenFolder(folder)) return nullptr;
  dialog->runFolderBatch();
  return s.mainWindow().batchResultsWindow();
}

}  // namespace

class BatchResultsTest : public QObject {
  Q_OBJECT

 private slots:
  // A text that is no Russian prose is marked in the table (its warning
  // column, an icon by its name) and keeps off the map's ranges: its point
  // sits on the edge, and the legend under the map says so.
  void aTextThatIsNoRussianProseIsMarkedAndKeptOffTheMap() {
    StartFolder start;
    const QString path = start.File(QStringLiteral("смесь"));
    QDir().mkpath(path);
    WriteBytes(path + QStringLiteral("/русский.txt"), Cp1251(FreeText()));
    WriteBytes(path + QStringLiteral("/длинные слова.txt"),
               Cp1251(QStringLiteral("информационнаясистемарегистрацииорганизационных ").repeated(150)));
    WriteBytes(path + QStringLiteral("/english.txt"),
               QByteArray("The quick brown fox jumps over the lazy dog again. ").repeated(120));
    Session s;
    DialogRecorder recorder;
    ui::BatchResultsWindow* results = RunBatch(s, path);
    QVERIFY(results);
    QCOMPARE(results->RowCount(), 3);
    const QString mark = QStringLiteral("не похож на русскую прозу");
    QCOMPARE(results->CellText(0, report::kColumnFile), QStringLiteral("english.txt"));
    QCOMPARE(results->CellText(0, report::kColumnWarning), mark);
    QCOMPARE(results->CellText(1, report::kColumnWarning), mark);
    QCOMPARE(results->CellText(2, report::kColumnWarning), QString());
    QVERIFY(!results->table_->isColumnHidden(report::kColumnWarning));
    QVERIFY(!results->table_->model()->index(1, report::kColumnFile).data(Qt::DecorationRole).isNull());
    QVERIFY(results->table_->model()->index(2, report::kColumnFile).data(Qt::DecorationRole).isNull());
    // The long words' point (an average of 47) is on the map, but the axis
    // keeps to the Russian text's.
    QCOMPARE(results->PointCount(), 2);
    auto* x = qobject_cast<QValueAxis*>(results->mapChart_->chart()->axes(Qt::Horizontal).first());
    QVERIFY2(x->max() < 12, qPrintable(QString::number(x->max())));
    QVERIFY(
        results->findChild<QLabel*>(QStringLiteral("mapLegend"))->text().contains(QStringLiteral("за краем карты")));
    QVERIFY(
        results->findChild<QLabel*>(QStringLiteral("mapLegend"))->text().contains(QStringLiteral("свободные стили")));
  }

  void theTableHoldsOneRowPerFileWithTheRunsValues() {
    StartFolder start;
    const TextFolder texts(start);
    Session s;
    DialogRecorder recorder;
    ui::BatchResultsWindow* results = RunBatch(s, texts.path);
    QVERIFY(results);
    QVERIFY(results->isVisible());

    QCOMPARE(results->RowCount(), texts.names.size());
    const QList<ProtocolFigures> runs = FiguresOfEachRun(s.Messages());
    QCOMPARE(runs.size(), texts.names.size());
    // The protocol's figures in the protocol's form (and the CSV's).
    const auto fourDecimals = [](const QString& figure) { return figure; };
    for (int r = 0; r < results->RowCount(); ++r) {
      const QString name = texts.names[r];
      QCOMPARE(results->CellText(r, report::kColumnFile), name);
      QVERIFY(!results->CellText(r, report::kColumnTopic).startsWith(QLatin1Char(' ')));
      QCOMPARE(results->CellText(r, report::kColumnAvgWordLength), fourDecimals(runs[r].avg));
      QCOMPARE(results->CellText(r, report::kColumnLowShare), fourDecimals(runs[r].low));
      QCOMPARE(results->CellText(r, report::kColumnHighShare), fourDecimals(runs[r].high));
      QCOMPARE(results->CellText(r, report::kColumnShareDifference), fourDecimals(runs[r].difference));
    }
    auto row = [&](const QString& name) { return int(texts.names.indexOf(name)); };
    // The topic line without the spaces the name's punctuation left; the
    // file's whole path in the tooltip.
    QCOMPARE(results->CellText(row(QStringLiteral("Отчёт_за_2023-й год.txt")), report::kColumnTopic),
             QStringLiteral("отчёт за 2023й год"));
    QCOMPARE(results->table_->model()
                 ->index(row(QStringLiteral("Отчёт_за_2023-й год.txt")), report::kColumnFile)
                 .data(Qt::ToolTipRole)
                 .toString(),
             texts.path + QStringLiteral("/Отчёт_за_2023-й год.txt"));
    QCOMPARE(results->CellText(row(QStringLiteral("свободный текст.txt")), report::kColumnVerdict),
             QStringLiteral("свободные стили"));
    QCOMPARE(results->CellText(row(QStringLiteral("короткий.txt")), report::kColumnStep),
             QStringLiteral("проверка входных данных: текст короче 5000 знаков"));
    QCOMPARE(results->CellText(row(QStringLiteral("одно слово.txt")), report::kColumnStep),
             QStringLiteral("шаг 2.3: слишком мало слов"));

    // Every file that got as far as the difference is one point of the map.
    int withDifference = 0;
    for (const QList<ProtocolFigures>::value_type& run : runs) withDifference += !run.difference.isEmpty();
    QCOMPARE(results->PointCount(), withDifference);

    // Sorting by a figure sorts by its value, not its text.
    results->table_->sortByColumn(report::kColumnAvgWordLength, Qt::DescendingOrder);
    double previous = 1e9;
    for (int r = 0; r < results->RowCount(); ++r) {
      const QString text = results->CellText(r, report::kColumnAvgWordLength);
      if (text.isEmpty()) continue;
      const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
      QVERIFY(value <= previous);
      previous = value;
    }
  }

  // On a 1600-pixel screen every column is seen beside the map; closed, the
  // window comes back from the menu with the same rows.
  void everyColumnShowsAndTheResultsComeBack() {
    StartFolder start;
    const TextFolder texts(start);
    Session s;
    DialogRecorder recorder;
    auto* reopen = s.mainWindow().findChild<QAction*>(QStringLiteral("batchResultsAction"));
    QVERIFY(reopen && !reopen->isEnabled());
    QPointer<ui::BatchResultsWindow> results = RunBatch(s, texts.path);
    QVERIFY(results);
    results->resize(1560, 760);
    QVERIFY(QTest::qWaitForWindowExposed(results));
    QTRY_COMPARE(results->table_->horizontalScrollBar()->maximum(), 0);
    QVERIFY(results->mapChart_->width() >= results->mapChart_->minimumWidth());

    // The summary describes the batch's last file, and says which.
    auto* summary = s.mainWindow().findChild<ui::AnalysisSummaryWindow*>();
    QVERIFY(summary);
    QVERIFY2(summary->textLabel_->text().endsWith(QLatin1Char('/') + texts.names.last()),
             qPrintable(summary->textLabel_->text()));
    QVERIFY(summary->verdictLabel_->text().startsWith(QStringLiteral("Вердикт: художественный")));

    const QString firstTopic = results->CellText(0, report::kColumnTopic);
    QVERIFY(reopen->isEnabled());
    results->close();
    QTRY_VERIFY(results.isNull());
    reopen->trigger();
    ui::BatchResultsWindow* again = s.mainWindow().batchResultsWindow();
    QVERIFY(again && again->isVisible());
    QCOMPARE(again->RowCount(), texts.names.size());
    QCOMPARE(again->CellText(0, report::kColumnTopic), firstTopic);
  }

  void theSavedCsvIsOrnaClisByteForByte_data() {
    QTest::addColumn<bool>("documents");
    QTest::newRow("texts") << false;
    QTest::newRow("texts and documents") << true;
  }

  void theSavedCsvIsOrnaClisByteForByte() {
    QFETCH(bool, documents);
    StartFolder start;
    TextFolder texts(start);
    if (documents) {
      // Documents made by LibreOffice and pdf2djvu, one in a code page the
      // bytes must give away, and two that cannot be read: the batch goes on
      // past them, each with its row.
      const QString fixtures = QStringLiteral(ORNA_SOURCE_DIR "/tests/documents/fixtures/");
      const QString added[][2] = {{"documents/jour_0117.docx", "Менеджеры_НАСА.docx"},
                                  {"documents/sci_0036.odt", "пространство (ядро).odt"},
                                  {"documents/sci_0036.pdf", "ядро.pdf"},
                                  {"documents/jour_0117.doc", "НАСА 97.doc"},
                                  {"documents/sci_0036.djvu", "ядро.djvu"},
                                  {"hostile/password.docx", "закрытый.docx"},
                                  {"hostile/scan.djvu", "скан.djvu"},
                                  {"koi8-r/jour_0117.txt", "КОИ-8.txt"}};
      for (const auto& a : added) {
        QVERIFY(QFile::copy(fixtures + a[0], texts.path + QLatin1Char('/') + a[1]));
        texts.names << a[1];
      }
    }
    Session s;
    DialogRecorder recorder;
    if (documents)
      s.windows->folderBatchDialog->findChild<QCheckBox*>(QStringLiteral("documentsCheck"))->setChecked(true);
    ui::BatchResultsWindow* results = RunBatch(s, texts.path);
    QVERIFY(results);
    const QString saved = start.File(QStringLiteral("результаты.csv"));
    widgets::SetNextFileName(saved);
    results->saveCsvButton_->click();
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray fromWindow = file.readAll();
    QVERIFY(fromWindow.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(fromWindow.count("\r\n"), texts.names.size() + 1);
    // The name with the separator in it is quoted, and kept from being read as a formula.
    QVERIFY(fromWindow.contains(QStringLiteral("\"'=итог; версия 2.txt\"").toUtf8()));
    if (documents) {
      QVERIFY(fromWindow.contains(
          QStringLiteral("закрытый.docx;  закрытый;;файл не прочитан: документ защищён паролем").toUtf8()));
      QVERIFY(fromWindow.contains(
          QStringLiteral("скан.djvu;  скан;;файл не прочитан: в DjVu нет текстового слоя").toUtf8()));
      QVERIFY(s.Messages().contains(QStringLiteral(
          "  Файл скан.djvu не прочитан: в DjVu нет текстового слоя (похоже, это скан без распознанного текста): "
          "текста для анализа нет. Файл пропущен")));
    }

    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    cli.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral("--csv"), QStringLiteral("--lists"), start.File(QStringLiteral("lists")),
                          QStringLiteral("--batch"), texts.path};
    if (documents) arguments << QStringLiteral("--documents");
    cli.start(QStringLiteral(ORNA_CLI_PATH), arguments);
    QVERIFY(cli.waitForFinished(60000));
    // A file not read is told of in the exit status, at the end.
    QCOMPARE(cli.exitCode(), documents ? 3 : 0);
    QCOMPARE(cli.readAllStandardOutput(), fromWindow);
  }
};

QTEST_MAIN(BatchResultsTest)
#include "tst_batch_results.moc"
