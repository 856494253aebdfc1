/*
 * Condenses the outcome of a run into a BatchRow, turns the row into UTF-8 cells and joins the
 * cells into CSV lines. BatchRowOf and UnreadBatchRow fill the row, BatchCell makes the text of
 * one column, and the BatchCsvLine overloads pass each cell through CsvField. File and topic stay
 * Windows-1251 inside the row and are converted only when a cell is made. The functions share no
 * state, so a caller that writes line by line must itself put BatchCsvHeader first, once.
 */
#include "report/batch_table.h"

#include "platform/cp1251.h"
#include "report/file_name_text.h"
#include "report/prose_check.h"

namespace orna::report {
namespace {

std::string Shown(Fixed4 value, const RegionalSettings& settings) {
  return cp1251::ToUtf8(Fixed4ToText(value, settings.decimalSeparator));
}

// An absent figure gives an empty cell, which keeps "not reached" apart from a computed zero.
std::string Figure(std::optional<Fixed4> value, const RegionalSettings& settings) {
  return value ? Shown(*value, settings) : std::string();
}

// A spreadsheet takes a cell that begins with one of these for a formula; a
// file name such as "=1+1.txt" must stay text.
bool LooksLikeFormula(const std::string& cell) {
  // The empty test comes first because front() on an empty string is undefined.
  return !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
}

// The order matters: control characters are escaped, then the apostrophe is added, then the result
// is quoted. As text, =a;b.txt becomes '=a;b.txt and ends up as "'=a;b.txt". With text false, a
// cell such as -12,5 gets no apostrophe and can still be read as a number.
std::string CsvField(const std::string& cell, bool text) {
  // A name's control characters (a line break, an escape) are written out,
  // so that a row stays one line of printable text.
  std::string value = text ? FileNameCell(cell) : cell;
  if (text && LooksLikeFormula(value)) value.insert(0, 1, '\'');
  // Quotes are added only when the field holds a separator, a quote or a line break. Inner quotes
  // are doubled, so a"b becomes "a""b".
  if (value.find_first_of(";\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

CriteriaPoint CriteriaOf(const StepFigures& steps) {
  CriteriaPoint point;
  point.avgWordLength = steps.avgWordLength;
  if (steps.stage3) {
    point.lowShare = steps.stage3->lowShare;
    point.highShare = steps.stage3->highShare;
    // The two shares are copied as soon as stage 3 has figures, but their difference only when the
    // stage is complete, so a row can show shares beside an empty difference.
    if (steps.stage3Complete) point.shareDifference = steps.stage3->shareDifference;
  }
  return point;
}

std::vector<std::string> BatchHeader() {
  // The order and number of these names must match BatchColumn, since the cells are produced by
  // walking that enum.
  return {"Файл",
          "Тема",
          "Вердикт",
          "Шаг",
          "Средняя длина слова",
          "Доля слабых групп, %",
          "Доля сильных групп, %",
          "Разность долей",
          "Предупреждение"};
}

BatchRow BatchRowOf(std::string file, std::string topic, const RunOutcome& outcome, bool notProse) {
  BatchRow row;
  row.notProse = notProse;
  // The kind of input check is recovered from the wording of the stopped line, so these literals
  // must stay equal to what the run writes. A line that matches neither text counts as a missing
  // topic.
  if (outcome.steps.stop == RunStop::InputChecks) {
    // The empty and the short text write their protocol line; the missing
    // topic line only shows its dialog.
    const std::string& line = outcome.stoppedLine;
    if (line == cp1251::W("  Не задан текст для анализа"))
      row.inputCheck = BatchRow::InputCheck::NoText;
    else if (line.rfind(cp1251::W("  Текст для анализа слишком короткий"), 0) == 0)
      row.inputCheck = BatchRow::InputCheck::ShortText;
    else
      row.inputCheck = BatchRow::InputCheck::NoTopic;
  }
  row.file = std::move(file);
  row.topic = std::move(topic);
  row.verdict = outcome.verdict;
  row.decidedAt = outcome.decidedAt;
  row.stop = outcome.steps.stop;
  row.stoppedAt = outcome.steps.stoppedAt;
  row.point = CriteriaOf(outcome.steps);
  return row;
}

BatchRow BatchRowOf(const RunRecord& run) {
  return BatchRowOf(run.file, run.topic, run.outcome, !run.warnings.empty());
}

BatchRow UnreadBatchRow(std::string file, std::string topic, std::string reason) {
  BatchRow row;
  row.file = std::move(file);
  row.topic = std::move(topic);
  // A non-empty reason is what marks a row as unread. Left empty, the row would show as a stopped
  // run with nothing in the step column, hence the default text.
  row.unread = reason.empty() ? std::string("не удалось прочитать") : std::move(reason);
  return row;
}

std::string UnreadFileLine(const std::string& fileName, const std::string& reason) {
  return cp1251::W("  Файл ") + cp1251::FromUtf8(fileName) + cp1251::W(" не прочитан: ") + cp1251::FromUtf8(reason) +
         cp1251::W(". Файл пропущен");
}

std::string VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Free:
      return "свободные стили";
    case Verdict::Formal:
      return "формальные стили";
    case Verdict::Unclassified:
      return "не классифицирован";
    case Verdict::None:
      break;
  }
  return "остановлен";
}

std::string VerdictText(const RunOutcome& outcome) { return VerdictText(outcome.verdict); }

// The first match wins: an unread file, then a deciding step, then the gate that stopped the run.
// A row with none of these gives an empty text.
std::string StepText(const BatchRow& row, const RegionalSettings& settings) {
  if (!row.unread.empty()) return "файл не прочитан: " + row.unread;
  if (row.decidedAt != RunStep::None) return std::string(StepSpelling(row.decidedAt));
  const std::string spelling(StepSpelling(row.stoppedAt));
  const std::string step = row.stoppedAt == RunStep::GroupSharesGate ? "этап " + spelling : "шаг " + spelling;
  switch (row.stop) {
    case RunStop::InputChecks:
      switch (row.inputCheck) {
        case BatchRow::InputCheck::NoText:
          return "проверка входных данных: нет текста";
        case BatchRow::InputCheck::ShortText:
          return "проверка входных данных: текст короче 5000 знаков";
        case BatchRow::InputCheck::NoTopic:
          return "проверка входных данных: нет темы";
        case BatchRow::InputCheck::None:
          break;
      }
      return "проверка входных данных";
    case RunStop::MissingList:
      return step + ": не найден список";
    case RunStop::UnreadableList:
      return step + ": список не прочитан";
    case RunStop::TooFewWords:
      return step + ": слишком мало слов";
    case RunStop::ShortWords:
      // The limit is printed from the constant, so the message follows a change of its value.
      return step + ": средняя длина слова меньше " + Shown(kMinAvgWordLength, settings);
    case RunStop::SmallShares:
      return step + ": доли групп меньше " + Shown(kMinGroupShare, settings) + " %";
    case RunStop::None:
      break;
  }
  return "";
}

std::string StepText(const RunOutcome& outcome, const RegionalSettings& settings) {
  // The row overload never reads file or topic, so empty ones are enough here.
  return StepText(BatchRowOf(std::string(), std::string(), outcome), settings);
}

std::string BatchCell(const BatchRow& row, BatchColumn column, const RegionalSettings& settings) {
  switch (column) {
    case kColumnFile: {
      // Cuts the folder at the last slash: dir/a.txt shows as a.txt, and a name without a slash is
      // kept whole.
      const size_t slash = row.file.rfind('/');
      return cp1251::ToUtf8(slash == std::string::npos ? row.file : row.file.substr(slash + 1));
    }
    case kColumnTopic:
      return cp1251::ToUtf8(row.topic);
    case kColumnVerdict:
      // An unread row still holds Verdict::None, which would otherwise print as a stopped run.
      return row.unread.empty() ? VerdictText(row.verdict) : std::string();
    case kColumnStep:
      return StepText(row, settings);
    case kColumnAvgWordLength:
      return Figure(row.point.avgWordLength, settings);
    case kColumnLowShare:
      return Figure(row.point.lowShare, settings);
    case kColumnHighShare:
      return Figure(row.point.highShare, settings);
    case kColumnShareDifference:
      return Figure(row.point.shareDifference, settings);
    case kColumnWarning:
      return row.notProse ? cp1251::ToUtf8(ProseMark()) : std::string();
    case kBatchColumnCount:
      break;
  }
  return "";
}

std::vector<std::string> BatchCells(const BatchRow& row, const RegionalSettings& settings) {
  std::vector<std::string> cells;
  cells.reserve(kBatchColumnCount);
  // The enum runs from 0 without gaps, so a cell's index is its column. The CSV code relies on
  // this when it compares i with kColumnFile.
  for (int c = 0; c < kBatchColumnCount; ++c) cells.push_back(BatchCell(row, static_cast<BatchColumn>(c), settings));
  return cells;
}

std::vector<std::string> BatchCells(const RunRecord& run, const RegionalSettings& settings) {
  return BatchCells(BatchRowOf(run), settings);
}

std::string BatchCsvHeader() {
  std::string csv = "\xEF\xBB\xBF";
  const std::vector<std::string> header = BatchHeader();
  for (size_t i = 0; i < header.size(); ++i) csv += (i ? ";" : "") + CsvField(header[i], false);
  return csv + "\r\n";
}

std::string BatchCsvLine(const BatchRow& row, const RegionalSettings& settings) {
  const std::vector<std::string> cells = BatchCells(row, settings);
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) line += ';';
    // Only the file and the topic come from outside, so these two are escaped and guarded as text.
    line += CsvField(cells[i], i == kColumnFile || i == kColumnTopic);
  }
  return line + "\r\n";
}

std::string BatchCsvLine(const RunRecord& run, const RegionalSettings& settings) {
  return BatchCsvLine(BatchRowOf(run), run.fileName, settings);
}

std::string BatchCsvLine(const BatchRow& row, const std::string& fileName, const RegionalSettings& settings) {
  if (fileName.empty()) return BatchCsvLine(row, settings);
  // The name as the file system has it; the row's own is Windows-1251.
  std::vector<std::string> cells = BatchCells(row, settings);
  const size_t slash = fileName.rfind('/');
  cells[kColumnFile] = fileName.substr(slash == std::string::npos ? 0 : slash + 1);
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) line += ';';
    line += CsvField(cells[i], i == kColumnFile || i == kColumnTopic);
  }
  return line + "\r\n";
}

std::string BatchCsv(const std::vector<BatchRow>& rows, const RegionalSettings& settings) {
  // With no rows the result is still the header line.
  std::string csv = BatchCsvHeader();
  for (const BatchRow& row : rows) csv += BatchCsvLine(row, settings);
  return csv;
}

std::string BatchCsv(const std::vector<RunRecord>& runs, const RegionalSettings& settings) {
  std::string csv = BatchCsvHeader();
  for (const RunRecord& run : runs) csv += BatchCsvLine(run, settings);
  return csv;
}

}  // namespace orna::report
