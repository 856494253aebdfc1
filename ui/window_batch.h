// The folder batch run as the main window hosts it. The files are loaded and
// analysed on the worker one after another, as orna-cli --batch does, while
// the window keeps its event loop: what the window shows of the batch (the
// file being analysed, its topic line, "файл N из M") and the protocol lines
// the runs wrote reach it in blocks, a few times a second, instead of a
// waited-for call per line and per indicator. A run's dialog still holds the
// batch until the user closes it, with every line before it in the protocol
// and the text it speaks of in the text box.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "engine/run_host.h"
#include "engine/run_state.h"
#include "engine/run_trace.h"
#include "protocol/protocol.h"
#include "report/batch_table.h"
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

// What the main window shows of a batch at one moment: its text box, topic
// line and the line under the text, the file's place in the list, and the
// indicators as the runs left them.
struct BatchView {
  int number = 0;  // the file being analysed, from 1; 0 before the first
  int count = 0;
  std::string text;       // the text box, Windows-1251 with CR LF
  bool textCut = false;   // only the beginning of the text (shown while the batch runs)
  std::string topic;      // the topic line, Windows-1251, lower case
  QString file;           // the file the text came from; empty while the text is the one from before the batch
  QString source;         // what the file turned out to be, as the line under the text names it
  std::string status;     // the status label, Windows-1251
  int progress = 0;       // the progress bar of a run, 0 to 101
  bool startEnabled = true, protocolEnabled = true;  // what the runs asked of the two buttons
  // The last run that passed its input checks, the text it read (Windows-1251,
  // CR LF) and its file, for the windows that show and explain the last run.
  std::optional<RunOutcome> summary;
  std::shared_ptr<const RunTrace> summaryTrace;  // what that run kept for its explanation
  std::string summaryText;
  QString summaryFile;
};

// What the batch needs of the window, on the GUI thread.
class BatchScreen {
 public:
  virtual ~BatchScreen() = default;
  // While the batch runs: the file being analysed.
  virtual void showBatchFile(const BatchView& view) = 0;
  // Around each dialog of the batch: the two buttons as the run left them
  // while it shows, and the batch's own again when it has closed.
  virtual void batchDialogOpens(bool startEnabled, bool protocolEnabled) = 0;
  virtual void batchDialogClosed() = 0;
  // A run's modal dialogs.
  virtual void showBatchDialog(const std::string& caption, const std::string& text) = 0;
  virtual void showBatchUnclassifiedDialog() = 0;
  // The platform's boxes for a file that was not loaded or lost letters.
  virtual void showBatchErrorBox(const QString& text) = 0;
  virtual void showBatchWarningBox(const QString& text) = 0;
};

class WindowBatch {
 public:
  // How often the window hears of the batch.
  static constexpr std::chrono::milliseconds kShowInterval{200};
  // How much of a text the text box shows while the batch runs; the last
  // file is shown whole when it ends.
  static constexpr size_t kShownTextBytes = 64 * 1024;

  // start: the window as it is before the batch.
  WindowBatch(widgets::WorkerJob& job, RunState& state, Protocol& protocol, const AnalysisOptions& options,
              BatchScreen& screen, BatchView start);

  // Worker thread, inside the job: analyses the entries in order until one
  // cannot be loaded, a word list cannot be read, or a stop was asked for.
  void Run(const std::vector<BatchEntry>& entries);

  // Any thread: stop after the file being analysed ("Отмена").
  void RequestStop() { stopRequested_ = true; }
  bool StopRequested() const { return stopRequested_; }

  // GUI thread: hands the lines and the view waiting for the window over.
  void Deliver();

  // GUI thread, after the job: the window as the last file left it, and the
  // rows of every file analysed, in order.
  const BatchView& LastView() const { return view_; }
  std::vector<report::BatchRow> TakeRows() { return std::move(rows_); }

 private:
  class Host;

  // Worker thread. Passes the lines written so far and the view on to the
  // window: always when forced, otherwise when kShowInterval has passed.
  void Publish(bool force);
  void Dialog(const std::function<void()>& show);
  bool RunFile(const BatchEntry& entry, Protocol& relay, RunHost& host);
  bool stopAtThisFile_ = false;  // worker only: the batch ends at a file it could not load

  widgets::WorkerJob& job_;
  RunState& state_;
  Protocol& protocol_;
  const AnalysisOptions& options_;
  BatchScreen& screen_;
  std::atomic<bool> stopRequested_{false};

  // Worker thread only, while the job runs.
  BatchView view_;
  std::vector<Protocol::Line> pending_;
  std::vector<report::BatchRow> rows_;
  std::string clearedText_;  // the text the run of this file emptied the box of
  std::chrono::steady_clock::time_point lastPublished_{};

  // Handed from the worker to the window.
  std::mutex mutex_;
  std::vector<Protocol::Line> lines_;  // guarded by mutex_
  std::optional<BatchView> shown_;     // guarded by mutex_
  bool delivery_ = false;              // guarded by mutex_: a Deliver is on its way
};

}  // namespace orna::ui
