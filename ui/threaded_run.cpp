#include "ui/threaded_run.h"

#include "widgets/cp1251_text.h"

namespace orna::ui {

namespace {
// Set by a test before the job it speaks of starts, read on the worker.
std::function<void(const std::string&)>& WorkerStepHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}
}  // namespace

void SetWorkerStepHookForTests(std::function<void(const std::string& path)> hook) {
  WorkerStepHook() = std::move(hook);
}

void WorkerStepBegins(const std::string& path) {
  if (WorkerStepHook()) WorkerStepHook()(path);
}

std::string GuiThreadRunHost::Text() {
  return widgets::DocumentTextToCp1251(job_.CallOnGui(documentText_));
}

std::string GuiThreadRunHost::TopicLine() {
  return job_.CallOnGui([&window = window_] { return window.TopicLine(); });
}

void GuiThreadRunHost::StepProgress() {
  job_.CallOnGui([&window = window_] { window.StepProgress(); });
}

void GuiThreadRunHost::SetProgressToMaximum() {
  job_.CallOnGui([&window = window_] { window.SetProgressToMaximum(); });
}

void GuiThreadRunHost::SetStatus(const std::string& status) {
  job_.CallOnGui([&window = window_, status] { window.SetStatus(status); });
}

void GuiThreadRunHost::SetButtonEnabled(Button button, bool enabled) {
  job_.CallOnGui([&window = window_, button, enabled] { window.SetButtonEnabled(button, enabled); });
}

void GuiThreadRunHost::ClearText() {
  job_.CallOnGui([&window = window_] { window.ClearText(); });
}

void GuiThreadRunHost::ClearTopicLine() {
  job_.CallOnGui([&window = window_] { window.ClearTopicLine(); });
}

void GuiThreadRunHost::ShowMessageDialog(const std::string& caption, const std::string& text) {
  job_.CallOnGui([&window = window_, caption, text] { window.ShowMessageDialog(caption, text); });
}

void GuiThreadRunHost::ShowUnclassifiedDialog() {
  job_.CallOnGui([&window = window_] { window.ShowUnclassifiedDialog(); });
}

ProtocolRelay::ProtocolRelay(widgets::WorkerJob& job, Protocol& target)
    : relay_(clock_, target.Settings()) {
  relay_.OnAppend([&job, &target](const Protocol::Line& line) {
    // Only the closing line of a run has no stamp.
    job.CallOnGui([&target, stamped = !line.stamp.empty(), message = line.message] {
      if (stamped)
        target.AddProtocolLine(message);
      else
        target.AddClosingLine();
    });
  });
}

}  // namespace orna::ui
