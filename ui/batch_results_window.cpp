#include "ui/batch_results_window.h"

#include <cerrno>

#include <QAbstractTableModel>
#include <QApplication>
#include <QStyle>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsObject>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelection>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QSortFilterProxyModel>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <tuple>

#include "platform/file_system.h"
#include "ui/chart_style.h"
#include "widgets/keyboard.h"
#include "widgets/window_kit.h"

namespace orna::ui {

using namespace orna::widgets;

namespace {

double Real(Fixed4 value) { return static_cast<double>(value) / 10000.0; }

// The order of the step column: the deciding steps in the order a run meets
// them, the runs stopped at a gate after them.
double StepKey(const report::BatchRow& row) {
  const auto at = std::find(std::begin(kDecidingSteps), std::end(kDecidingSteps), row.decidedAt);
  return static_cast<double>(at - std::begin(kDecidingSteps) + 1);
}

const char* const kSeriesNames[] = {"свободные стили", "формальные стили", "не классифицирован", "остановлен"};

QString FileName(const report::BatchRow& row) {
  return FromCp1251(std::string_view(row.file).substr(row.file.rfind('/') + 1));
}

QIcon WarningIcon() {
  static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  return icon;
}

// A long heading on two lines, so that the figures' columns stay narrow.
QString TwoLineHeading(const QString& heading) {
  if (heading.size() <= 14) return heading;
  qsizetype best = -1;
  for (qsizetype i = heading.indexOf(QLatin1Char(' ')); i >= 0; i = heading.indexOf(QLatin1Char(' '), i + 1))
    if (best < 0 || qAbs(i - heading.size() / 2) < qAbs(best - heading.size() / 2)) best = i;
  if (best < 0) return heading;
  QString twoLines = heading;
  twoLines[best] = QLatin1Char('\n');
  return twoLines;
}

}  // namespace

// The table over the rows: each cell made when the view asks for it, so the
// window holds the figures and not a cell object per file and column.
class BatchResultsWindow::Model final : public QAbstractTableModel {
 public:
  static constexpr int kSortRole = Qt::UserRole;

  Model(const std::vector<report::BatchRow>& rows, const QString& folder, const RegionalSettings& settings,
        QObject* parent)
      : QAbstractTableModel(parent), rows_(rows), folder_(folder), settings_(settings) {
    for (const std::string& h : report::BatchHeader()) header_ << TwoLineHeading(QString::fromStdString(h));
  }

  void Reset() {
    beginResetModel();
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : report::kBatchColumnCount; }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < header_.size())
      return header_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const report::BatchRow& row = rows_[static_cast<size_t>(index.row())];
    const auto column = static_cast<report::BatchColumn>(index.column());
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole: {
        // The file's name, its whole path in the tooltip; the topic line
        // without the spaces a file name's punctuation left at its start.
        if (column == report::kColumnFile)
          return role == Qt::ToolTipRole ? QDir::toNativeSeparators(QDir(folder_).filePath(FromCp1251(row.file)))
                                         : FileName(row);
        if (column == report::kColumnTopic) return FromCp1251(row.topic).trimmed();
        // The figures as the protocol and the CSV write them.
        if (role == Qt::ToolTipRole && column == report::kColumnWarning && row.notProse)
          return QStringLiteral(
              "Текст не похож на русскую прозу (мало кириллицы или букв, почти одни прописные "
              "или слишком длинные слова): вердикт для него мало что значит. Загрузите файл в "
              "главное окно, чтобы узнать причину.");
        return QString::fromStdString(report::BatchCell(row, column, settings_));
      }
      case Qt::TextAlignmentRole:
        if (column >= report::kColumnAvgWordLength && column <= report::kColumnShareDifference)
          return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
      case Qt::ForegroundRole:
        if (column == report::kColumnVerdict) return VerdictColour(ColourOf(row.verdict)).darker(130);
        if (column == report::kColumnWarning) return QColor(0xA0, 0x40, 0x00);
        return {};
      case Qt::DecorationRole:
        // The mark is seen whichever columns are scrolled into view.
        if (column == report::kColumnFile && row.notProse) return WarningIcon();
        return {};
      case kSortRole:
        return SortKey(row, column);
      default:
        return {};
    }
  }

 private:
  // Figures sort as numbers, the empty ones first; steps in their order.
  QVariant SortKey(const report::BatchRow& row, report::BatchColumn column) const {
    const auto figure = [](const std::optional<Fixed4>& value) {
      return value ? Real(*value) : -std::numeric_limits<double>::infinity();
    };
    switch (column) {
      case report::kColumnStep:
        return StepKey(row);
      case report::kColumnAvgWordLength:
        return figure(row.point.avgWordLength);
      case report::kColumnLowShare:
        return figure(row.point.lowShare);
      case report::kColumnHighShare:
        return figure(row.point.highShare);
      case report::kColumnShareDifference:
        return figure(row.point.shareDifference);
      case report::kColumnFile:
        return FileName(row);
      case report::kColumnTopic:
        return FromCp1251(row.topic);
      default:
        return QString::fromStdString(report::BatchCell(row, column, settings_));
    }
  }

  const std::vector<report::BatchRow>& rows_;
  const QString& folder_;  // the batch's folder, for a file's whole path
  const RegionalSettings& settings_;
  QStringList header_;
};

