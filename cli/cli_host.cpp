#include "cli/cli_host.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <new>

#include "documents/document_text.h"
#include "engine/run/file_name_topic.h"
#include "platform/cp1251.h"
#include "service/analyse_document.h"

namespace orna::cli {
namespace {}  // namespace

void Output::Out(std::string_view text) {
  if (keep_)
    chunks_.push_back({false, std::string(text)});
  else
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void Output::Err(std::string_view text) {
  if (keep_) {
    chunks_.push_back({true, std::string(text)});
  } else {
    // Standard output is buffered; flushing it first keeps the message after the protocol lines
    // when both streams go to the same place.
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
    : options_(options), analysisOptions_(analysisOptions), session_(clock, settings, startDir) {
  // With --json or --csv the protocol lines go into the run's record only;
  // otherwise every line goes out as it is added.
  if (!options.json && !options.csv) {
    session_.protocol().OnAppend([this](const Protocol::Line& line) {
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
  service::DocumentRequest request;
  request.path = file;
  if (file == "-") request.bytes = *stdinText;
  request.topic = options_.topic;
  request.encoding = options_.encoding;
  request.quiet = options_.quiet;
  request.explain = options_.explain;
  request.explainWindow = options_.explainWindow;
  // The lists are read once for all the files of this runner, and again
  // only when a list file changed.
  request.lists = {analysisOptions_.listsDir, analysisOptions_.listBytes};
  request.onReadWarning = [&result](const std::string& warning) { result.out.Err("orna-cli: " + warning + "\n"); };
  if (!options_.json) {
    request.onDialog = [this](const report::DialogRecord& d) {
      out_->Err("[" + cp1251::ToUtf8(d.caption) + "] " + cp1251::ToUtf8(d.text) + "\n");
    };
  }
  service::DocumentRun run = session_.Analyse(std::move(request));
  if (!run.read) {
    result.out.Err("orna-cli: " + run.readFailure + "\n");
    result.exit = kExitUnreadableFile;
    // A batch with documents goes on past a file it cannot read, as the
    // window's does: a protocol line and a row of the table say why.
    if (options_.batchDir && options_.documents) {
      result.skipped = true;
      const std::string name = file.substr(file.rfind('/') + 1);
      const std::string reason = documents::DocumentReadReason(run.unread);
      session_.protocol().AddProtocolLine(report::UnreadFileLine(name, reason));
      if (options_.csv) {
        const std::string topic = options_.topic ? cp1251::Lower(cp1251::FromUtf8(*options_.topic))
                                                 : FileNameTopicLine(topicState_, documents::TopicFileName(file));
        result.unreadRow = report::UnreadBatchRow(cp1251::FromUtf8(file), topic, reason);
        result.unreadName = file;
      }
    }
    return;
  }
  if (run.record.outcome.listError) result.exit = kExitListError;
  for (const std::string& warning : run.record.warnings)
    result.out.Err("orna-cli: " + file + ": " + cp1251::ToUtf8(warning) + "\n");
  if (options_.json || options_.csv) {
    run.record.fileName = file;
    result.record = std::move(run.record);
  }
}

StandardInputTexts::StandardInputTexts(const batch::NameList& files) {
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i] != "-") continue;
    std::string bytes;
    char chunk[1 << 16];
    // The size is checked before each read, so the text can pass the limit by at most one chunk,
    // enough for LoadText to see it. gcount also counts a short last chunk, after which the stream
    // reports failure.
    while (bytes.size() <= kMaxTextBytes && std::cin.read(chunk, sizeof chunk).gcount() > 0)
      bytes.append(chunk, static_cast<size_t>(std::cin.gcount()));
    texts_.emplace_back(i, std::move(bytes));
  }
}

const std::string* StandardInputTexts::For(size_t fileIndex) const {
  const auto found = std::lower_bound(texts_.begin(), texts_.end(), fileIndex,
                                      [](const auto& text, size_t index) { return text.first < index; });
  // The search gives the first index not below the one asked for. With "-" at 0 and 3, asking for
  // 2 finds 3, which does not match, so the answer is nullptr.
  return found != texts_.end() && found->first == fileIndex ? &found->second : nullptr;
}

}  // namespace orna::cli
