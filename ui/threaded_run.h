// What every job on the worker shares: memory that runs out there
// (std::bad_alloc in a load, a run or a file of a batch) ends that one
// alone: the window says so in Russian, keeps its text and goes on; a batch
// goes on with the next file.
#pragma once

#include <functional>
#include <string>

namespace orna::ui {

inline constexpr const char* kOutOfMemoryReason = "недостаточно памяти";

// For the tests: called on the worker as each load, run and file of a batch
// begins, with the file's path (empty for a run of the text box;
// kExplanationStep for the explanation of the last run); a test
// throws std::bad_alloc from it to stand for memory that runs out there.
inline constexpr const char* kExplanationStep = "<explanation>";
void SetWorkerStepHookForTests(std::function<void(const std::string& path)> hook);
void WorkerStepBegins(const std::string& path);

}  // namespace orna::ui