// Every point of the map in one item: a point per distinct pair of figures
// and verdict, painted in one pass into a cache that is redrawn only when
// the plot area changes (a resize), markers smaller and translucent as the
// points grow many, and a tooltip that names a handful of the files at the
// point under the mouse and counts the rest.
class BatchResultsWindow::PointCloud final : public QGraphicsObject {
 public:
  struct Point {
    Fixed4 x, y;
    int colour;
    int first, count;  // the rows at the point, in files_
  };

  PointCloud(QChart* chart, const std::vector<report::BatchRow>& rows) : QGraphicsObject(chart), rows_(rows) {
    setAcceptHoverEvents(true);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setZValue(100);  // over the boundaries and the grid
    // Each file with both figures, grouped by point and verdict.
    std::vector<std::tuple<Fixed4, Fixed4, int, int>> all;
    for (size_t r = 0; r < rows_.size(); ++r) {
      const report::CriteriaPoint& p = rows_[r].point;
      if (!p.avgWordLength || !p.shareDifference) continue;
      all.emplace_back(*p.avgWordLength, *p.shareDifference, static_cast<int>(ColourOf(rows_[r].verdict)),
                       static_cast<int>(r));
    }
    std::sort(all.begin(), all.end());
    files_.reserve(all.size());
    for (const auto& [x, y, colour, row] : all) {
      if (points_.empty() || points_.back().x != x || points_.back().y != y || points_.back().colour != colour)
        points_.push_back({x, y, colour, static_cast<int>(files_.size()), 0});
      ++points_.back().count;
      files_.push_back(row);
      ++colourCounts_[colour];
    }
    // Fewer, bigger markers where they can be told apart; many, small and
    // translucent ones where they pile up.
    const size_t n = points_.size();
    diameter_ = n <= 1000 ? 9.0 : n <= 5000 ? 6.0 : 4.0;
    alpha_ = n <= 1000 ? 230 : n <= 5000 ? 170 : 110;
  }

  void OnClick(std::function<void(const std::vector<int>&)> onClick) { onClick_ = std::move(onClick); }
  int Files() const { return static_cast<int>(files_.size()); }
  int FilesOf(ChartColour colour) const { return colourCounts_[static_cast<int>(colour)]; }
  int Paints() const { return paints_; }
  bool AnyOutside() const {
    return std::any_of(points_.begin(), points_.end(), [this](const Point& p) { return Outside(p); });
  }

  void SetRanges(double minX, double maxX, double minY, double maxY) {
    minX_ = minX;
    maxX_ = maxX;
    minY_ = minY;
    maxY_ = maxY;
    update();
  }
  void SetPlotArea(const QRectF& area) {
    if (area == plot_) return;
    prepareGeometryChange();
    plot_ = area;
  }

