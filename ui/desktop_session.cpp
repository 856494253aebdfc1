#include "ui/desktop_session.h"

#include <QDir>
#include <new>
#include <utility>

#include "engine/run/run_trace.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "ui/threaded_run.h"
#include "widgets/cp1251_text.h"
#include "widgets/scope_exit.h"

namespace orna::ui {

DesktopSession::DesktopSession(RunState& state, Protocol& protocol) : state_(state), protocol_(protocol) {
  // The explanation of the last run is made on the worker when a window
  // first asks for it, as the run was; while a job runs it is made here.
  explained_.SetMaker([this](const std::function<void()>& make) {
    return !job_.Running() && !closing_ && RunJob(Phase::Explaining, make);
  });
}

DesktopSession::~DesktopSession() = default;

void DesktopSession::RememberStartDirectory() { state_.StartDir = fs::CurrentDirectory(); }

bool DesktopSession::RunJob(Phase phase, std::function<void()> job) {
  const Phase before = phase_;
  SetPhase(phase);
  const widgets::ScopeExit restore([this, before, phase] {
    // A run that ended early, by a throw or by closing, never gave its
    // buttons back; the next run must find them usable.
    if (phase == Phase::Running || phase == Phase::Batch) startButtonWanted_ = protocolButtonWanted_ = true;
    SetPhase(before);
  });
  return job_.Run(std::move(job));
}

void DesktopSession::SetPhase(Phase phase) {
  phase_ = phase;
  if (screen_ != nullptr) screen_->sessionStateChanged();
}

// The window as it is before a run, without its text, which the run takes
// over to the worker itself.
RunView DesktopSession::WindowView() const {
  RunView view;
  view.topic = screen_->topicLine();
  view.status = screen_->statusText();
  view.progress = screen_->progressValue();
  view.startEnabled = startButtonWanted_;
  view.protocolEnabled = protocolButtonWanted_;
  return view;
}

RunOutcome DesktopSession::Analyse(bool quiet, const QString& textName) {
  RunOutcome outcome;
  if (job_.Running() || closing_) return outcome;
  // The run finds its lists from StartDir without changing directory; the
  // session still makes StartDir current at the start of every run, because
  // the help, the protocol's save dialog and the search tool look in the
  // working directory, which browsing in the folder window moves.
  fs::SetCurrentDirectory(state_.StartDir);  // a failure is ignored
  // The buffers go back also when the run throws.
  const widgets::ScopeExit release([this] { state_.ReleaseBuffers(); });
  // The text the run reads, kept for the windows that explain it: the run
  // empties the text box. The text box is read-only while the run works.
  const QString documentText = screen_->documentText();
  lastLetters_ = {};
  // Every run keeps its trace: the explanation may be asked for at any time
  // after it, and is made from the run alone.
  auto trace = std::make_shared<RunTrace>();
  RunHandover handover(job_, protocol_, *this, WindowView(), {});
  bool outOfMemory = false;
  const bool done = RunJob(Phase::Running, [this, quiet, &outcome, &documentText, &trace, &handover, &outOfMemory] {
    // Memory that runs out ends this run alone; the run clears the text box
    // only as it ends, so the text stays where it was.
    try {
      WorkerStepBegins(std::string());
      // A text of many megabytes is turned into the code page here, off the
      // window's thread.
      handover.View().text = widgets::DocumentTextToCp1251(documentText);
      AnalysisOptions traced = options_;
      traced.trace = trace.get();
      outcome = Analysis(state_, handover.Host(), handover.Relay(), traced, quiet);
      // SourceText is the text the run read, normalised.
      lastLetters_ = report::CountLetters(state_.SourceText);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
      state_.ReleaseBuffers();
      RunView& view = handover.View();
      view.text = std::string();
      view.textCleared = view.topicCleared = false;
      handover.Relay().AddProtocolLine(cp1251::W("  Анализ прерван: ") + cp1251::FromUtf8(kOutOfMemoryReason));
      handover.Relay().AddClosingLine();
    }
    handover.RunEnded();
    handover.Publish(true);
  });
  // Closed during the run: nothing more of it reaches the windows.
  if (done && !closing_) handover.Deliver();
  if (outOfMemory) {
    outcome = {};
    lastLetters_ = {};
    screen_->showErrorBox(QStringLiteral("Анализ прерван: %1 для этого текста. Текст остался в окне.")
                              .arg(QString::fromUtf8(kOutOfMemoryReason)));
    return outcome;
  }
  SetExplainedRun(documentText, outcome, std::move(trace), textName);
  return outcome;
}

void DesktopSession::SetExplainedRun(const QString& documentText, const RunOutcome& outcome,
                                     std::shared_ptr<const RunTrace> trace, const QString& textName) {
  if (!outcome.passedChecks) return;  // as the summary: nothing was analysed
  explained_.SetRun(documentText, outcome, std::move(trace), textName);
}

// The folder batch run on the worker: every file loaded with its topic line
// and analysed quietly, in the order of the list. The window shows the file
// being analysed a few times a second and, at the end, the last one as its
// run left the window; the protocol gets every line of every run, in order,
// in blocks.
void DesktopSession::RunBatch(const QString& folder, std::vector<BatchEntry> entries) {
  if (job_.Running() || closing_) return;
  // Each run of the batch made StartDir current; the batch does it once,
  // and puts the folder browsed to back when no run started.
  const std::string browsed = fs::CurrentDirectory();
  fs::SetCurrentDirectory(state_.StartDir);
  // The window hands the freed memory back to the system after it.
  const widgets::ScopeExit release([this] { state_.ReleaseBuffers(); });
  RunView start = WindowView();
  start.text = widgets::DocumentTextToCp1251(screen_->documentText());
  WindowBatch batch(job_, state_, protocol_, options_, *this, std::move(start));
  batch_ = &batch;
  const widgets::ScopeExit forget([this] { batch_ = nullptr; });
  const int listed = static_cast<int>(entries.size());
  const bool done = RunJob(Phase::Batch, [&batch, &entries] { batch.Run(entries); });
  // Closed during the batch: nothing more of it reaches the windows.
  if (!done || closing_) return;
  batch.Deliver();
  const RunView& last = batch.LastView();
  startButtonWanted_ = last.startEnabled;
  protocolButtonWanted_ = last.protocolEnabled;
  screen_->showBatchEnd(last);
  if (last.summary)
    SetExplainedRun(widgets::FromCp1251(last.summaryText), *last.summary, last.summaryTrace,
                    QDir::toNativeSeparators(last.summaryFile));
  std::vector<report::BatchRow> rows = batch.TakeRows();
  if (rows.empty()) {
    fs::SetCurrentDirectory(browsed);
    return;
  }
  lastBatch_ = std::make_unique<LastBatch>(LastBatch{folder, rows, listed});
  screen_->sessionStateChanged();
  screen_->showBatchResults(folder, std::move(rows), listed);
}

bool DesktopSession::CancelBatch() {
  if (batch_ == nullptr || batch_->StopRequested()) return false;
  batch_->RequestStop();
  return true;
}

void DesktopSession::Close() {
  if (!job_.Running()) return;
  closing_ = true;
  job_.Cancel();
}

// --- What the hand-over brings ----------------------------------------------

void DesktopSession::showView(const RunView& view) {
  if (phase_ == Phase::Batch) {
    screen_->showBatchFile(view);
    return;
  }
  startButtonWanted_ = view.startEnabled;
  protocolButtonWanted_ = view.protocolEnabled;
  screen_->showRun(view);
  screen_->sessionStateChanged();
}

void DesktopSession::dialogOpens(bool startEnabled, bool protocolEnabled) {
  startButtonWanted_ = startEnabled;
  protocolButtonWanted_ = protocolEnabled;
  screen_->sessionStateChanged();
}

void DesktopSession::dialogClosed() {
  // Between the runs of a batch the protocol may be looked at; a single run
  // goes on with the buttons as it left them.
  if (phase_ != Phase::Batch) return;
  startButtonWanted_ = protocolButtonWanted_ = true;
  screen_->sessionStateChanged();
}

void DesktopSession::showDialog(const std::string& caption, const std::string& text) {
  screen_->showMessageDialog(caption, text);
}

void DesktopSession::showUnclassifiedDialog() { screen_->showUnclassifiedDialog(); }

void DesktopSession::showErrorBox(const QString& text) { screen_->showErrorBox(text); }

void DesktopSession::showWarningBox(const QString& text) { screen_->showWarningBox(text); }

}  // namespace orna::ui
