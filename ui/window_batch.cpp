#include "ui/window_batch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <new>
#include <utility>

#include "documents/document_text.h"
#include "platform/cp1251.h"
#include "report/batch_table.h"
#include "report/prose_check.h"
#include "ui/document_source.h"
#include "ui/threaded_run.h"
#include "widgets/cp1251_text.h"

namespace orna::ui {

namespace {

// The topic line lower-cases what is set into it as the line edit does (every
// letter the toolkit knows), and the run reads it in the code page's lower
// case, as MainWindow::TopicLine does.
std::string AsTopicLine(const std::string& topic) {
  return cp1251::Lower(widgets::ToCp1251(widgets::FromCp1251(topic).toLower()));
}

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

// The window's part in each run of the batch, on the worker: the text box and
// the topic line hold the file's text and topic, the indicators are noted for
// the window, and the dialogs are shown by the window while the run waits.
class WindowBatch::Host final : public RunHost {
 public:
  explicit Host(WindowBatch& batch) : batch_(batch) {}

  std::string Text() override { return batch_.view_.text; }
  std::string TopicLine() override { return batch_.view_.topic; }
  void StepProgress() override {
    batch_.view_.progress = std::min(101, batch_.view_.progress + 25);
    // A long text may take a while: the window hears of it during its run too.
    batch_.Publish(false);
  }
  void SetProgressToMaximum() override { batch_.view_.progress = 101; }
  void SetStatus(const std::string& status) override { batch_.view_.status = status; }
  void SetButtonEnabled(Button button, bool enabled) override {
    (button == Button::Start ? batch_.view_.startEnabled : batch_.view_.protocolEnabled) = enabled;
  }
  // The text goes from the box; the windows that explain the last run keep it.
  void ClearText() override {
    batch_.clearedText_ = std::move(batch_.view_.text);
    batch_.view_.text = std::string();
  }
  void ClearTopicLine() override { batch_.view_.topic.clear(); }
  // The run's own text first; the file it speaks of after it, since the
  // batch asks nothing between its files and the dialog would not say which.
  void ShowMessageDialog(const std::string& caption, const std::string& text) override {
    BatchScreen& screen = batch_.screen_;
    const std::string named = text + "\r\n\r\n" + cp1251::W("Файл: ") +
                              widgets::ToCp1251(QFileInfo(batch_.view_.file).fileName());
    batch_.Dialog([&screen, caption, named] { screen.showBatchDialog(caption, named); });
  }
  void ShowUnclassifiedDialog() override {
    BatchScreen& screen = batch_.screen_;
    batch_.Dialog([&screen] { screen.showBatchUnclassifiedDialog(); });
  }

