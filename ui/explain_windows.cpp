/*
 * Passes news of a run to two windows: a visible one refreshes at once, a hidden one is marked
 * stale and refreshes when next opened through here.
 */
#include "ui/explain_windows.h"

#include "ui/style_profile_window.h"
#include "ui/text_explanation_window.h"
#include "widgets/window_kit.h"

namespace orna::ui {

ExplainWindows::ExplainWindows(ExplainedRun& run, const RegionalSettings& settings, QWidget* owner)
    : owner_(owner),
      run_(run),
      text_(new TextExplanationWindow(run_, settings, owner)),
      profile_(new StyleProfileWindow(run_, settings, owner)) {
  // The run keeps these callbacks, which capture this, and has no call to remove them, so this
  // object must outlive its notifications.
  run_.OnChange([this] {
    if (text_->isVisible())
      text_->Refresh();
    else
      textStale_ = true;
    if (profile_->isVisible())
      profile_->Refresh();
    else
      profileStale_ = true;
  });
  // A click on the profile shows its passage in the text.
  run_.OnShowPassage([this](std::uint32_t start, std::uint32_t end) {
    // Opening comes first because it refreshes a stale text, so the offsets meet the current run's
    // text.
    ShowTextExplanation();
    text_->ShowPassage(start, end);
  });
}

ExplainWindows::~ExplainWindows() = default;

void ExplainWindows::ShowTextExplanation() {
  if (textStale_) {
    text_->Refresh();
    textStale_ = false;
  }
  Present(text_, textPlaced_);
}

void ExplainWindows::ShowStyleProfile() {
  if (profileStale_) {
    profile_->Refresh();
    profileStale_ = false;
  }
  Present(profile_, profilePlaced_);
}

void ExplainWindows::Present(QWidget* window, bool& placed) {
  // Only the first opening sizes and centres; later ones leave the user's placement alone.
  if (!placed) {
    window->resize(widgets::FittedSize(window->size(), window));
    widgets::CentreWindow(window, owner_);
    placed = true;
  }
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace orna::ui