  QRectF boundingRect() const override {
    const double r = diameter_ / 2 + 1;
    return plot_.adjusted(-r, -r, r, r);
  }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    ++paints_;
    painter->setRenderHint(QPainter::Antialiasing, points_.size() <= 5000);
    QColor fill[4], line[4];
    for (int c = 0; c < 4; ++c) {
      fill[c] = VerdictColour(static_cast<ChartColour>(c));
      line[c] = fill[c].darker(140);
      fill[c].setAlpha(alpha_);
      line[c].setAlpha(std::min(255, alpha_ + 20));
    }
    const bool border = diameter_ >= 6;
    const double r = diameter_ / 2;
    for (const Point& p : points_) {
      if (Outside(p)) continue;
      painter->setBrush(fill[p.colour]);
      painter->setPen(border ? QPen(line[p.colour], 1) : Qt::NoPen);
      painter->drawEllipse(At(p), r, r);
    }
    // A point beyond the map's ranges sits on its edge, hollow, so that one
    // text that is no Russian prose does not squash every other point.
    painter->setBrush(Qt::NoBrush);
    for (const Point& p : points_) {
      if (!Outside(p)) continue;
      painter->setPen(QPen(line[p.colour], 2));
      painter->drawEllipse(At(p), r + 1, r + 1);
    }
  }

  // The rows at the point nearest to pos (item coordinates), within reach of
  // its marker; empty when there is none.
  std::vector<int> RowsNear(const QPointF& pos) const {
    const double reach = diameter_ / 2 + 3;
    double best = reach * reach;
    const Point* nearest = nullptr;
    for (const Point& p : points_) {
      const QPointF d = At(p) - pos;
      const double dist = d.x() * d.x() + d.y() * d.y();
      if (dist <= best) {
        best = dist;
        nearest = &p;
      }
    }
    if (nearest == nullptr) return {};
    return RowsAt(nearest->x, nearest->y);
  }

  // Every row whose point is (x, y), whatever its verdict, in the order the files ran.
  std::vector<int> RowsAt(Fixed4 x, Fixed4 y) const {
    std::vector<int> rows;
    const auto before = [](const Point& p, const std::pair<Fixed4, Fixed4>& v) { return std::pair(p.x, p.y) < v; };
    const auto from = std::lower_bound(points_.begin(), points_.end(), std::pair(x, y), before);
    for (auto it = from; it != points_.end() && it->x == x && it->y == y; ++it)
      rows.insert(rows.end(), files_.begin() + it->first, files_.begin() + it->first + it->count);
    std::sort(rows.begin(), rows.end());
    return rows;
  }

 protected:
  // The item's tooltip is the point's under the mouse: the view shows it when
  // the mouse rests, as for any item, and it follows the mouse from point to
  // point while it shows.
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override {
    std::vector<int> rows = RowsNear(event->pos());
    if (rows == shownRows_) return;
    shownRows_ = std::move(rows);
    const QString text = shownRows_.empty() ? QString() : Tooltip(shownRows_);
    setToolTip(text);
    if (QToolTip::isVisible()) {
      QWidget* view = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
      QToolTip::showText(event->screenPos(), text, view);
    }
  }
  void hoverLeaveEvent(QGraphicsSceneHoverEvent*) override {
    shownRows_.clear();
    setToolTip(QString());
  }
  // A click on a point selects its files in the table.
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
    const std::vector<int> rows = event->button() == Qt::LeftButton ? RowsNear(event->pos()) : std::vector<int>();
    if (rows.empty() || !onClick_) {
      event->ignore();
      return;
    }
    onClick_(rows);
  }

 public:
  QString Tooltip(const std::vector<int>& rows) const {
    QStringList lines;
    for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(kTooltipFiles); ++i)
      lines << FileName(rows_[static_cast<size_t>(rows[i])]);
    if (rows.size() > static_cast<size_t>(kTooltipFiles))
      lines << QStringLiteral("и ещё ") +
                   CountOf(static_cast<long long>(rows.size() - static_cast<size_t>(kTooltipFiles)), "файл", "файла",
                           "файлов");
    return lines.join(QLatin1Char('\n'));
  }

 private:
  bool Outside(const Point& p) const {
    return Real(p.x) < minX_ || Real(p.x) > maxX_ || Real(p.y) < minY_ || Real(p.y) > maxY_;
  }
  QPointF At(const Point& p) const {
    const double px = std::clamp(Real(p.x), minX_, maxX_), py = std::clamp(Real(p.y), minY_, maxY_);
    const double x = plot_.left() + (px - minX_) * plot_.width() / (maxX_ - minX_);
    const double y = plot_.bottom() - (py - minY_) * plot_.height() / (maxY_ - minY_);
    return {x, y};
  }

  const std::vector<report::BatchRow>& rows_;
  std::vector<Point> points_;  // sorted by x, y, colour
  std::vector<int> files_;     // the rows of each point, point after point
  int colourCounts_[4] = {0, 0, 0, 0};
  double diameter_ = 9;
  int alpha_ = 230;
  QRectF plot_;
  double minX_ = 0, maxX_ = 1, minY_ = 0, maxY_ = 1;
  std::vector<int> shownRows_;
  std::function<void(const std::vector<int>&)> onClick_;
  int paints_ = 0;
};