 private:
  WindowBatch& batch_;
};

WindowBatch::WindowBatch(widgets::WorkerJob& job, RunState& state, Protocol& protocol, const AnalysisOptions& options,
                         BatchScreen& screen, BatchView start)
    : job_(job), state_(state), protocol_(protocol), options_(options), screen_(screen), view_(std::move(start)) {}

void WindowBatch::Run(const std::vector<BatchEntry>& entries) {
  view_.count = static_cast<int>(entries.size());
  // The runs stamp their lines here, each when it is written, with the
  // program's clock and settings; the window appends them as they are.
  Protocol relay(protocol_.GetClock(), protocol_.Settings());
  relay.OnAppend([this](const Protocol::Line& line) { pending_.push_back(line); });
  Host host(*this);
  rows_.reserve(entries.size());

  for (size_t i = 0; i < entries.size() && !stopRequested_ && !job_.Cancelled(); ++i) {
    const BatchEntry& entry = entries[i];
    view_.number = static_cast<int>(i) + 1;
    view_.topic = AsTopicLine(entry.topic);
    // Memory that runs out in a file's reading or run skips that file, as
    // orna-cli does: the lines its run wrote stay, a line and a row say why,
    // and the batch goes on with the next file.
    bool listError = false;
    try {
      listError = RunFile(entry, relay, host);
    } catch (const std::bad_alloc&) {
      state_.ReleaseBuffers();
      view_.text = std::string();
      clearedText_ = std::string();
      const std::string name = widgets::FromCp1251(entry.name).toStdString();
      relay.AddProtocolLine(report::UnreadFileLine(name, kOutOfMemoryReason));
      relay.Clear();
      rows_.push_back(report::UnreadBatchRow(entry.name, view_.topic, kOutOfMemoryReason));
      Publish(false);
      continue;
    }
    if (listError || stopAtThisFile_) break;
  }
  Publish(true);
}

// One file of the batch: loaded, then run. True when the batch ends after
// it for its lists.
bool WindowBatch::RunFile(const BatchEntry& entry, Protocol& relay, RunHost& host) {
  WorkerStepBegins(QFile::encodeName(entry.path).toStdString());
  documents::DocumentText loaded = documents::ReadDocumentFile(QFile::encodeName(entry.path).toStdString());
  const QString problem = LoadFailureMessage(ShownPath(entry.path), loaded);
  if (!problem.isEmpty() && entry.goesOnIfUnread) {
    const std::string name = widgets::FromCp1251(entry.name).toStdString();
    const std::string reason = documents::DocumentReadReason(loaded);
    relay.AddProtocolLine(report::UnreadFileLine(name, reason));
    relay.Clear();
    rows_.push_back(report::UnreadBatchRow(entry.name, view_.topic, reason));
    Publish(false);
    return false;
  }
  if (!problem.isEmpty()) {
    // The batch ends at a file it cannot load, after the box that says so.
    Dialog([this, problem] { screen_.showBatchErrorBox(problem); });
    stopAtThisFile_ = true;
    return false;
  }
  // A text that differs from the one in the box is a change of the text,
  // which makes the window ready for the next run.
  if (loaded.text != view_.text) {
    view_.status = cp1251::W("готов");
    view_.progress = 0;
  }
  view_.text = std::move(loaded.text);
  view_.file = entry.path;
  view_.source = SourceDescription(loaded);
  if (loaded.ManyLettersLost()) {
    QString warning =
        QString::fromStdString(documents::LostLettersWarning(ShownPath(entry.path).toStdString(), loaded));
    warning[0] = warning[0].toUpper();
    Dialog([this, warning] { screen_.showBatchWarningBox(warning + QLatin1Char('.')); });
  }
  Publish(false);

  const std::string topic = view_.topic;
  clearedText_.clear();
  // Each run keeps its trace, for the explanation of the last one.
  auto trace = std::make_shared<RunTrace>();
  AnalysisOptions traced = options_;
  traced.trace = trace.get();
  RunOutcome outcome = Analysis(state_, host, relay, traced, /*Quiet=*/true);
  relay.Clear();  // its lines are on their way to the program's protocol
  const bool notProse = !report::ProseWarnings(report::CountLetters(state_.SourceText), outcome).empty();
  rows_.push_back(report::BatchRowOf(entry.name, topic, outcome, notProse));
  const bool listError = outcome.listError;
  if (outcome.passedChecks) {
    view_.summary = std::move(outcome);
    view_.summaryTrace = std::move(trace);
    // A run that got past its checks ends by emptying the box.
    view_.summaryText.swap(clearedText_);
    view_.summaryFile = entry.path;
  }
  return listError;
}

void WindowBatch::Publish(bool force) {
  // Closed while a run works: it ends here, as it did at its next line when
  // every line waited for the window.
  if (job_.Cancelled()) throw widgets::JobCancelled{};
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - lastPublished_ < kShowInterval) return;
  lastPublished_ = now;
  BatchView shown;
  shown.number = view_.number;
  shown.count = view_.count;
  shown.textCut = view_.text.size() > kShownTextBytes;
  shown.text = shown.textCut ? view_.text.substr(0, kShownTextBytes) : view_.text;
  shown.topic = view_.topic;
  shown.file = view_.file;
  shown.source = view_.source;
  shown.status = view_.status;
  shown.progress = view_.progress;
  shown.startEnabled = view_.startEnabled;
  shown.protocolEnabled = view_.protocolEnabled;
  {
    const std::lock_guard lock(mutex_);
    if (lines_.empty()) {
      lines_.swap(pending_);
    } else {
      lines_.insert(lines_.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
      pending_.clear();
    }
    shown_ = std::move(shown);
    if (delivery_) return;
    delivery_ = true;
  }
  job_.Post([this] { Deliver(); });
}

void WindowBatch::Deliver() {
  std::vector<Protocol::Line> lines;
  std::optional<BatchView> shown;
  {
    const std::lock_guard lock(mutex_);
    lines.swap(lines_);
    shown.swap(shown_);
    delivery_ = false;
  }
  if (!lines.empty()) protocol_.AppendLines(lines);
  if (shown) screen_.showBatchFile(*shown);
}

void WindowBatch::Dialog(const std::function<void()>& show) {
  Publish(true);
  job_.CallOnGui([this, show, start = view_.startEnabled, protocol = view_.protocolEnabled] {
    // Every line before the dialog is in the protocol, and the text it
    // speaks of in the box, before it shows.
    Deliver();
    screen_.batchDialogOpens(start, protocol);
    show();
    screen_.batchDialogClosed();
  });
}

}  // namespace orna::ui
