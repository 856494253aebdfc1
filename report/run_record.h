// What one analysis run leaves behind for a report: the figures of the run
// state, how the run ended, the dialogs it showed and its protocol lines.
// orna-cli --json renders it as JSON; other front ends (the Python module,
// a table of runs) read the same record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/run/analysis.h"
#include "engine/explain/explain.h"
#include "engine/run/fixed4.h"
#include "engine/run/run_state.h"

namespace orna::report {

// A dialog as the run showed it. Windows-1251.
struct DialogRecord {
  std::string caption;
  std::string text;
};

// The run state's figures after a run. A stage the run did not reach leaves
// the figures of the run before it in the run state, and so here.
struct RunFigures {
  std::uint64_t symbols = 0;        // the length of SourceText
  std::int32_t serviceSymbols = 0;  // the count of step 2.2, 0 when not reached
  std::int32_t words = 0;           // WordCount
  Fixed4 avgWordLength = 0;
  Fixed4 lowShare = 0;
  Fixed4 highShare = 0;
  Fixed4 shareDifference = 0;
  Fixed4 shareRatio = 0;
};

RunFigures FiguresOf(const RunState& state, const RunOutcome& outcome);

// A metric's figure in the record, and its name in the JSON report.
Fixed4& MetricIn(RunFigures& figures, Metric metric);
const char* MetricKey(Metric metric);

// What the reader layer found in the file: its format, its encoding and the
// characters Windows-1251 could not hold. Known only where a file was read
// through that layer.
struct SourceRecord {
  bool known = false;
  std::string format;    // "txt", "docx", ...
  std::string encoding;  // canonical name, empty where the format carries its own (PDF, RTF)
  std::uint64_t replaced = 0;
};

struct RunRecord {
  std::string file;  // the text's file name as given, Windows-1251
  // The name as the file system has it (any bytes), where the host knows it:
  // the JSON and CSV reports give this one (report/file_name_text.h).
  std::string fileName;
  std::string topic;  // the topic line the run read, Windows-1251
  RunOutcome outcome;
  RunFigures figures;
  std::vector<DialogRecord> dialogs;  // in the order shown
  std::vector<std::string> protocol;  // the run's lines without date-time text, Windows-1251
  SourceRecord source;
  // That the text does not look like Russian prose (report/prose_check.h),
  // Windows-1251; empty for most texts.
  std::vector<std::string> warnings;
  // Which words decided, when the host asked for it (orna-cli --explain).
  std::optional<Explanation> explanation;
};

// For a host whose runs of one sequence ran on run states of their own: the
// metrics the record's run carried over are replaced by the last ones
// computed before it in the sequence (lastComputed, all 0 at its start), and
// the ones it computed become the last computed. Over the records in the
// sequence's order, the figures are those of one run state running them all.
void CarryOverInSequence(RunRecord& record, RunFigures& lastComputed);

}  // namespace orna::report
