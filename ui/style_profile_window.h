// The window "Профиль стиля": the two criteria along a long text. The text is
// cut into windows of a number of words (a setting, 1000 by default) moved by
// half a window; for each window the average word length and the difference
// of the weak and strong group shares are drawn over the window's middle,
// with the boundaries 6.0 (first criterion) and 0 marked. Hovering shows a
// window's figures; a click shows its passage in "Разбор текста". A text of
// 3000 words or fewer has no profile: a window would hold most of it.
#pragma once

#include <QChartView>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/explain/explain.h"
#include "platform/regional_settings.h"

class QLabel;
class QLineSeries;
class QSpinBox;

namespace orna::ui {

class ExplainedRun;

// The chart's view: it tells where the mouse is and where it was clicked, in
// the chart's own x values, wherever the mouse is over the plot.
class ProfileChartView final : public QChartView {
 public:
  explicit ProfileChartView(QWidget* parent) : QChartView(parent) { setMouseTracking(true); }
  std::function<void(double x, QPoint global)> onHover;
  std::function<void(double x)> onClick;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

class StyleProfileWindow final : public QWidget {
 public:
  StyleProfileWindow(ExplainedRun& run, const RegionalSettings& settings, QWidget* parent);

  // Draws the run's profile anew (after a run, or a new window size).
  void Refresh();
  // The window whose middle is nearest to x (a word of the text), or -1.
  int WindowAt(double x) const;
  // What hovering over window i shows, and what a click on it does.
  void HoverWindow(int i);
  void ClickWindow(int i);
  // The windows drawn.
  const std::vector<ProfileWindow>& Windows() const { return windows_; }
  // The x of a window's points: the word in its middle, counted from 1.
  static double MiddleOf(const ProfileWindow& w) { return w.firstWord + w.words / 2.0; }

  QLabel* textLabel_;
  QLabel* noteLabel_;
  QSpinBox* windowWordsBox_;
  ProfileChartView* chartView_;
  QLabel* pointLabel_;
  QLineSeries* wordLengthSeries_ = nullptr;
  QLineSeries* differenceSeries_ = nullptr;

 private:
  QString Show(Fixed4 value) const;

  ExplainedRun& run_;
  RegionalSettings settings_;
  std::vector<ProfileWindow> windows_;
};

}  // namespace orna::ui
