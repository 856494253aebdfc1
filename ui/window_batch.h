// The folder batch run as the desktop session hosts it. The files are loaded
// and analysed on the worker one after another, as orna-cli --batch does,
// while the window keeps its event loop: what the window shows of the batch
// (the file being analysed, its topic line, "файл N из M") and the protocol
// lines the runs wrote reach it in blocks through the run hand-over, as a
// single run's do. A run's dialog still holds the batch until the user closes
// it, with every line before it in the protocol and the text it speaks of in
// the text box.
#pragma once

#include <QString>
#include <atomic>
#include <string>
#include <vector>

#include "engine/run/analysis.h"
#include "engine/run/run_state.h"
#include "protocol/protocol.h"
#include "report/batch_table.h"
#include "ui/run_handover.h"
#include "widgets/worker_job.h"

namespace orna::ui {

// One file of the batch as the folder-choice window lists it.
struct BatchEntry {
  QString path;       // the folder, "/" and the name as listed
  std::string name;   // the name as listed, Windows-1251 (the table's file column)
  std::string topic;  // the name cleaned into a topic line, before the topic line lower-cases it
  // A batch with documents goes on past a file it cannot read: a protocol
  // line and a row of the table say why, and no box stops the batch.
  bool goesOnIfUnread = false;
};

class WindowBatch {
 public:
  // start: the window as it is before the batch.
  WindowBatch(widgets::WorkerJob& job, RunState& state, Protocol& protocol, const AnalysisOptions& options,
              RunScreen& screen, RunView start);

  // Worker thread, inside the job: analyses the entries in order until one
  // cannot be loaded, a word list cannot be read, or a stop was asked for.
  void Run(const std::vector<BatchEntry>& entries);

  // Any thread: stop after the file being analysed ("Отмена").
  void RequestStop() { stopRequested_ = true; }
  bool StopRequested() const { return stopRequested_; }

  // GUI thread: hands the lines and the view waiting for the window over.
  void Deliver() { handover_.Deliver(); }

  // GUI thread, after the job: the window as the last file left it, and the
  // rows of every file analysed, in order.
  const RunView& LastView() const { return handover_.LastView(); }
  std::vector<report::BatchRow> TakeRows() { return std::move(rows_); }

 private:
  // One file: loaded, then run. True when the batch ends after it for its
  // lists.
  bool RunFile(const BatchEntry& entry);

  widgets::WorkerJob& job_;
  RunState& state_;
  const AnalysisOptions& options_;
  RunHandover handover_;
  bool stopAtThisFile_ = false;  // worker only: the batch ends at a file it could not load
  std::atomic<bool> stopRequested_{false};

  // Worker thread only, while the job runs.
  std::vector<report::BatchRow> rows_;
};

}  // namespace orna::ui
