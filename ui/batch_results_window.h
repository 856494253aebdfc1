// The window "Результаты пакетной обработки": every file of the last folder
// batch run in a table sortable by any column, saved as CSV on request, and
// a map of the files: average word length against the difference of the
// group shares, with the boundaries of the two criteria drawn, each point
// coloured by its verdict.
//
// It keeps only the table's figures of each file (report::BatchRow); the
// table is a view over them and the map one item that paints every point, so
// that a batch of tens of thousands of files stays light and readable.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "platform/regional_settings.h"
#include "report/batch_table.h"

class QChartView;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace orna::ui {

class BatchResultsWindow final : public QWidget {
 public:
  BatchResultsWindow(const RegionalSettings& settings, QWidget* parent);
  ~BatchResultsWindow() override;

  // Shows the files of one batch run over folder, in the order they ran.
  // listed: how many files the folder listed, when the batch ended before
  // the last of them (stopped by the user, or at a file it could not read).
  void ShowResults(const QString& folder, std::vector<report::BatchRow> rows, int listed = -1);
  const std::vector<report::BatchRow>& Rows() const { return rows_; }

  // "Сохранить CSV…": asks for a file name and writes the table in the
  // order the files ran. False when cancelled or when writing failed (the
  // error box has then been shown).
  bool SaveCsv();

  // The table's cell as it shows it, in the order it shows the rows.
  QString CellText(int row, int column) const;
  int RowCount() const;

  // The file names of the points of the map at (x, y).
  QStringList FilesAt(const QPointF& point) const;
  // The tooltip of a point of the map: at most kTooltipFiles names, then how
  // many more files share it.
  static constexpr int kTooltipFiles = 5;
  QString TooltipAt(const QPointF& point) const;
  // The points on the map (files that got as far as the difference of the
  // shares), and how often the map has painted them.
  int PointCount() const;
  int MapPaints() const;
  // Selects the rows (in the order the files ran) in the table, as a click
  // on their point of the map does.
  void SelectRows(const std::vector<int>& rows);

  QLabel* summaryLabel_;
  QTableView* table_;
  QChartView* mapChart_;
  // The map's legend under it, wrapped to its width: the chart's own legend
  // cuts its names short on a narrow map.
  QLabel* mapLegend_;
  QPushButton* saveCsvButton_;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Model;
  class PointCloud;

  void DrawMap();
  void FitTableBesideMap();

  RegionalSettings settings_;
  QString folder_;
  std::vector<report::BatchRow> rows_;
  Model* model_;
  QSortFilterProxyModel* sorted_;
  PointCloud* cloud_ = nullptr;  // owned by the chart
  bool fitted_ = false;          // the splitter shared out at the first showing
};

}  // namespace orna::ui
