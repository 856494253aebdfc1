// How a run on the worker reaches the GUI thread, for a single run and for
// every run of a folder batch alike. The run talks to a host that notes what
// it asks of the window (the indicators, the text box, the topic line) in a
// view, and writes its protocol lines to a relay that stamps and keeps them;
// the lines written so far and the view go over to the GUI thread in blocks,
// a few times a second, instead of a waited-for call per line and per
// indicator. A run's dialog still holds the run until the user closes it,
// with every line before it in the protocol and the window as the run left
// it before it shows, so the dialogs and lines come in the order the run
// makes them.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/run/analysis.h"
#include "engine/run/run_host.h"
#include "engine/run/run_trace.h"
#include "protocol/protocol.h"
#include "widgets/worker_job.h"

namespace orna::ui {

// What the main window shows of a run at one moment: its text box, topic
// line and the line under the text, the file's place in a batch, and the
// indicators as the run left them.
struct RunView {
  int number = 0;  // the file of a batch being analysed, from 1; 0 before the first and in a single run
  int count = 0;
  std::string text;           // the text box, Windows-1251 with CR LF
  bool textCut = false;       // only the beginning of the text (shown while a batch runs)
  bool textCleared = false;   // the run emptied the text box
  bool topicCleared = false;  // the run emptied the topic line
  std::string topic;          // the topic line, Windows-1251, lower case
  QString file;               // the file the text came from; empty while the text is the one from before the batch
  QString source;             // what the file turned out to be, as the line under the text names it
  std::string status;         // the status label, Windows-1251
  int progress = 0;           // the progress bar of a run, 0 to 101
  bool startEnabled = true, protocolEnabled = true;  // what the runs asked of the two buttons
  // The last run of a batch that passed its input checks, the text it read
  // (Windows-1251, CR LF) and its file, for the windows that show and
  // explain the last run.
  std::optional<RunOutcome> summary;
  std::shared_ptr<const RunTrace> summaryTrace;  // what that run kept for its explanation
  std::string summaryText;
  QString summaryFile;
};

// What a run needs of the GUI thread, where every call is made.
class RunScreen {
 public:
  virtual ~RunScreen() = default;
  // The run as it stands.
  virtual void showView(const RunView& view) = 0;
  // Around each dialog: the two buttons as the run left them while it
  // shows, and what they were before it once it has closed.
  virtual void dialogOpens(bool startEnabled, bool protocolEnabled) = 0;
  virtual void dialogClosed() = 0;
  // A run's modal dialogs.
  virtual void showDialog(const std::string& caption, const std::string& text) = 0;
  virtual void showUnclassifiedDialog() = 0;
  // The platform's boxes for a file that was not loaded or lost letters.
  virtual void showErrorBox(const QString& text) = 0;
  virtual void showWarningBox(const QString& text) = 0;
};

class RunHandover {
 public:
  // How often the window hears of the run.
  static constexpr std::chrono::milliseconds kShowInterval{200};
  // How much of a text the text box is sent while a batch runs; the last
  // file is shown whole when it ends.
  static constexpr size_t kShownTextBytes = 64 * 1024;

  struct Options {
    // A batch's texts change under the window; a single run's text is the
    // one the text box already holds, and is never sent back.
    bool sendsText = false;
    // A batch asks nothing between its files: its dialogs name the file.
    bool namesFileInDialogs = false;
  };

  // start: the window as it is before the run.
  RunHandover(widgets::WorkerJob& job, Protocol& protocol, RunScreen& screen, RunView start, Options options);
  ~RunHandover();
  RunHandover(const RunHandover&) = delete;
  RunHandover& operator=(const RunHandover&) = delete;

  // Worker thread, inside the job. The view the host writes to, the host and
  // the protocol a run is given.
  RunView& View() { return view_; }
  RunHost& Host();
  Protocol& Relay() { return relay_; }
  // After each run: its lines are on their way to the program's protocol.
  void RunEnded() { relay_.Clear(); }
  // The text the last run emptied the box of.
  std::string TakeClearedText() { return std::move(clearedText_); }
  void ForgetClearedText() { clearedText_.clear(); }
  // Passes the lines written so far and the view on to the window: always
  // when forced, otherwise when kShowInterval has passed. Ends the job when
  // it was cancelled.
  void Publish(bool force);
  // Shows a dialog on the GUI thread once everything before it is there,
  // and waits until it has closed.
  void Dialog(const std::function<void()>& show);
  RunScreen& Screen() { return screen_; }

  // GUI thread: hands the lines and the view waiting for the window over.
  void Deliver();

  // GUI thread, after the job: the view as the run left it.
  const RunView& LastView() const { return view_; }

 private:
  class ViewHost;

  widgets::WorkerJob& job_;
  Protocol& protocol_;
  RunScreen& screen_;
  const Options options_;
  std::unique_ptr<ViewHost> host_;

  // The runs stamp their lines here, each when it is written, with the
  // program's clock and settings; the window appends them as they are.
  Protocol relay_;

  // Worker thread only, while the job runs.
  RunView view_;
  std::vector<Protocol::Line> pending_;
  std::string clearedText_;
  std::chrono::steady_clock::time_point lastPublished_{};

  // Handed from the worker to the window.
  std::mutex mutex_;
  std::vector<Protocol::Line> lines_;  // guarded by mutex_
  std::optional<RunView> shown_;       // guarded by mutex_
  bool delivery_ = false;              // guarded by mutex_: a Deliver is on its way
};

}  // namespace orna::ui
