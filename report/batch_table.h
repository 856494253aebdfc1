// The table of a folder's results: one row per analysed file with its verdict,
// the step that decided it (or the gate that stopped it) and the figures of
// the two criteria. The results window shows it and saves it as CSV, and
// orna-cli --csv prints the same CSV, so both come from here. Every text here
// is UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/run/analysis.h"
#include "platform/regional_settings.h"
#include "report/run_record.h"

namespace orna::report {

enum BatchColumn {
  kColumnFile,
  kColumnTopic,
  kColumnVerdict,
  kColumnStep,
  kColumnAvgWordLength,
  kColumnLowShare,
  kColumnHighShare,
  kColumnShareDifference,
  kColumnWarning,  // "не похож на русскую прозу" (report/prose_check.h), else empty
  kBatchColumnCount
};

// The figures the table shows: the average word length and the two shares
// with their difference as stage 3 computed them from the basic lists, the
// pair the two criteria are first judged on (kFormalAvgWordLength and
// kNeutralShareDifference). A figure the run did
// not reach is absent.
struct CriteriaPoint {
  std::optional<Fixed4> avgWordLength;
  std::optional<Fixed4> lowShare, highShare, shareDifference;
};
CriteriaPoint CriteriaOf(const StepFigures& figures);

std::vector<std::string> BatchHeader();

// One file's row of the table: what the table and its CSV show of a run, and
// nothing more, so that a results window of many thousand files holds only
// these few figures.
struct BatchRow {
  std::string file;   // the text's file name as given, Windows-1251 (shown without the folder)
  std::string topic;  // the topic line the run read, Windows-1251
  Verdict verdict = Verdict::None;
  RunStep decidedAt = RunStep::None;
  RunStop stop = RunStop::None;
  RunStep stoppedAt = RunStep::None;
  // Which input check stopped the run, when one did.
  enum class InputCheck : unsigned char { None, NoText, ShortText, NoTopic } inputCheck = InputCheck::None;
  bool notProse = false;  // the run had warnings that the text does not look like Russian prose
  CriteriaPoint point;
  // Why the file was not read, UTF-8, without its name: a batch with
  // documents goes on past such a file, which had no run. Empty for a run.
  std::string unread;
};
BatchRow BatchRowOf(std::string file, std::string topic, const RunOutcome& outcome, bool notProse = false);
BatchRow BatchRowOf(const RunRecord& run);
// The row of a file a batch with documents could not read: its name and
// topic, no verdict, no figures, the reason in the step column.
BatchRow UnreadBatchRow(std::string file, std::string topic, std::string reason);
// The protocol line that stands for such a file's run, Windows-1251:
// "  Файл NAME не прочитан: REASON. Файл пропущен".
std::string UnreadFileLine(const std::string& fileName, const std::string& reason);

// "свободные стили", "формальные стили", "не классифицирован", or
// "остановлен" for a run that reached no verdict; a file that was not read
// has no verdict at all (an empty cell).
std::string VerdictText(const RunOutcome& outcome);
std::string VerdictText(Verdict verdict);

// The deciding step (one of kDecidingSteps, as the protocol spells it), or
// the gate that stopped the run, such as "шаг 2.3: слишком мало слов" or
// "проверка входных данных: текст короче 5000 знаков".
std::string StepText(const RunOutcome& outcome, const RegionalSettings& settings);
std::string StepText(const BatchRow& row, const RegionalSettings& settings);

// The cells of one file's row: its name without the folder, the topic line,
// the verdict, the step, and the figures with the settings' decimal separator.
// Only the record's file, topic and outcome are read.
std::vector<std::string> BatchCells(const RunRecord& run, const RegionalSettings& settings);
std::vector<std::string> BatchCells(const BatchRow& row, const RegionalSettings& settings);
// One cell of the row, as BatchCells gives it.
std::string BatchCell(const BatchRow& row, BatchColumn column, const RegionalSettings& settings);

// The table as CSV for a spreadsheet: UTF-8 with a byte-order mark, fields
// separated by ";", lines ended by CR LF, a header line first. The header
// (with the byte-order mark) and the lines can be written one by one, as
// orna-cli does; BatchCsv is the two together.
std::string BatchCsvHeader();
std::string BatchCsvLine(const RunRecord& run, const RegionalSettings& settings);
std::string BatchCsvLine(const BatchRow& row, const RegionalSettings& settings);
// The row with the file's name as the file system has it (RunRecord::fileName),
// when it is not empty.
std::string BatchCsvLine(const BatchRow& row, const std::string& fileName, const RegionalSettings& settings);
std::string BatchCsv(const std::vector<RunRecord>& runs, const RegionalSettings& settings);
std::string BatchCsv(const std::vector<BatchRow>& rows, const RegionalSettings& settings);

}  // namespace orna::report
