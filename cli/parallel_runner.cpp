#include "cli/parallel_runner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "cli/cli_host.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/regional_settings.h"
#include "report/batch_table.h"
#include "report/json_report.h"

namespace orna::cli {
namespace {

// A run's record as its JSON object or its row of the CSV table.
void WriteRecord(const report::RunRecord& record, const Options& options, const RegionalSettings& settings) {
  // The line and its end written apart: an explained long text's line is
  // tens of megabytes, not to be copied for one more byte.
  const std::string line = options.csv ? report::BatchCsvLine(record, settings) : report::RenderRecordJson(record);
  std::fwrite(line.data(), 1, line.size(), stdout);
  if (!options.csv) std::fputc('\n', stdout);
}

// The CSV row of a file a batch with documents could not read.
void WriteUnreadRow(const FileResult& result, const RegionalSettings& settings) {
  const std::string line = report::BatchCsvLine(*result.unreadRow, result.unreadName, settings);
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// Whether everything written to standard output so far has reached it. A
// write that failed ends the series: no later output could be trusted to
// follow the lines before it.
bool OutputWritten() {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  const int error = errno;
  const std::string reason = fs::WriteErrorText(error);
  std::fprintf(stderr, "orna-cli: не удалось записать вывод: %s\n", reason.empty() ? "ошибка записи" : reason.c_str());
  return false;
}

// The status of the series so far after a file ended: a file that did not
// fit in memory, or that a batch with documents could not read, is
// remembered, any other failure ends the series.
bool GoesOn(const FileResult& result, int& seriesExit) {
  const int exit = result.exit;
  if (exit == kExitOutOfMemory || result.skipped) {
    if (seriesExit == kExitOk || exit == kExitOutOfMemory) seriesExit = exit;
    return true;
  }
  if (exit != kExitOk) {
    seriesExit = exit;
    return false;
  }
  return true;
}

int RunOnOneThread(const batch::NameList& files, const StandardInputTexts& stdinTexts, FileRunner& runner,
                   const Options& options, const RegionalSettings& settings) {
  int seriesExit = kExitOk;
  for (size_t i = 0; i < files.size(); ++i) {
    FileResult result(/*keepOutput=*/false);
    runner.Run(std::string(files[i]), stdinTexts.For(i), result);
    if (result.record) WriteRecord(*result.record, options, settings);
    if (result.unreadRow) WriteUnreadRow(result, settings);
    if (!OutputWritten()) return kExitWriteFailed;
    if (!GoesOn(result, seriesExit)) break;
  }
  return seriesExit;
}

}  // namespace

int RunFiles(const Options& options, const batch::NameList& files, const AnalysisOptions& analysisOptions) {
  SystemClock clock;
  const RegionalSettings settings = RegionalSettings::FromEnvironment();
  // The runs resolve the lists against the folder orna-cli was started in and
  // never change the working directory, which all threads share.
  const std::string startDir = fs::CurrentDirectory();
  const StandardInputTexts stdinTexts(files);
  if (options.csv) {
    const std::string header = report::BatchCsvHeader();
    std::fwrite(header.data(), 1, header.size(), stdout);
    if (!OutputWritten()) return kExitWriteFailed;
  }

  const size_t count = files.size();
  const int jobs = static_cast<int>(std::min<size_t>(static_cast<size_t>(options.jobs), count));
  if (jobs <= 1) {
    // One run state and one protocol for all files, the output as it comes.
    FileRunner runner(clock, settings, options, analysisOptions, startDir);
    return RunOnOneThread(files, stdinTexts, runner, options, settings);
  }

  // N threads take the files in order; the writer writes each file's output
  // as soon as it and all before it are done, and stops after a file that
  // stops the series, as one thread would. The results wait in a ring of a
  // few slots per thread: a thread that runs ahead of the writer by a whole
  // ring waits for it, so that the files' results are never all held at once.
  const size_t ring = static_cast<size_t>(jobs) * 4;
  std::vector<FileResult> results;
  results.reserve(ring);
  for (size_t i = 0; i < ring; ++i) results.emplace_back(/*keepOutput=*/true);
  std::vector<char> done(ring, 0);
  std::mutex mutex;
  // One pair of conditions per slot, so that each hand-over wakes the one
  // thread waiting for it: with one pair for all, every file written woke
  // every thread that ran a ring ahead (over 100 000 empty files --jobs 8
  // was four times slower than --jobs 1).
  std::vector<std::condition_variable> ready(ring);    // the slot's file is done
  std::vector<std::condition_variable> written(ring);  // the slot is free again, or the writer stopped
  size_t writtenCount = 0;                             // under mutex
  bool writerStopped = false;                          // under mutex
  std::atomic<size_t> nextFile{0};
  std::atomic<size_t> stopAfter{count};
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t) {
    threads.emplace_back([&] {
      FileRunner runner(clock, settings, options, analysisOptions, startDir);
      for (;;) {
        const size_t i = nextFile.fetch_add(1);
        if (i >= count) break;
        {
          std::unique_lock<std::mutex> lock(mutex);
          written[i % ring].wait(lock, [&] { return writerStopped || i < writtenCount + ring; });
          if (writerStopped) break;
        }
        FileResult& result = results[i % ring];
        if (i <= stopAfter.load()) {
          runner.Run(std::string(files[i]), stdinTexts.For(i), result);
          if (result.exit != kExitOk && result.exit != kExitOutOfMemory && !result.skipped) {
            size_t seen = stopAfter.load();
            while (i < seen && !stopAfter.compare_exchange_weak(seen, i)) {
            }
          }
        }
        {
          std::lock_guard<std::mutex> lock(mutex);
          done[i % ring] = 1;
        }
        ready[i % ring].notify_one();
      }
    });
  }
  int exitCode = kExitOk;
  // A run that stops early shows the metrics of the run before it, which one
  // thread's run state gives by itself; the runs of several threads get them
  // here, in the order of the files.
  report::RunFigures lastComputed;
  for (size_t i = 0; i < count; ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      ready[i % ring].wait(lock, [&] { return done[i % ring] != 0; });
    }
    FileResult& result = results[i % ring];
    result.out.Flush();
    if (result.record) {
      report::CarryOverInSequence(*result.record, lastComputed);
      WriteRecord(*result.record, options, settings);
    }
    if (result.unreadRow) WriteUnreadRow(result, settings);
    const bool outputWritten = OutputWritten();
    const bool goesOn = GoesOn(result, exitCode) && outputWritten;
    if (!outputWritten) exitCode = kExitWriteFailed;
    result = FileResult(true);  // free what a written file held
    {
      std::lock_guard<std::mutex> lock(mutex);
      done[i % ring] = 0;
      writtenCount = i + 1;
      if (!goesOn) writerStopped = true;
    }
    if (goesOn) {
      written[i % ring].notify_all();  // file i + ring may take the slot (one thread waits for it at most)
    } else {
      for (std::condition_variable& slot : written) slot.notify_all();
      break;
    }
  }
  stopAfter.store(0);
  for (std::thread& t : threads) t.join();
  return exitCode;
}

}  // namespace orna::cli