BatchResultsWindow::BatchResultsWindow(const RegionalSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings) {
  setObjectName(QStringLiteral("batchResultsWindow"));
  widgets::CloseOnEscape(this);
  setWindowTitle(QStringLiteral("Результаты пакетной обработки"));
  setFont(WindowFont());
  // Room for every column beside the map on a 1600-pixel screen; a smaller
  // screen gets a window that fits it, and the splitter shares it out.
  resize(FittedSize(QSize(1560, 760), this));

  summaryLabel_ = new QLabel(this);
  summaryLabel_->setObjectName(QStringLiteral("summaryLabel"));
  summaryLabel_->setWordWrap(true);
  summaryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  model_ = new Model(rows_, folder_, settings_, this);
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(model_);
  sorted_->setSortRole(Model::kSortRole);
  sorted_->setSortLocaleAware(true);
  sorted_->setDynamicSortFilter(false);

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("resultsTable"));
  table_->setModel(sorted_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(20);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->setWordWrap(false);
  // The files stand in the order they ran until a header is clicked.
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->setSortingEnabled(true);
  table_->horizontalHeader()->setSortIndicatorShown(true);

  mapChart_ = new QChartView(this);
  mapChart_->setObjectName(QStringLiteral("mapChart"));
  mapChart_->setRenderHint(QPainter::Antialiasing);
  mapChart_->setMinimumWidth(380);

  saveCsvButton_ = new QPushButton(QStringLiteral("Сохранить CSV…"), this);
  saveCsvButton_->setObjectName(QStringLiteral("saveCsvButton"));
  connect(saveCsvButton_, &QPushButton::clicked, this, [this] { SaveCsv(); });

  mapLegend_ = new QLabel(this);
  mapLegend_->setObjectName(QStringLiteral("mapLegend"));
  mapLegend_->setWordWrap(true);
  mapLegend_->setTextFormat(Qt::RichText);
  auto* map = new QWidget(this);
  auto* mapLayout = new QVBoxLayout(map);
  mapLayout->setContentsMargins(0, 0, 0, 0);
  mapLayout->addWidget(mapChart_, 1);
  mapLayout->addWidget(mapLegend_);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(table_);
  splitter->addWidget(map);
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

BatchResultsWindow::~BatchResultsWindow() {
  // The table's model and the chart's points read rows_: they go first.
  delete table_;
  delete sorted_;
  delete model_;
  delete mapChart_;
}

void BatchResultsWindow::ShowResults(const QString& folder, std::vector<report::BatchRow> rows, int listed) {
  folder_ = folder;
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // The chart's items read the rows: the old chart goes before they change.
  ReplaceChart(mapChart_, new QChart);
  cloud_ = nullptr;
  rows_ = std::move(rows);
  model_->Reset();
  sorted_->sort(-1);

  int counts[4] = {0, 0, 0, 0};
  int unread = 0;  // files a batch with documents could not read: no run, so not "stopped"
  for (const report::BatchRow& row : rows_) {
    if (!row.unread.empty())
      ++unread;
    else
      ++counts[static_cast<int>(ColourOf(row.verdict))];
  }
  if (folder_.isEmpty()) {
    summaryLabel_->setText(QStringLiteral("Пакетная обработка еще не запускалась."));
  } else {
    QString text = QStringLiteral("Папка %1 — файлов: %2").arg(QDir::toNativeSeparators(folder_)).arg(rows_.size());
    if (listed > static_cast<int>(rows_.size()))
      text = QStringLiteral("Папка %1 — обработано файлов: %2 из %3")
                 .arg(QDir::toNativeSeparators(folder_))
                 .arg(rows_.size())
                 .arg(listed);
    for (int i = 0; i < 4; ++i)
      if (counts[i]) text += QStringLiteral("; %1: %2").arg(QString::fromUtf8(kSeriesNames[i])).arg(counts[i]);
    if (unread > 0) text += QStringLiteral("; не прочитаны: %1").arg(unread);
    const auto notProse =
        std::count_if(rows_.begin(), rows_.end(), [](const report::BatchRow& r) { return r.notProse; });
    if (notProse > 0) text += QStringLiteral("; не похожи на русскую прозу: %1").arg(notProse);
    summaryLabel_->setText(text + QLatin1Char('.'));
  }
  saveCsvButton_->setEnabled(!rows_.empty());

  // The warnings' column only when a row has one; the CSV has it always.
  table_->setColumnHidden(report::kColumnWarning, std::none_of(rows_.begin(), rows_.end(),
                                                               [](const report::BatchRow& r) { return r.notProse; }));
  table_->resizeColumnsToContents();
  // Long names and topic lines need not push the figures out of sight.
  table_->setColumnWidth(report::kColumnTopic, std::min(table_->columnWidth(report::kColumnTopic), 150));
  table_->setColumnWidth(report::kColumnFile, std::min(table_->columnWidth(report::kColumnFile), 170));
  table_->setColumnWidth(report::kColumnStep, std::min(table_->columnWidth(report::kColumnStep), 150));
  FitTableBesideMap();
  DrawMap();
}

// The table as wide as its columns, when the window has room for that and
// the map's least width; the map takes the rest.
void BatchResultsWindow::FitTableBesideMap() {
  int columns = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width() + 4;
  for (int c = 0; c < report::kBatchColumnCount; ++c) columns += table_->columnWidth(c);
  auto* splitter = static_cast<QSplitter*>(table_->parentWidget());
  const int room = std::max(splitter->width(), width() - 24) - splitter->handleWidth();
  const int map = mapChart_->minimumWidth();
  if (room >= columns + map)
    splitter->setSizes({columns, room - columns});
  else
    splitter->setSizes({std::max(room - map, room * 3 / 5), std::min(map, room * 2 / 5)});
}

void BatchResultsWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!fitted_ && isVisible()) {
    fitted_ = true;
    FitTableBesideMap();
  }
}

