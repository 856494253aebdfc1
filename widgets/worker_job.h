// Long work off the GUI thread. A job runs on a thread of its own while the
// GUI thread keeps serving its event loop, so the windows repaint and the
// progress moves. The job reaches widgets only through CallOnGui, which runs
// a function on the GUI thread and waits until it has returned: the job's
// calls reach the windows in the order it makes them, each finished before
// the next begins, and a modal dialog opened by one of them holds the job
// until the user closes it, just as when everything ran on one thread.
#pragma once

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

class QEventLoop;

namespace orna::widgets {

// Thrown inside a cancelled job by its next CallOnGui; Run catches it.
struct JobCancelled {};

class WorkerJob {
 public:
  WorkerJob();
  ~WorkerJob();  // cancels a job that still runs and waits for its thread
  WorkerJob(const WorkerJob&) = delete;
  WorkerJob& operator=(const WorkerJob&) = delete;

  // GUI thread. Runs the job on a worker thread and serves the event loop
  // until the job has finished. Returns false when the job was cancelled,
  // also when the application quit under it: then the job is cancelled here
  // and its thread waited for. An exception the job let out is rethrown.
  // One job at a time: the caller keeps Run from being entered again.
  bool Run(std::function<void()> job);
  bool Running() const { return running_; }

  // GUI thread. The job's next call to the GUI throws JobCancelled, and a
  // call it is waiting on is abandoned; the job ends at that point.
  void Cancel();

  // Worker thread. Runs fn on the GUI thread and returns its result. The
  // function must own what it uses (capture by value): once the job is
  // cancelled it may still run after the job has gone.
  template <typename F>
  auto CallOnGui(F fn) -> decltype(fn());

  // Worker thread. Runs fn on the GUI thread later, without waiting for it;
  // the posts of one job run in the order they were made, before the job's
  // end is seen, and never once the job is cancelled. fn must own what it
  // uses, as for CallOnGui.
  void Post(std::function<void()> fn);

  // Any thread. Whether the running job has been cancelled; a job that makes
  // no calls to the GUI for a long time asks this between its steps.
  bool Cancelled() const;

 private:
  void CallAndWait(std::function<void()> fn);

  std::unique_ptr<QObject> context_;  // receiver of what is posted to the GUI thread
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool cancelled_ = false;        // guarded by mutex_
  std::uint64_t generation_ = 0;  // guarded by mutex_; tells a job's posts from an earlier one's
  bool running_ = false;          // GUI thread only
  bool finished_ = false;         // GUI thread only
  QEventLoop* loop_ = nullptr;
  std::exception_ptr error_;  // written by the worker before it finishes, read after the join
};

template <typename F>
auto WorkerJob::CallOnGui(F fn) -> decltype(fn()) {
  using Result = decltype(fn());
  if constexpr (std::is_void_v<Result>) {
    CallAndWait(std::move(fn));
  } else {
    auto result = std::make_shared<std::optional<Result>>();
    CallAndWait([fn = std::move(fn), result]() mutable { result->emplace(fn()); });
    return std::move(**result);
  }
}

}  // namespace orna::widgets
