// The desktop's runs without a widget: the run state and the protocol the
// program made at start-up, the worker the runs and loads go to, what the
// window is doing (the phase), what the runs asked of the two buttons, the
// explained last run and the last batch. The main window binds its widgets to
// it: it hands the session what the run reads and shows what the session
// hands back, through DesktopScreen. Single runs and batches reach the GUI
// thread the same way, in blocks (RunHandover).
//
// The run goes through the engine's RunHost, not through the analysis
// service: the window's run shows its dialogs modally as they come, before
// the protocol line of their step, drives the buttons, the status and the
// bar as it goes, and shares its run state with the search tool, none of
// which the service's recorded run does.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/run/analysis.h"
#include "engine/run/run_state.h"
#include "protocol/protocol.h"
#include "report/batch_table.h"
#include "report/prose_check.h"
#include "ui/explained_run.h"
#include "ui/run_handover.h"
#include "ui/window_batch.h"
#include "widgets/worker_job.h"

namespace orna::ui {

// What the session needs of the window that shows it, on the GUI thread.
class DesktopScreen {
 public:
  virtual ~DesktopScreen() = default;
  // What a run reads and what the window shows before it.
  virtual QString documentText() const = 0;
  virtual std::string topicLine() const = 0;   // Windows-1251, lower case
  virtual std::string statusText() const = 0;  // Windows-1251
  virtual int progressValue() const = 0;
  // The phase or what the runs asked of the buttons changed.
  virtual void sessionStateChanged() = 0;
  // A single run as it stands: its indicators, and the text box and the
  // topic line once it has emptied them.
  virtual void showRun(const RunView& view) = 0;
  // The file of the batch being analysed, and the window as the batch left it.
  virtual void showBatchFile(const RunView& view) = 0;
  virtual void showBatchEnd(const RunView& view) = 0;
  // The rows of a batch that ended.
  virtual void showBatchResults(const QString& folder, std::vector<report::BatchRow> rows, int listed) = 0;
  // A run's modal dialogs, and the platform's boxes.
  virtual void showMessageDialog(const std::string& caption, const std::string& text) = 0;
  virtual void showUnclassifiedDialog() = 0;
  virtual void showErrorBox(const QString& text) = 0;
  virtual void showWarningBox(const QString& text) = 0;
};

class DesktopSession final : private RunScreen {
 public:
  // What the window is doing; every control that may be used follows from it.
  enum class Phase { Idle, Loading, Running, Batch, Explaining };

  // state and protocol: the program's, which live from start-up to exit.
  DesktopSession(RunState& state, Protocol& protocol);
  ~DesktopSession() override;
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Set once, before the first run.
  void SetScreen(DesktopScreen& screen) { screen_ = &screen; }

  RunState& State() { return state_; }
  Protocol& GetProtocol() { return protocol_; }
  const std::string& StartDir() const { return state_.StartDir; }
  // The process's working directory when the window is made.
  void RememberStartDirectory();

  Phase CurrentPhase() const { return phase_; }
  bool JobRunning() const { return job_.Running(); }
  bool Closing() const { return closing_; }
  // What the run asked of "Запустить анализ" and "Просмотреть протокол".
  bool StartButtonWanted() const { return startButtonWanted_; }
  bool ProtocolButtonWanted() const { return protocolButtonWanted_; }

  // Runs a job on the worker in the given phase and returns to the phase
  // before it, also when the job throws. False when it was cancelled.
  bool RunJob(Phase phase, std::function<void()> job);

  // One run of the text and topic line the window holds; quiet: without the
  // result dialogs. What the summary calls the text goes with the
  // explained run.
  RunOutcome Analyse(bool quiet, const QString& textName);
  // The letters of the text the last single run read.
  const report::LetterCounts& LastLetters() const { return lastLetters_; }

  // The folder batch run on the worker (see WindowBatch).
  void RunBatch(const QString& folder, std::vector<BatchEntry> entries);
  // "Отмена" during a batch: it stops after the file being analysed. False
  // when there is nothing to stop.
  bool CancelBatch();
  bool BatchStopRequested() const { return batch_ != nullptr && batch_->StopRequested(); }
  bool InBatch() const { return batch_ != nullptr; }

  // The results of the last batch that ended, kept for "Результаты пакетной
  // обработки...": the rows' figures only, a few MB for a corpus of 20 000
  // texts.
  struct LastBatch {
    QString folder;
    std::vector<report::BatchRow> rows;
    int listed = 0;
  };
  const LastBatch* LastBatchResults() const { return lastBatch_.get(); }

  // The last run that got past its input checks, for the windows that
  // explain it; its explanation is made on the worker.
  ExplainedRun& Explained() { return explained_; }

  // The main window closes: a job under way stops at its next call to the
  // windows, and nothing more of it reaches them.
  void Close();

  const AnalysisOptions& Options() const { return options_; }

 private:
  void SetPhase(Phase phase);
  void SetExplainedRun(const QString& documentText, const RunOutcome& outcome, std::shared_ptr<const RunTrace> trace,
                       const QString& textName);
  RunView WindowView() const;

  // RunScreen: what the hand-over brings, on the GUI thread.
  void showView(const RunView& view) override;
  void dialogOpens(bool startEnabled, bool protocolEnabled) override;
  void dialogClosed() override;
  void showDialog(const std::string& caption, const std::string& text) override;
  void showUnclassifiedDialog() override;
  void showErrorBox(const QString& text) override;
  void showWarningBox(const QString& text) override;

  RunState& state_;
  Protocol& protocol_;
  AnalysisOptions options_;
  DesktopScreen* screen_ = nullptr;
  // Analyses and file loads run here while the event loop serves the windows.
  widgets::WorkerJob job_;
  Phase phase_ = Phase::Idle;
  bool startButtonWanted_ = true;
  bool protocolButtonWanted_ = true;
  bool closing_ = false;  // closed during a job: the program is ending
  report::LetterCounts lastLetters_;
  ExplainedRun explained_;
  WindowBatch* batch_ = nullptr;  // the batch under way
  std::unique_ptr<LastBatch> lastBatch_;
};

}  // namespace orna::ui
