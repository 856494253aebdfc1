// A job on a worker thread: its calls reach the GUI thread in order, the
// event loop keeps running meanwhile, and a cancelled job ends cleanly.

#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "widgets/worker_job.h"

using orna::widgets::WorkerJob;

namespace {

// Waits on the worker for a flag the GUI thread sets; the timeout only keeps
// a broken test from hanging.
bool WaitFor(const std::atomic<bool>& flag) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!flag.load()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace

class WorkerJobTest : public QObject {
  Q_OBJECT

 private slots:
  void callsRunOnTheGuiThreadInOrder() {
    WorkerJob job;
    std::vector<int> seen;
    bool allOnGui = true;
    QThread* gui = QThread::currentThread();
    QThread* worker = nullptr;
    int sum = 0;
    QVERIFY(job.Run([&] {
      worker = QThread::currentThread();
      for (int i = 0; i < 50; ++i) {
        job.CallOnGui([&seen, &allOnGui, gui, i] {
          allOnGui = allOnGui && QThread::currentThread() == gui;
          seen.push_back(i);
        });
        sum += job.CallOnGui([i] { return i; });
      }
    }));
    QVERIFY(worker != gui);
    QVERIFY(allOnGui);
    QCOMPARE(seen.size(), size_t(50));
    for (int i = 0; i < 50; ++i) QCOMPARE(seen[i], i);
    QCOMPARE(sum, 49 * 50 / 2);
    QVERIFY(!job.Running());
  }

  // While the job works without calling the GUI, timers fire and events are
  // served: the job goes on only once a timer has fired.
  void theEventLoopKeepsRunning() {
    WorkerJob job;
    std::atomic<bool> timerFired{false};
    bool runningWhenFired = false;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [&] {
      runningWhenFired = job.Running();
      timerFired = true;
    });
    timer.start(10);
    bool sawIt = false;
    QVERIFY(job.Run([&] { sawIt = WaitFor(timerFired); }));
    QVERIFY(sawIt);
    QVERIFY(runningWhenFired);
  }

  // Cancelled while it works: its next call to the GUI ends it, and that
  // call never runs.
  void cancelWhileTheJobWorks() {
    WorkerJob job;
    std::atomic<bool> cancelled{false};
    bool lateCallRan = false;
    bool reachedTheEnd = false;
    QTimer::singleShot(0, this, [&] {
      job.Cancel();
      cancelled = true;
    });
    QVERIFY(!job.Run([&] {
      WaitFor(cancelled);
      job.CallOnGui([&] { lateCallRan = true; });
      reachedTheEnd = true;
    }));
    QVERIFY(!lateCallRan);
    QVERIFY(!reachedTheEnd);
    QCoreApplication::processEvents();  // nothing of the old job is left to run
    QVERIFY(!lateCallRan);

    // The same object takes the next job.
    int value = 0;
    QVERIFY(job.Run([&] { value = job.CallOnGui([] { return 7; }); }));
    QCOMPARE(value, 7);
  }

  // Cancelled from inside a call the job waits on, as when the window is
  // closed from a dialog the run shows: the call finishes, the job ends.
  void cancelFromACallTheJobWaitsOn() {
    WorkerJob job;
    int calls = 0;
    QVERIFY(!job.Run([&] {
      job.CallOnGui([&] {
        ++calls;
        job.Cancel();
      });
      job.CallOnGui([&] { ++calls; });
    }));
    QCOMPARE(calls, 1);
  }

  void anExceptionOfTheJobReachesTheCaller() {
    WorkerJob job;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, job.Run([] { throw std::runtime_error("out of memory"); }));
    QVERIFY(!job.Running());
    QVERIFY(job.Run([] {}));
  }
};

QTEST_GUILESS_MAIN(WorkerJobTest)
#include "tst_worker_job.moc"
