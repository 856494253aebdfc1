/*
 * Runs one job at a time on its own thread while a nested event loop keeps the calling thread
 * responsive. Work for that thread travels as queued events on a shared context object, each
 * stamped with the generation of the job that sent it. A waiting call sleeps on a condition
 * variable until its function has run or the job is cancelled. The end of the job is itself a
 * queued event, so it arrives behind the job's earlier posts.
 */
#include "widgets/worker_job.h"

#include <QEventLoop>
#include <QMetaObject>
#include <cassert>

namespace orna::widgets {

namespace {

struct PendingCall {
  std::function<void()> fn;
  bool done = false;  // guarded by the job's mutex
  std::exception_ptr error;
};

}  // namespace

WorkerJob::WorkerJob() : context_(std::make_unique<QObject>()) {}

WorkerJob::~WorkerJob() {
  if (thread_.joinable()) {
    Cancel();
    thread_.join();
  }
}

void WorkerJob::Cancel() {
  {
    // Setting the flag under the mutex keeps a waiter from missing the wake between testing its
    // condition and going to sleep.
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  wake_.notify_all();
}

bool WorkerJob::Run(std::function<void()> job) {
  assert(!running_ && "a job is running already");
  std::uint64_t generation;
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = false;
    generation = ++generation_;
  }
  running_ = true;
  finished_ = false;
  error_ = nullptr;

  QEventLoop loop;
  loop_ = &loop;
  QObject* context = context_.get();
  thread_ = std::thread([this, context, generation, job = std::move(job)] {
    try {
      job();
    } catch (const JobCancelled&) {
    } catch (...) {
      error_ = std::current_exception();
    }
    QMetaObject::invokeMethod(
        context,
        [this, generation] {
          {
            const std::lock_guard lock(mutex_);
            // An end notice left queued by an abandoned job must not quit the loop of the next
            // one.
            if (generation != generation_) return;
          }
          finished_ = true;
          if (loop_ != nullptr) loop_->quit();
        },
        Qt::QueuedConnection);
  });

  // Returns at once, or early, when the application is quitting; the job is
  // then cancelled and its thread waited for, so nothing it uses goes first.
  loop.exec();
  loop_ = nullptr;
  // A worker waiting in CallAndWait must be released before the join, since this thread no longer
  // serves its call.
  if (!finished_) Cancel();
  thread_.join();
  running_ = false;

  bool cancelled;
  {
    const std::lock_guard lock(mutex_);
    cancelled = cancelled_;
  }
  // An exception from the job takes precedence over the cancelled result.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  return !cancelled;
}

void WorkerJob::Post(std::function<void()> fn) {
  std::uint64_t generation;
  {
    const std::lock_guard lock(mutex_);
    if (cancelled_) return;
    generation = generation_;
  }
  QMetaObject::invokeMethod(
      context_.get(),
      [this, fn = std::move(fn), generation] {
        {
          const std::lock_guard lock(mutex_);
          // Run clears cancelled_, so the flag alone can't stop stale posts: one stamped 1 is
          // dropped once generation_ is 2.
          if (cancelled_ || generation != generation_) return;
        }
        // The mutex is released by now, so fn may call Cancel without deadlocking.
        fn();
      },
      Qt::QueuedConnection);
}

bool WorkerJob::Cancelled() const {
  const std::lock_guard lock(mutex_);
  return cancelled_;
}

void WorkerJob::CallAndWait(std::function<void()> fn) {
  auto call = std::make_shared<PendingCall>();
  call->fn = std::move(fn);
  std::uint64_t generation;
  {
    const std::lock_guard lock(mutex_);
    if (cancelled_) throw JobCancelled{};
    generation = generation_;
  }
  QMetaObject::invokeMethod(
      context_.get(),
      [this, call, generation] {
        {
          // Nobody waits for a call of a cancelled or earlier job.
          const std::lock_guard lock(mutex_);
          if (cancelled_ || generation != generation_) return;
        }
        try {
          call->fn();
        } catch (...) {
          call->error = std::current_exception();
        }
        {
          const std::lock_guard lock(mutex_);
          call->done = true;
        }
        wake_.notify_all();
      },
      Qt::QueuedConnection);

  std::unique_lock lock(mutex_);
  wake_.wait(lock, [&] { return call->done || cancelled_; });
  // A call that completed returns normally even if the job was cancelled meanwhile.
  if (!call->done) throw JobCancelled{};
  lock.unlock();
  if (call->error) std::rethrow_exception(call->error);
}

}  // namespace orna::widgets
