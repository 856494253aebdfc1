#include "cli/cli_host.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <new>

#include "documents/document_text.h"
#include "engine/explain.h"
#include "engine/file_name_topic.h"
#include "engine/lists_folder.h"
#include "engine/run_trace.h"
#include "platform/cp1251.h"
#include "platform/text_file.h"
#include "report/recorded_run.h"

namespace orna::cli {
namespace {

documents::DocumentText LoadText(const std::string& file, const std::string* stdinText, const Options& options) {
  documents::ReadOptions readOptions;
  readOptions.encoding = options.encoding;
  if (file != "-") return documents::ReadDocumentFile(file, readOptions);
  if (stdinText->size() > kMaxTextBytes) {
    documents::DocumentText loaded;
    loaded.status = documents::ReadStatus::TooLarge;
    return loaded;
  }
  return documents::ReadDocumentBytes(*stdinText, readOptions);
}

}  // namespace

void Output::Out(std::string_view text) {
  if (keep_) chunks_.push_back({false, std::string(text)});
  else std::fwrite(text.data(), 1, text.size(), stdout);
}

void Output::Err(std::string_view text) {
  if (keep_) {
    chunks_.push_back({true, std::string(text)});
  } else {
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
}

void Output::Flush() {
  for (const Chunk& c : chunks_) {
    if (c.err) std::fflush(stdout);
    std::fwrite(c.text.data(), 1, c.text.size(), c.err ? stderr : stdout);
  }
  chunks_.clear();
}

FileRunner::FileRunner(const Clock& clock, const RegionalSettings& settings, const Options& options,
                       const AnalysisOptions& analysisOptions, const std::string& startDir)
    : options_(options),
      analysisOptions_(analysisOptions),
      runOptions_(analysisOptions),
      listsFolder_(analysisOptions.listsDir.empty() ? std::string() : ResolvedAgainst(startDir, analysisOptions.listsDir)),
      protocol_(clock, settings) {
  state_.StartDir = startDir;
  // Every line goes out (or into the run's record) as it is added; the list
  // itself would only grow with every file of the series.
  protocol_.SetKeepsLines(false);
  // With --json or --csv the protocol lines go into the run's record only.
  if (!options.json && !options.csv) {
    protocol_.OnAppend([this](const Protocol::Line& line) {
      const std::string message = cp1251::ToUtf8(line.message);
      out_->Out((options_.noStamp ? message : cp1251::ToUtf8(line.stamp) + message) + "\n");
    });
  }
}

void FileRunner::Run(const std::string& file, const std::string* stdinText, FileResult& result) {
  // Memory that runs out anywhere in a file's reading or run ends that file
  // alone: it is reported, and the series goes on with the next one.
  try {
    RunFile(file, stdinText, result);
  } catch (const std::bad_alloc&) {
    result.record.reset();
    result.out.Err("orna-cli: недостаточно памяти, чтобы прочитать и проанализировать " + file + ": файл пропущен\n");
    result.exit = kExitOutOfMemory;
  }
}

void FileRunner::RunFile(const std::string& file, const std::string* stdinText, FileResult& result) {
  out_ = &result.out;
  documents::DocumentText loaded = LoadText(file, stdinText, options_);
  if (loaded.status != documents::ReadStatus::Ok) {
    result.out.Err("orna-cli: " + documents::DocumentReadFailure(file, loaded) + "\n");
    result.exit = kExitUnreadableFile;
    return;
  }
  if (loaded.ManyLettersLost()) result.out.Err("orna-cli: " + documents::LostLettersWarning(file, loaded) + "\n");
  report::SourceRecord source{true, loaded.format, loaded.encoding == "ascii" ? "windows-1251" : loaded.encoding,
                              loaded.replaced};

  // The run empties its text; the explanation reads it as it was loaded.
  const std::string loadedText = options_.explain ? loaded.text : std::string();
  report::RunRequest request;
  request.file = cp1251::FromUtf8(file);
  request.text = std::move(loaded.text);
  request.topic = options_.topic ? cp1251::Lower(cp1251::FromUtf8(*options_.topic))
                                 : FileNameTopicLine(state_, documents::TopicFileName(file));
  request.quiet = options_.quiet;
  request.forcedEncoding = options_.encoding;

  report::DialogListener toStandardError;
  if (!options_.json) {
    toStandardError = [this](const report::DialogRecord& d) {
      out_->Err("[" + cp1251::ToUtf8(d.caption) + "] " + cp1251::ToUtf8(d.text) + "\n");
    };
  }
  if (!analysisOptions_.listBytes && !listsFolder_.empty()) runOptions_.listBytes = listsCache_.Refresh(listsFolder_);
  // With --explain the run keeps what its preprocessing did, so that the
  // explanation need not do it again.
  RunTrace trace;
  runOptions_.trace = options_.explain ? &trace : nullptr;
  report::RunRecord record = report::RecordRun(state_, protocol_, runOptions_, std::move(request), toStandardError);
  runOptions_.trace = nullptr;
  if (record.outcome.listError) result.exit = kExitListError;
  for (const std::string& warning : record.warnings)
    result.out.Err("orna-cli: " + file + ": " + cp1251::ToUtf8(warning) + "\n");
  record.source = std::move(source);
  if (options_.explain) {
    ExplainSettings settings;
    settings.windowWords = options_.explainWindow;
    record.explanation =
        Explain(loadedText, ReliableGroupsOf(record.outcome.steps), runOptions_, state_.StartDir, settings, &trace);
  }
  if (options_.json || options_.csv) result.record = std::move(record);
}

StandardInputTexts::StandardInputTexts(const batch::NameList& files) {
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i] != "-") continue;
    std::string bytes;
    char chunk[1 << 16];
    while (bytes.size() <= kMaxTextBytes && std::cin.read(chunk, sizeof chunk).gcount() > 0)
      bytes.append(chunk, static_cast<size_t>(std::cin.gcount()));
    texts_.emplace_back(i, std::move(bytes));
  }
}

const std::string* StandardInputTexts::For(size_t fileIndex) const {
  const auto found = std::lower_bound(texts_.begin(), texts_.end(), fileIndex,
                                      [](const auto& text, size_t index) { return text.first < index; });
  return found != texts_.end() && found->first == fileIndex ? &found->second : nullptr;
}

}  // namespace orna::cli
