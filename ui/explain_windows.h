// The two windows that explain the last run, "Разбор текста" and "Профиль
// стиля", over the explained last run the desktop session keeps: the main
// window opens them from its menu and from "Сводка анализа". A window that is not
// shown is drawn anew only when it is opened, so that runs (a folder batch
// among them) do not pay for explanations nobody looks at.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "engine/run/analysis.h"
#include "platform/regional_settings.h"
#include "ui/explained_run.h"

class QWidget;

namespace orna::ui {

class StyleProfileWindow;
class TextExplanationWindow;

class ExplainWindows {
 public:
  ExplainWindows(ExplainedRun& run, const RegionalSettings& settings, QWidget* owner);
  ~ExplainWindows();

  void ShowTextExplanation();
  void ShowStyleProfile();

  TextExplanationWindow* textWindow() const { return text_; }
  StyleProfileWindow* profileWindow() const { return profile_; }
  ExplainedRun& run() { return run_; }

 private:
  void Present(QWidget* window, bool& placed);

  QWidget* owner_;
  ExplainedRun& run_;
  TextExplanationWindow* text_;
  StyleProfileWindow* profile_;
  bool textStale_ = false, profileStale_ = false;
  bool textPlaced_ = false, profilePlaced_ = false;
};

}  // namespace orna::ui
