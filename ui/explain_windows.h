// The two windows that explain the last run, "Разбор текста" and "Профиль
// стиля", with the text they share: the main window hands each run over and
// opens them from its menu and from "Сводка анализа". A window that is not
// shown is drawn anew only when it is opened, so that runs (a folder batch
// among them) do not pay for explanations nobody looks at.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "engine/analysis.h"
#include "platform/regional_settings.h"
#include "ui/explained_run.h"

class QWidget;

namespace orna::ui {

class StyleProfileWindow;
class TextExplanationWindow;

class ExplainWindows {
 public:
  ExplainWindows(const RegionalSettings& settings, QWidget* owner);
  ~ExplainWindows();

  // A run that got past its input checks: its text as the text box held it
  // and the trace it kept.
  void SetRun(const QString& documentText, const RunOutcome& outcome, std::shared_ptr<const RunTrace> trace,
              const QString& textName);
  void ShowTextExplanation();
  void ShowStyleProfile();

  TextExplanationWindow* textWindow() const { return text_; }
  StyleProfileWindow* profileWindow() const { return profile_; }
  ExplainedRun& run() { return run_; }

 private:
  void Present(QWidget* window, bool& placed);

  QWidget* owner_;
  ExplainedRun run_;
  TextExplanationWindow* text_;
  StyleProfileWindow* profile_;
  bool textStale_ = false, profileStale_ = false;
  bool textPlaced_ = false, profilePlaced_ = false;
};

}  // namespace orna::ui
