#include "ui/batch_results_window.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "ui/chart_style.h"
#include "widgets/window_kit.h"

namespace orna::ui {

using namespace orna::widgets;

namespace {

double Real(Fixed4 value) { return static_cast<double>(value) / 10000.0; }

// A cell that sorts by the value it was given rather than by its text, so
// that figures sort as numbers, steps in their order and empty cells first.
class SortedCell final : public QTableWidgetItem {
 public:
  SortedCell(const QString& text, const QVariant& key) : QTableWidgetItem(text) {
    setData(Qt::UserRole, key);
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  }
  bool operator<(const QTableWidgetItem& other) const override {
    const QVariant mine = data(Qt::UserRole), theirs = other.data(Qt::UserRole);
    if (mine.typeId() == QMetaType::Double && theirs.typeId() == QMetaType::Double)
      return mine.toDouble() < theirs.toDouble();
    if (mine.typeId() == QMetaType::Double || theirs.typeId() == QMetaType::Double)
      return mine.typeId() != QMetaType::Double;  // empty figures before numbers
    return QString::localeAwareCompare(mine.toString(), theirs.toString()) < 0;
  }
};

// The order of the step column: the deciding steps in the order a run meets
// them, the runs stopped at a gate after them.
double StepKey(const RunOutcome& outcome) {
  const auto at = std::find(std::begin(kDecidingSteps), std::end(kDecidingSteps), outcome.decidedAt);
  return static_cast<double>(at - std::begin(kDecidingSteps) + 1);
}

const char* const kSeriesNames[] = {"свободные стили", "формальные стили", "не классифицирован", "остановлен"};

}  // namespace

BatchResultsWindow::BatchResultsWindow(const RegionalSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings) {
  setObjectName(QStringLiteral("batchResultsWindow"));
  setWindowTitle(QStringLiteral("Результаты пакетной обработки"));
  setFont(WindowFont());
  resize(1240, 720);

  summaryLabel_ = new QLabel(this);
  summaryLabel_->setObjectName(QStringLiteral("summaryLabel"));
  summaryLabel_->setWordWrap(true);
  summaryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  table_ = new QTableWidget(0, report::kBatchColumnCount, this);
  table_->setObjectName(QStringLiteral("resultsTable"));
  QStringList header;
  for (const std::string& h : report::BatchHeader()) header << QString::fromStdString(h);
  table_->setHorizontalHeaderLabels(header);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setDefaultSectionSize(20);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->setWordWrap(false);

  mapChart_ = new QChartView(this);
  mapChart_->setObjectName(QStringLiteral("mapChart"));
  mapChart_->setRenderHint(QPainter::Antialiasing);
  mapChart_->setMinimumWidth(380);

  saveCsvButton_ = new QPushButton(QStringLiteral("Сохранить CSV…"), this);
  saveCsvButton_->setObjectName(QStringLiteral("saveCsvButton"));
  connect(saveCsvButton_, &QPushButton::clicked, this, [this] { SaveCsv(); });

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(table_);
  splitter->addWidget(mapChart_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setSizes({720, 500});
  splitter->setChildrenCollapsible(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(saveCsvButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summaryLabel_);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);

  ShowResults(QString(), {});
}

void BatchResultsWindow::ShowResults(const QString& folder, std::vector<report::RunRecord> rows) {
  folder_ = folder;
  rows_ = std::move(rows);
  int counts[4] = {0, 0, 0, 0};
  for (const report::RunRecord& row : rows_) ++counts[static_cast<int>(ColourOf(row.outcome.verdict))];
  if (folder_.isEmpty()) {
    summaryLabel_->setText(QStringLiteral("Пакетная обработка еще не запускалась."));
  } else {
    QString text = QStringLiteral("Папка %1 — файлов: %2").arg(QDir::toNativeSeparators(folder_)).arg(rows_.size());
    for (int i = 0; i < 4; ++i)
      if (counts[i]) text += QStringLiteral("; %1: %2").arg(QString::fromUtf8(kSeriesNames[i])).arg(counts[i]);
    summaryLabel_->setText(text + QLatin1Char('.'));
  }
  saveCsvButton_->setEnabled(!rows_.empty());
  FillTable();
  DrawMap();
}

void BatchResultsWindow::FillTable() {
  table_->setSortingEnabled(false);
  table_->clearContents();
  table_->setRowCount(static_cast<int>(rows_.size()));
  for (size_t r = 0; r < rows_.size(); ++r) {
    const report::RunRecord& row = rows_[r];
    const std::vector<std::string> cells = report::BatchCells(row, settings_);
    const report::CriteriaPoint point = report::CriteriaOf(row.outcome.steps);
    const std::optional<Fixed4> figures[] = {point.avgWordLength, point.lowShare, point.highShare,
                                             point.shareDifference};
    for (int c = 0; c < report::kBatchColumnCount; ++c) {
      const QString text = QString::fromStdString(cells[static_cast<size_t>(c)]);
      QVariant key = text;
      if (c == report::kColumnStep) key = StepKey(row.outcome);
      if (c >= report::kColumnAvgWordLength) {
        const std::optional<Fixed4>& value = figures[c - report::kColumnAvgWordLength];
        key = value ? QVariant(Real(*value)) : QVariant(QString());
      }
      auto* cell = new SortedCell(text, key);
      if (c >= report::kColumnAvgWordLength) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == report::kColumnVerdict) cell->setForeground(VerdictColour(ColourOf(row.outcome.verdict)).darker(130));
      table_->setItem(static_cast<int>(r), c, cell);
    }
  }
  // The files stand in the order they ran until a header is clicked.
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->setSortingEnabled(true);
  table_->horizontalHeader()->setSortIndicatorShown(true);
  table_->resizeColumnsToContents();
  // Long names and topic lines need not push the figures out of sight.
  table_->setColumnWidth(report::kColumnTopic, std::min(table_->columnWidth(report::kColumnTopic), 150));
  table_->setColumnWidth(report::kColumnFile, std::min(table_->columnWidth(report::kColumnFile), 170));
}

void BatchResultsWindow::DrawMap() {
  auto* chart = NewStyledChart(settings_);
  chart->setTitle(QStringLiteral("Средняя длина слова и разность долей групп"));
  QScatterSeries* series[4];
  for (int i = 0; i < 4; ++i) {
    series[i] = new QScatterSeries;
    series[i]->setName(QString::fromUtf8(kSeriesNames[i]));
    series[i]->setObjectName(QStringLiteral("verdict%1").arg(i));
    series[i]->setColor(VerdictColour(static_cast<ChartColour>(i)));
    series[i]->setBorderColor(VerdictColour(static_cast<ChartColour>(i)).darker(140));
    series[i]->setMarkerSize(10);
  }
  // At least half a letter either side of the first criterion's boundary,
  // and one per cent either side of the second's.
  const double boundaryX = Real(kFormalAvgWordLength), boundaryY = Real(kNeutralShareDifference);
  double minX = boundaryX - 0.5, maxX = boundaryX + 0.5, minY = boundaryY - 1, maxY = boundaryY + 1;
  for (const report::RunRecord& row : rows_) {
    const report::CriteriaPoint point = report::CriteriaOf(row.outcome.steps);
    if (!point.avgWordLength || !point.shareDifference) continue;
    const double x = Real(*point.avgWordLength), y = Real(*point.shareDifference);
    series[static_cast<int>(ColourOf(row.outcome.verdict))]->append(x, y);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const double padX = (maxX - minX) * 0.06, padY = (maxY - minY) * 0.06;
  auto* x = new QValueAxis;
  x->setRange(minX - padX, maxX + padX);
  NiceTicks(x);
  const auto shown = [this](Fixed4 value) { return FromCp1251(Fixed4ToText(value, settings_.decimalSeparator)); };
  x->setTitleText(QStringLiteral("средняя длина слова (граница %1)").arg(shown(kFormalAvgWordLength)));
  auto* y = new QValueAxis;
  y->setRange(minY - padY, maxY + padY);
  NiceTicks(y);
  y->setTitleText(
      QStringLiteral("разность долей слабых и сильных групп (граница %1)").arg(shown(kNeutralShareDifference)));
  minX = x->min();
  maxX = x->max();
  minY = y->min();
  maxY = y->max();
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);

  auto rule = [&](QPointF from, QPointF to) {
    auto* line = new QLineSeries;
    line->append(from);
    line->append(to);
    line->setPen(QPen(QColor(0xB0, 0x30, 0x30), 1.5, Qt::DashLine));
    chart->addSeries(line);
    line->attachAxis(x);
    line->attachAxis(y);
    for (QLegendMarker* marker : chart->legend()->markers(line)) marker->setVisible(false);
  };
  rule({boundaryX, minY}, {boundaryX, maxY});
  rule({minX, boundaryY}, {maxX, boundaryY});
  for (QScatterSeries* s : series) {
    chart->addSeries(s);
    s->attachAxis(x);
    s->attachAxis(y);
    if (s->count() == 0)
      for (QLegendMarker* marker : chart->legend()->markers(s)) marker->setVisible(false);
    connect(s, &QScatterSeries::hovered, this, [this](const QPointF& point, bool entered) {
      if (entered) QToolTip::showText(QCursor::pos(), FilesAt(point).join(QLatin1Char('\n')), mapChart_);
      else QToolTip::hideText();
    });
  }
  ReplaceChart(mapChart_, chart);
}

QStringList BatchResultsWindow::FilesAt(const QPointF& point) const {
  QStringList files;
  for (const report::RunRecord& row : rows_) {
    const report::CriteriaPoint p = report::CriteriaOf(row.outcome.steps);
    if (!p.avgWordLength || !p.shareDifference) continue;
    if (qFuzzyCompare(Real(*p.avgWordLength), point.x()) && qFuzzyCompare(1 + Real(*p.shareDifference), 1 + point.y()))
      files << FromCp1251(row.file.substr(row.file.rfind('/') + 1));
  }
  return files;
}

bool BatchResultsWindow::SaveCsv() {
  const QString proposed = (folder_.isEmpty() ? QStringLiteral("результаты") : QFileInfo(folder_).fileName()) +
                           QStringLiteral(".csv");
  // Not into the analysed folder, where a later batch would meet it: the
  // folder the last table went to, else the home folder.
  const QString path = GetSaveFileName(this, RememberedFolder(QStringLiteral("csv"), QDir::homePath()), proposed,
                                       QStringLiteral("Таблицы CSV (*.csv);;Все файлы (*)"), QStringLiteral("csv"));
  if (path.isEmpty()) return false;
  RememberFolderOf(QStringLiteral("csv"), path);
  const std::string csv = report::BatchCsv(rows_, settings_);
  // Written aside and moved into place, so a failed save leaves an older
  // file of that name whole.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(csv.data(), static_cast<qint64>(csv.size())) !=
                                              static_cast<qint64>(csv.size()) ||
      !file.commit()) {
    ShowErrorBox(this, QStringLiteral("Не удалось сохранить таблицу в файл %1: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    return false;
  }
  return true;
}

}  // namespace orna::ui
