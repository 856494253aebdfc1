#include "ui/threaded_run.h"

#include <utility>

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

}  // namespace orna::ui
