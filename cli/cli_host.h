// How orna-cli runs one file: it loads the file as the main window loads a
// text, makes the topic line, runs the analysis through the report's
// recording host and sends the protocol and the dialogs to the terminal, or
// keeps the run's record for the JSON form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/name_list.h"
#include "cli/options.h"
#include "engine/run/analysis.h"
#include "engine/lists/lists_cache.h"
#include "engine/run/run_state.h"
#include "platform/clock.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"
#include "report/batch_table.h"
#include "report/run_record.h"
#include "service/analyse_document.h"

namespace orna::cli {

// Where one file's output goes: straight to the two streams, as it comes, or
// kept in order to be written later (the files analysed on other threads).
class Output {
 public:
  explicit Output(bool keep) : keep_(keep) {}

  void Out(std::string_view text);
  void Err(std::string_view text);
  // Writes what was kept, in the order it came.
  void Flush();

 private:
  struct Chunk {
    bool err;
    std::string text;
  };
  bool keep_;
  std::vector<Chunk> chunks_;
};

// One file's result, ready to be written.
struct FileResult {
  explicit FileResult(bool keepOutput) : out(keepOutput) {}
  Output out;
  int exit = kExitOk;  // kExitUnreadableFile or kExitListError stops the files after it; kExitOutOfMemory does not
  // A file a batch with documents could not read: kExitUnreadableFile, but
  // the files after it are analysed (with --csv its row is unreadRow).
  bool skipped = false;
  std::optional<report::RunRecord> record;    // with --json or --csv, for a file that was read
  std::optional<report::BatchRow> unreadRow;  // with --csv, for a file skipped so
  std::string unreadName;                     // its name as the file system has it
};

// What one thread of runs holds: its own run state and protocol. All files
// given to one FileRunner share them, as the files of one window would.
class FileRunner {
 public:
  FileRunner(const Clock& clock, const RegionalSettings& settings, const Options& options,
             const AnalysisOptions& analysisOptions, const std::string& startDir);
  FileRunner(const FileRunner&) = delete;
  FileRunner& operator=(const FileRunner&) = delete;

  // Analyses one file into result. The text of "-" is stdinText, read before.
  void Run(const std::string& file, const std::string* stdinText, FileResult& result);

 private:
  void RunFile(const std::string& file, const std::string* stdinText, FileResult& result);

  const Options& options_;
  const AnalysisOptions& analysisOptions_;
  // The runs of this runner share one run state and one protocol, as the
  // files of one orna-cli call always have.
  service::AnalysisSession session_;
  // Where the topic line of a file that was not read is made (no run took
  // place, so the session's state is left as the last run left it).
  RunState topicState_;
  Output* out_ = nullptr;
};

// Reads standard input once for every "-" among the files: the first gets
// what the stream holds (no more than a text may hold, so an endless stream is
// refused rather than hoarded), a later one finds the stream at its end.
// The result holds one text per file, nullptr for the files that are not "-".
class StandardInputTexts {
 public:
  explicit StandardInputTexts(const batch::NameList& files);
  const std::string* For(size_t fileIndex) const;

 private:
  // The "-" files' indices in order, each with its text.
  std::vector<std::pair<size_t, std::string>> texts_;
};

}  // namespace orna::cli
