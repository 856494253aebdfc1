#include "ui/window_batch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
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

WindowBatch::WindowBatch(widgets::WorkerJob& job, RunState& state, Protocol& protocol, const AnalysisOptions& options,
                         RunScreen& screen, RunView start)
    : job_(job),
      state_(state),
      options_(options),
      handover_(job, protocol, screen, std::move(start), {.sendsText = true, .namesFileInDialogs = true}) {}

void WindowBatch::Run(const std::vector<BatchEntry>& entries) {
  RunView& view = handover_.View();
  view.count = static_cast<int>(entries.size());
  rows_.reserve(entries.size());

  for (size_t i = 0; i < entries.size() && !stopRequested_ && !job_.Cancelled(); ++i) {
    const BatchEntry& entry = entries[i];
    view.number = static_cast<int>(i) + 1;
    view.topic = AsTopicLine(entry.topic);
    view.topicCleared = false;
    // Memory that runs out in a file's reading or run skips that file, as
    // orna-cli does: the lines its run wrote stay, a line and a row say why,
    // and the batch goes on with the next file.
    bool listError = false;
    try {
      listError = RunFile(entry);
    } catch (const std::bad_alloc&) {
      state_.ReleaseBuffers();
      view.text = std::string();
      handover_.ForgetClearedText();
      const std::string name = widgets::FromCp1251(entry.name).toStdString();
      handover_.Relay().AddProtocolLine(report::UnreadFileLine(name, kOutOfMemoryReason));
      handover_.RunEnded();
      rows_.push_back(report::UnreadBatchRow(entry.name, view.topic, kOutOfMemoryReason));
      handover_.Publish(false);
      continue;
    }
    if (listError || stopAtThisFile_) break;
  }
  handover_.Publish(true);
}

bool WindowBatch::RunFile(const BatchEntry& entry) {
  RunView& view = handover_.View();
  Protocol& relay = handover_.Relay();
  RunScreen& screen = handover_.Screen();
  WorkerStepBegins(QFile::encodeName(entry.path).toStdString());
  documents::DocumentText loaded = documents::ReadDocumentFile(QFile::encodeName(entry.path).toStdString());
  const QString problem = LoadFailureMessage(ShownPath(entry.path), loaded);
  if (!problem.isEmpty() && entry.goesOnIfUnread) {
    const std::string name = widgets::FromCp1251(entry.name).toStdString();
    const std::string reason = documents::DocumentReadReason(loaded);
    relay.AddProtocolLine(report::UnreadFileLine(name, reason));
    handover_.RunEnded();
    rows_.push_back(report::UnreadBatchRow(entry.name, view.topic, reason));
    handover_.Publish(false);
    return false;
  }
  if (!problem.isEmpty()) {
    // The batch ends at a file it cannot load, after the box that says so.
    handover_.Dialog([&screen, problem] { screen.showErrorBox(problem); });
    stopAtThisFile_ = true;
    return false;
  }
  // A text that differs from the one in the box is a change of the text,
  // which makes the window ready for the next run.
  if (loaded.text != view.text) {
    view.status = cp1251::W("готов");
    view.progress = 0;
  }
  view.text = std::move(loaded.text);
  view.textCleared = false;
  view.file = entry.path;
  view.source = SourceDescription(loaded);
  if (loaded.ManyLettersLost()) {
    QString warning =
        QString::fromStdString(documents::LostLettersWarning(ShownPath(entry.path).toStdString(), loaded));
    warning[0] = warning[0].toUpper();
    handover_.Dialog([&screen, warning] { screen.showWarningBox(warning + QLatin1Char('.')); });
  }
  handover_.Publish(false);

  const std::string topic = view.topic;
  handover_.ForgetClearedText();
  // Each run keeps its trace, for the explanation of the last one.
  auto trace = std::make_shared<RunTrace>();
  AnalysisOptions traced = options_;
  traced.trace = trace.get();
  RunOutcome outcome = Analysis(state_, handover_.Host(), relay, traced, /*Quiet=*/true);
  handover_.RunEnded();
  const bool notProse = !report::ProseWarnings(report::CountLetters(state_.SourceText), outcome).empty();
  rows_.push_back(report::BatchRowOf(entry.name, topic, outcome, notProse));
  const bool listError = outcome.listError;
  if (outcome.passedChecks) {
    view.summary = std::move(outcome);
    view.summaryTrace = std::move(trace);
    // A run that got past its checks ends by emptying the box.
    view.summaryText = handover_.TakeClearedText();
    view.summaryFile = entry.path;
  }
  return listError;
}

}  // namespace orna::ui