QString BatchResultsWindow::CellText(int row, int column) const {
  return sorted_->index(row, column).data(Qt::DisplayRole).toString();
}

int BatchResultsWindow::RowCount() const { return sorted_->rowCount(); }

void BatchResultsWindow::DrawMap() {
  auto* chart = NewStyledChart(settings_);
  chart->setTitle(QStringLiteral("Средняя длина слова и разность долей групп"));
  auto* cloud = new PointCloud(chart, rows_);

  // At least half a letter either side of the first criterion's boundary,
  // and one per cent either side of the second's.
  const double boundaryX = Real(kFormalAvgWordLength), boundaryY = Real(kNeutralShareDifference);
  double minX = boundaryX - 0.5, maxX = boundaryX + 0.5, minY = boundaryY - 1, maxY = boundaryY + 1;
  // The ranges are those of the texts that look like Russian prose, when
  // there are any: the others go to the map's edge.
  const bool anyProse = std::any_of(rows_.begin(), rows_.end(), [](const report::BatchRow& row) {
    return !row.notProse && row.point.avgWordLength && row.point.shareDifference;
  });
  for (const report::BatchRow& row : rows_) {
    if (!row.point.avgWordLength || !row.point.shareDifference) continue;
    if (anyProse && row.notProse) continue;
    const double x = Real(*row.point.avgWordLength), y = Real(*row.point.shareDifference);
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
  cloud->SetRanges(minX, maxX, minY, maxY);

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
  // The verdicts in the legend under the map; their points are the cloud's.
  chart->legend()->hide();
  QStringList legend;
  for (int i = 0; i < 4; ++i) {
    if (cloud->FilesOf(static_cast<ChartColour>(i)) == 0) continue;
    legend << QStringLiteral("<span style=\"color:%1\">●</span>&nbsp;%2")
                  .arg(VerdictColour(static_cast<ChartColour>(i)).name(), QString::fromUtf8(kSeriesNames[i]));
  }
  legend << QStringLiteral("<span style=\"color:#b03030\">- - -</span>&nbsp;границы критериев");
  if (cloud->AnyOutside()) legend << QStringLiteral("○&nbsp;за краем карты (не похож на русскую прозу)");
  mapLegend_->setText(legend.join(QStringLiteral(" &nbsp;&nbsp; ")));
  for (int i = 0; i < 4; ++i) {
    auto* series = new QScatterSeries;
    series->setName(QString::fromUtf8(kSeriesNames[i]));
    series->setObjectName(QStringLiteral("verdict%1").arg(i));
    series->setColor(VerdictColour(static_cast<ChartColour>(i)));
    series->setBorderColor(VerdictColour(static_cast<ChartColour>(i)).darker(140));
    series->setMarkerSize(10);
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    if (cloud->FilesOf(static_cast<ChartColour>(i)) == 0)
      for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
  }
  connect(chart, &QChart::plotAreaChanged, cloud, [cloud](const QRectF& area) { cloud->SetPlotArea(area); });
  cloud->OnClick([this](const std::vector<int>& rows) { SelectRows(rows); });
  cloud->SetPlotArea(chart->plotArea());
  ReplaceChart(mapChart_, chart);
  cloud_ = cloud;
}

void BatchResultsWindow::SelectRows(const std::vector<int>& rows) {
  QItemSelection selection;
  for (int row : rows) {
    const QModelIndex shown = sorted_->mapFromSource(model_->index(row, 0));
    selection.select(shown, shown.siblingAtColumn(report::kBatchColumnCount - 1));
  }
  table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  if (!rows.empty()) table_->scrollTo(sorted_->mapFromSource(model_->index(rows.front(), 0)));
}

int BatchResultsWindow::PointCount() const { return cloud_ ? cloud_->Files() : 0; }

int BatchResultsWindow::MapPaints() const { return cloud_ ? cloud_->Paints() : 0; }

QStringList BatchResultsWindow::FilesAt(const QPointF& point) const {
  QStringList files;
  if (!cloud_) return files;
  const auto fixed = [](double v) { return static_cast<Fixed4>(std::llround(v * 10000.0)); };
  for (int row : cloud_->RowsAt(fixed(point.x()), fixed(point.y()))) files << FileName(rows_[static_cast<size_t>(row)]);
  return files;
}

QString BatchResultsWindow::TooltipAt(const QPointF& point) const {
  if (!cloud_) return {};
  const auto fixed = [](double v) { return static_cast<Fixed4>(std::llround(v * 10000.0)); };
  return cloud_->Tooltip(cloud_->RowsAt(fixed(point.x()), fixed(point.y())));
}

bool BatchResultsWindow::SaveCsv() {
  const QString proposed =
      (folder_.isEmpty() ? QStringLiteral("результаты") : QFileInfo(folder_).fileName()) + QStringLiteral(".csv");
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
  errno = 0;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
      file.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size()) || !file.commit()) {
    const std::string own = fs::WriteErrorText(errno);  // Qt's text is English, or "Unknown error"
    ShowErrorBox(
        this, QStringLiteral("Не удалось сохранить таблицу в файл %1: %2")
                  .arg(QDir::toNativeSeparators(path), own.empty() ? file.errorString() : QString::fromStdString(own)));
    return false;
  }
  return true;
}

}  // namespace orna::ui
