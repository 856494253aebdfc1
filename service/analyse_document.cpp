#include "service/analyse_document.h"

#include <utility>

#include "engine/explain/explain.h"
#include "engine/run/file_name_topic.h"
#include "engine/lists/lists_folder.h"
#include "engine/run/run_trace.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/text_file.h"

namespace orna::service {
namespace {

documents::DocumentText ReadRequested(DocumentRequest& request) {
  if (request.text) return std::move(*request.text);
  documents::ReadOptions options;
  options.encoding = request.encoding;
  if (!request.bytes) return documents::ReadDocumentFile(request.path, options);
  // Bytes that came without a file get the limit a file has.
  if (request.bytes->size() > kMaxTextBytes) {
    documents::DocumentText loaded;
    loaded.status = documents::ReadStatus::TooLarge;
    return loaded;
  }
  return documents::ReadDocumentBytes(std::move(*request.bytes), options);
}

}  // namespace

AnalysisSession::AnalysisSession(const Clock& clock, const RegionalSettings& settings, std::string startDir)
    : protocol_(clock, settings) {
  state_.StartDir = std::move(startDir);
  protocol_.SetKeepsLines(false);
}

std::shared_ptr<const ListBytes> AnalysisSession::ListsFor(const ListsSource& lists, std::string& folder) {
  folder = lists.folder.empty() ? DefaultListsFolder(state_.StartDir) : lists.folder;
  if (lists.bytes) return lists.bytes;
  // The lists of a folder are kept between the runs of the session and read
  // again only when a file changed; a list that cannot be read leaves the
  // run to read the folder itself and report it.
  return listsCache_.Refresh(ResolvedAgainst(state_.StartDir, folder));
}

DocumentRun AnalysisSession::Analyse(DocumentRequest request) {
  DocumentRun result;
  documents::DocumentText loaded = ReadRequested(request);
  result.readStatus = loaded.status;
  if (loaded.status != documents::ReadStatus::Ok) {
    result.readFailure = documents::DocumentReadFailure(request.path, loaded);
    result.unread = std::move(loaded);
    return result;
  }
  result.read = true;
  if (loaded.ManyLettersLost()) {
    result.readWarning = documents::LostLettersWarning(request.path, loaded);
    if (request.onReadWarning) request.onReadWarning(result.readWarning);
  }
  // Text that holds nothing beyond ASCII reads alike in every Cyrillic code
  // page; it is reported as the run's own.
  const report::SourceRecord source{true, loaded.format, loaded.encoding == "ascii" ? "windows-1251" : loaded.encoding,
                                    loaded.replaced};

  // The run empties its text (it normalises it in place); the explanation
  // reads it as it was loaded, from a copy here or from the host.
  const bool held = request.explain && request.holdText && request.heldText;
  std::string loadedText;
  if (held)
    request.holdText(loaded.text);
  else if (request.explain)
    loadedText = loaded.text;
  report::RunRequest run;
  run.file = cp1251::FromUtf8(request.path);
  run.text = std::move(loaded.text);
  run.topic = request.topic ? cp1251::Lower(cp1251::FromUtf8(*request.topic))
                            : FileNameTopicLine(state_, documents::TopicFileName(request.path));
  run.quiet = request.quiet;
  run.forcedEncoding = request.encoding;
  run.onProgress = std::move(request.onProgress);

  AnalysisOptions options;
  options.listBytes = ListsFor(request.lists, options.listsDir);
  // With an explanation the run keeps what its preprocessing and its first
  // group counts did, and the explanation is led back from there.
  RunTrace trace;
  if (request.explain) options.trace = &trace;
  result.record = report::RecordRun(state_, protocol_, options, std::move(run), request.onDialog);
  options.trace = nullptr;
  result.record.source = source;
  if (request.onRecorded) request.onRecorded(result.record);
  if (request.explain) {
    if (request.releaseRunBuffers) state_.ReleaseBuffers();
    ExplainSettings settings;
    settings.windowWords = request.explainWindow;
    // The trace is this run's alone: the explanation gives it back as it
    // goes, and a held text comes back in only once the trace's maps are
    // used, into their memory.
    bool textBack = !held;
    const auto text = [&]() -> std::string_view {
      if (!textBack) loadedText = request.heldText();
      textBack = true;
      return loadedText;
    };
    result.record.explanation = ExplainSpending(text, trace, ReliableGroupsOf(result.record.outcome.steps), settings);
  }
  return result;
}

DocumentRun AnalyseDocument(DocumentRequest request, const std::string& startDir) {
  static const SystemClock clock;
  AnalysisSession session(clock, RegionalSettings::FromEnvironment(),
                          startDir.empty() ? fs::CurrentDirectory() : startDir);
  return session.Analyse(std::move(request));
}

}  // namespace orna::service
