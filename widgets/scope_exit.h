// Runs a function when the scope ends, however it ends: a window that locks
// its controls for a job must unlock them also when the job throws.
#pragma once

#include <utility>

namespace orna::widgets {

template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F fn) : fn_(std::move(fn)) {}
  ~ScopeExit() { fn_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F fn_;
};

}  // namespace orna::widgets
