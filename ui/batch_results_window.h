// The window "Результаты пакетной обработки": every file of the last folder
// batch run in a table sortable by any column, saved as CSV on request, and
// a map of the files: average word length against the difference of the
// group shares, with the boundaries of the two criteria drawn, each point
// coloured by its verdict.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "platform/regional_settings.h"
#include "report/batch_table.h"

class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;

namespace orna::ui {

class BatchResultsWindow final : public QWidget {
 public:
  BatchResultsWindow(const RegionalSettings& settings, QWidget* parent);

  // Shows the files of one batch run over folder, in the order they ran.
  void ShowResults(const QString& folder, std::vector<report::RunRecord> rows);
  const std::vector<report::RunRecord>& Rows() const { return rows_; }

  // "Сохранить CSV…": asks for a file name and writes the table in the
  // order the files ran. False when cancelled or when writing failed (the
  // error box has then been shown).
  bool SaveCsv();

  // The file names of the points of the map at (x, y), for the tooltip.
  QStringList FilesAt(const QPointF& point) const;

  QLabel* summaryLabel_;
  QTableWidget* table_;
  QChartView* mapChart_;
  QPushButton* saveCsvButton_;

 private:
  void FillTable();
  void DrawMap();

  RegionalSettings settings_;
  QString folder_;
  std::vector<report::RunRecord> rows_;
};

}  // namespace orna::ui
