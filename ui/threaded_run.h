// An analysis run on a worker thread, hosted by a window on the GUI thread.
// The run talks to its host and writes its protocol lines as it always does;
// both go over to the GUI thread and wait there, so every call, dialog and
// line comes in the order the run makes them: a modal dialog still holds the
// run until the user closes it, before the protocol line that follows it.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "engine/run_host.h"
#include "protocol/protocol.h"
#include "widgets/worker_job.h"

namespace orna::ui {

// Stands in for the window inside the run: each call is made on the window,
// on the GUI thread. The text is taken from the text box there as it stands
// and turned into Windows-1251 on the worker, since it may be very long.
class GuiThreadRunHost final : public RunHost {
 public:
  GuiThreadRunHost(widgets::WorkerJob& job, RunHost& window, std::function<QString()> documentText)
      : job_(job), window_(window), documentText_(std::move(documentText)) {}

  std::string Text() override;
  std::string TopicLine() override;
  void StepProgress() override;
  void SetProgressToMaximum() override;
  void SetStatus(const std::string& status) override;
  void SetButtonEnabled(Button button, bool enabled) override;
  void ClearText() override;
  void ClearTopicLine() override;
  void ShowMessageDialog(const std::string& caption, const std::string& text) override;
  void ShowUnclassifiedDialog() override;

 private:
  widgets::WorkerJob& job_;
  RunHost& window_;
  std::function<QString()> documentText_;
};

// The protocol the run writes to. Each line is handed to the program's
// protocol on the GUI thread, which stamps it there, so the protocol and the
// windows that show it are only ever touched by that thread.
class ProtocolRelay {
 public:
  ProtocolRelay(widgets::WorkerJob& job, Protocol& target);
  Protocol& ForRun() { return relay_; }

 private:
  // The relay's own stamps are never used.
  class NoClock final : public Clock {
   public:
    LocalDateTime Now() const override { return {}; }
  };
  NoClock clock_;
  Protocol relay_;
};

// Memory that runs out on the worker (std::bad_alloc in a load, a run or a
// file of a batch) ends that one alone: the window says so in Russian, keeps
// its text and goes on; a batch goes on with the next file.
inline constexpr const char* kOutOfMemoryReason = "недостаточно памяти";

// For the tests: called on the worker as each load, run and file of a batch
// begins, with the file's path (empty for a run of the text box); a test
// throws std::bad_alloc from it to stand for memory that runs out there.
void SetWorkerStepHookForTests(std::function<void(const std::string& path)> hook);
void WorkerStepBegins(const std::string& path);

}  // namespace orna::ui
