// The window "Сводка анализа": the last run at a glance. It draws where the
// text stands on each criterion and why the run came out as it did: the
// average word length against its boundary, the group shares and their
// difference against theirs, the extended lists' three votes against their
// constants and the reliable groups against their thresholds, as far as the
// run got; or the gate that stopped it. Its figures come from the run's
// RunOutcome, its words and boundaries from the run's summary
// (report/run_summary.h), which the page lays out too.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "engine/run/analysis.h"
#include "platform/regional_settings.h"
#include "report/run_summary.h"

class QChart;
class QChartView;
class QLabel;
class QPushButton;

namespace orna::ui {

class AnalysisSummaryWindow final : public QWidget {
 public:
  AnalysisSummaryWindow(const RegionalSettings& settings, QWidget* parent);

  // Takes the outcome of a run. A run refused at the input checks computed
  // nothing and leaves the last one shown.
  // textName names the text in the window (the file, or that it was typed).
  void ShowRun(const RunOutcome& outcome, const QString& textName = QString());
  bool HasRun() const { return run_.has_value(); }
  // What the buttons "Разбор текста…" and "Профиль стиля…" open.
  void setExplainActions(std::function<void()> showTextExplanation, std::function<void()> showStyleProfile) {
    showTextExplanation_ = std::move(showTextExplanation);
    showStyleProfile_ = std::move(showStyleProfile);
  }

  QLabel* verdictLabel_;
  QLabel* textLabel_;
  QLabel* stopLabel_;
  QPushButton* textExplanationButton_;
  QPushButton* styleProfileButton_;
  // Each chart has a note under its heading that puts its figures in words;
  // a chart the run did not reach is hidden and its note says why.
  QChartView* wordLengthChart_;
  QLabel* wordLengthNote_;
  QChartView* groupSharesChart_;
  QChartView* groupDifferenceChart_;
  QLabel* groupSharesNote_;
  QWidget* votesChart_;                  // the three votes' scales
  std::vector<QChartView*> voteCharts_;  // difference, strong share, ratio
  QLabel* votesNote_;
  QChartView* sureGroupsChart_;
  QLabel* sureGroupsNote_;

 private:
  void Redraw();
  void DrawWordLength(const report::WordLengthPanel& p);
  void DrawGroupShares(const report::GroupSharesPanel& p);
  void DrawVotes(const report::VotesPanel& p);
  void DrawSureGroups(const report::SureGroupsPanel& p);

  RegionalSettings settings_;
  std::optional<RunOutcome> run_;
  QString textName_;
  std::function<void()> showTextExplanation_, showStyleProfile_;
};

}  // namespace orna::ui
