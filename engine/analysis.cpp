/*
 * Decides whether a Russian text belongs to the free or the formal book styles, writing each step
 * to the protocol. Analysis builds one Run, whose Execute checks the input, cleans a working copy,
 * measures word length, counts word groups, and compares the two criteria. Mixed results lead to
 * keyword refinement, then to extended lists, then to a table of sure groups. The stages pass
 * their figures through the shared RunState, so their order is fixed: each one reads what earlier
 * ones left there. RunOutcome collects the verdict, or the place where the run stopped, along with
 * snapshots of the figures.
 */
#include "engine/analysis.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/list_passes.h"
#include "engine/normalisation.h"
#include "engine/preprocessing.h"
#include "engine/primitives.h"
#include "engine/word_list.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/large_buffer.h"

namespace orna {
namespace {

using cp1251::W;

constexpr std::string_view kCaptionWarning = "Предупреждение";
constexpr std::string_view kCaptionError = "Ошибка";
constexpr std::string_view kCaptionResult = "Результат";
constexpr std::string_view kGroupListMissingText =
    "Ошибка анализатора: не найден файл со списком словарных групп. Анализ не может быть выполнен надлежащим образом.";
constexpr std::string_view kFreeResultText =
    "Результат анализа: исследованный текст принадлежит к одному из свободных книжных стилей (художественному или "
    "публицистическому).";
constexpr std::string_view kFormalResultText =
    "Результат анализа: исследованный текст принадлежит к одному из формальных книжных стилей (научному или "
    "официально-деловому).";

// How a stage hands on: to the next stage, or to the end of the run.
enum class Next { Continue, Stop };

// The texts of the two keyword refinement passes.
struct RefinementVariant {
  // The weak list feeds the low counters and shares, the strong list the high ones.
  const char* weakList;
  const char* strongList;
  std::string_view step;  // "4.4" or "4.12"
  std::string_view restart;
  // A pointer to member, so that one routine can mark either pass as done. The loop that called it
  // tests the same flag and therefore refines at most once.
  bool RunState::*doneFlag;
};

const RefinementVariant kRefinement44{lists::kLow, lists::kHigh, "4.4",
                                      "  Начинаем перерасчет показателей. Будет произведен повторный запуск 4 этапа",
                                      &RunState::RefinementDone};
const RefinementVariant kRefinement412{
    lists::kLowExtended, lists::kHighExtended, "4.12",
    "  Начинаем перерасчет показателей. Будет произведен повторный запуск расширенного исследования",
    &RunState::ExtendedRefinementDone};

// Recomputed sends the caller round its loop again with new shares, and NoConflicts sends it on to
// the next analysis. The two list failures end the run; their dialog and protocol line have
// already been issued when they are returned.
enum class Refinement { ListMissing, NoConflicts, Recomputed, ListError };

// Serves a single run: outcome_ is filled step by step and not cleared in between. The state,
// host, protocol and options are held by reference and must outlive the object.
class Run {
 public:
  Run(RunState& state, RunHost& host, Protocol& protocol, const AnalysisOptions& options, bool quiet)
      : s_(state), host_(host), protocol_(protocol), options_(options), quiet_(quiet) {}

  RunOutcome Execute();

 private:
  // Protocol and dialogs; the texts are UTF-8 here and Windows-1251 inside.
  void Line(std::string_view utf8) { protocol_.AddProtocolLine(W(utf8)); }
  // For text that is already Windows-1251, such as list entries and lines joined from W() pieces.
  // Sending it through Line would convert it a second time.
  void LineRaw(const std::string& cp1251) { protocol_.AddProtocolLine(cp1251); }
  void Dialog(std::string_view caption, std::string_view text) { host_.ShowMessageDialog(W(caption), W(text)); }
  std::string Show(Fixed4 value) const { return Fixed4ToText(value, protocol_.Settings().decimalSeparator); }
  static std::string Num(std::int64_t n) { return std::to_string(n); }

  // A failure that stops the run: its dialog, then its line.
  Next Fail(std::string_view caption, std::string_view text, std::string_view line) {
    // The protocol line is also kept in the outcome, so the caller can show why the run ended. The
    // RunStop reason is not set here: the stages call StopAt before they call Fail, and Execute
    // sets it for a failed input check.
    Dialog(caption, text);
    Line(line);
    outcome_.stoppedLine = W(line);
    return Next::Stop;
  }
  Next FailMissingGroupList(std::string_view step, std::string_view line) {
    StopAt(RunStop::MissingList, step);
    return Fail(kCaptionError, kGroupListMissingText, line);
  }
  // Notes for the reports where the run stopped short of a verdict.
  void StopAt(RunStop stop, std::string_view step) {
    outcome_.steps.stop = stop;
    outcome_.steps.stoppedAtStep = std::string(step);
  }
  // Returns a copy of the four figures, because refinement and the extended lists later overwrite
  // the same RunState fields.
  GroupFigures Groups() const { return {s_.LowShare, s_.HighShare, s_.ShareDifference, s_.ShareRatio}; }
  // A list that exists but cannot be read, or a threshold that is not a number.
  Next FailUnreadableList(std::string_view step, const std::string& path, const std::string& reason);
  Next FailBadThreshold(const std::string& path, const std::string& group, const std::string& token);

  std::string ListPath(const char* name) const { return options_.listsDir + "/" + name; }

  bool InputChecks();
  void Stage1();
  Next Stage2();
  Next Stage3();
  Next Stage4();
  Next ExtendedAnalysis();
  void EndOfRun();

  // Counts every entry of a group list with SearchLetter in a copy of
  // WorkText; the counts are taken from WorkText itself, which stays.
  enum class Pass { Done, Missing, Unreadable };
  Pass CountGroups(const std::string& path, std::int32_t mode, std::string& error);
  Refinement RefineByKeywords(const RefinementVariant& variant);
  bool TopicConflicts(std::string_view topic, std::string_view group) const;
  Next Decide(std::string_view step, bool free);

  RunState& s_;
  RunHost& host_;
  Protocol& protocol_;
  const AnalysisOptions& options_;
  // Suppresses the dialogs that announce a result, including the unclassified one. Error and
  // warning dialogs are still shown, and protocol lines are still written.
  const bool quiet_;
  RunOutcome outcome_;
};


// Sets listError besides the stop reason, which is how Execute learns of a failure in Stage1, a
// stage that returns nothing. The path and the reason arrive as UTF-8 and are converted before
// being joined to the Windows-1251 text.
Next Run::FailUnreadableList(std::string_view step, const std::string& path, const std::string& reason) {
  outcome_.listError = true;
  StopAt(RunStop::UnreadableList, step);
  const std::string file = cp1251::FromUtf8(path);
  host_.ShowMessageDialog(W(kCaptionError), W("Ошибка анализатора: не удалось прочитать файл со списком ") + file +
                                                " (" + W(reason) + W("). Анализ не может быть выполнен надлежащим образом."));
  const std::string line = W("  Шаг ") + W(step) + W(" не выполнен: не удалось прочитать список ") + file + W(". Анализ прерван");
  LineRaw(line);
  outcome_.stoppedLine = line;
  return Next::Stop;
}

// Reported as an unreadable list, with the step fixed at 4.13, the step that reads thresholds. The
// group and token come from the list file and are joined in without conversion.
Next Run::FailBadThreshold(const std::string& path, const std::string& group, const std::string& token) {
  outcome_.listError = true;
  StopAt(RunStop::UnreadableList, "4.13");
  const std::string file = cp1251::FromUtf8(path);
  host_.ShowMessageDialog(W(kCaptionError), W("Ошибка анализатора: в файле со списком ") + file +
                                                W(" порог словарной группы ") + group + W(" не является числом: ") + token +
                                                W(". Анализ не может быть выполнен надлежащим образом."));
  const std::string line = W("  Шаг 4.13 не выполнен: порог словарной группы ") + group + W(" в списке ") + file +
                           W(" не является числом. Анализ прерван");
  LineRaw(line);
  outcome_.stoppedLine = line;
  return Next::Stop;
}

// Resets the state, takes the text from the host, and normalises it before copying it to WorkText.
// From then on SourceText serves for lengths and word counts, while WorkText is cleaned by stage 1
// and searched for groups.
RunOutcome Run::Execute() {
  s_.ResetForRun();
  s_.SourceText = host_.Text();
  fs::SetCurrentDirectory(s_.StartDir);  // a failure is ignored
  NormaliseText(s_.SourceText);
  // Room for the two spaces step 1.1 puts in front, on huge pages when long.
  ReserveLarge(s_.WorkText, s_.SourceText.size() + 2);
  s_.WorkText = s_.SourceText;
  Line("  Исследование запущено");

  // A failed check returns before the buttons are disabled and without EndOfRun, so the text and
  // topic stay in the host for the user to correct.
  if (!InputChecks()) {
    outcome_.steps.stop = RunStop::InputChecks;
    return outcome_;
  }
  outcome_.passedChecks = true;

  Line("  Длина текста для анализа достаточна. Начинаем обработку");
  host_.SetButtonEnabled(RunHost::Button::Protocol, false);
  host_.SetButtonEnabled(RunHost::Button::Start, false);

  Stage1();
  // Stage1 lets the run go on without a service word list, so only listError, set when the list
  // exists but cannot be read, blocks stage 2. After that, each stage runs only if the one before
  // it returned Continue. Stage4's answer is dropped because EndOfRun follows in every case.
  if (!outcome_.listError && Stage2() == Next::Continue && Stage3() == Next::Continue) Stage4();
  EndOfRun();
  return outcome_;
}

// Checks the text first, then its length, then the topic, and stops at the first failure so that
// the user sees one dialog. Execute records the stop reason.
bool Run::InputChecks() {
  if (s_.SourceText.empty()) {
    Fail(kCaptionWarning, "Предупреждение анализатора: вы не ввели текст для исследования.",
         "  Не задан текст для анализа");
    return false;
  }
  // The length is that of the normalised text in Windows-1251, one byte per character: 4999 is
  // refused and 5000 passes.
  if (s_.SourceText.size() < 5000) {
    Dialog(kCaptionWarning,
           "Предупреждение анализатора: вы ввели слишком короткий текст. Пожалуйста, введите текст, длина которого "
           "превышает 5 000 знаков.");
    const std::string line = W("  Текст для анализа слишком короткий. Его длина составляет ") + Num(static_cast<std::int64_t>(s_.SourceText.size())) + W(" символов.");
    LineRaw(line);
    outcome_.stoppedLine = line;
    return false;
  }
  // Only an entirely empty line is refused. A single space passes and is the way to run without a
  // topic.
  if (host_.TopicLine().empty()) {
    Dialog(kCaptionWarning,
           "Предупреждение анализатора: вы не ввели название текста либо ключевые слова. Рекомендуется задать сведения "
           "о тематике. Если вы хотите провести анализ без указания этих сведений, введите в строку один пробел.");
    return false;
  }
  return true;
}

// Cleans the working text in a fixed order: punctuation and line breaks, then initials and proper
// names, then service words. The group counts of later stages depend on this result.
void Run::Stage1() {
  Line("  *** Этап 1. Предварительная обработка текста ***");
  host_.StepProgress();

  Line("  Шаг 1.1. Удаление знаков препинания");
  RemovePunctuationAndLineBreaks(s_);
  Line("  Шаг 1.1 - выполнен");

  Line("  Шаг 1.2. Удаление инициалов, имен собственных, аббревиатур");
  RemoveInitialsAndProperNames(s_);
  Line("  Шаг 1.2 - выполнен");

  Line("  Шаг 1.3. Удаление служебных слов");
  const std::string path = ListPath(lists::kServiceWords);
  std::string error;
  // A missing list costs accuracy only, so the run continues after a dialog and a warning line. A
  // list that is there but cannot be read ends the run through listError.
  switch (RemoveServiceWords(s_, path, error)) {
    case ListUse::Done:
      Line("  Шаг 1.3 - выполнен");
      Line("  Результат предварительной обработки сохранен");
      break;
    case ListUse::Missing:
      Dialog(kCaptionError,
             "Ошибка анализатора: не найден файл со списком служебных слов. Очистка не может быть выполнена "
             "надлежащим образом.");
      Line("  Шаг 1.3 не выполнен: не найден список служебных слов для очистки. При анализе возможны погрешности");
      break;
    case ListUse::Unreadable:
      FailUnreadableList("1.3", path, error);
      break;
  }
}

// Derives the average word length from SourceText, not from the cleaned copy: all symbols less the
// service symbols, divided by the number of word starts. Both limits here stop the run before any
// group is counted.
Next Run::Stage2() {
  Line("  *** Этап 2. Расчет данных по первому детектирующему критерию ***");
  host_.StepProgress();

  const auto symbols = static_cast<std::int64_t>(s_.SourceText.size());
  Line("  Шаг 2.1. Расчет общего количества символов в тексте");
  LineRaw(W("  Шаг 2.1 - выполнен. В исследуемом тексте ") + Num(symbols) + W(" cимволов"));

  Line("  Шаг 2.2. Расчет количества неслужебных символов в тексте");
  const std::string punctPath = ListPath(lists::kPunctuation);
  // Tested apart from Open so that a missing list and an unreadable one get different messages and
  // stop reasons.
  if (!fs::FileExists(punctPath)) {
    StopAt(RunStop::MissingList, "2.2");
    return Fail(kCaptionError,
                "Ошибка анализатора: не найден файл со списком знаков препинания. Анализ не может быть выполнен "
                "надлежащим образом.",
                "  Шаг 2.2 не выполнен: не найден список знаков препинания. Анализ прерван");
  }
  ListFile list;
  std::string error;
  if (!list.Open(punctPath, error)) return FailUnreadableList("2.2", punctPath, error);
  std::vector<std::string> patterns;
  while (list.NextEntry(s_.ListLine)) patterns.push_back(s_.ListLine);
  // Spaces and line breaks are added in code to the punctuation marks from the file, so that what
  // remains after subtraction is counted as letters. Without them every gap between words would
  // lengthen the average word.
  patterns.insert(patterns.end(), {" ", "\r", "\n"});
  // Search with every pattern on a copy of SourceText in ScanText; nothing
  // reads the consumed copy, so the counts are read from SourceText itself.
  CountEach(s_, s_.SourceText, patterns);
  outcome_.serviceSymbols = s_.HitCount;
  const std::int64_t letters = symbols - s_.HitCount;
  LineRaw(W("  Шаг 2.2 - выполнен. В исследуемом тексте найдено ") + Num(s_.HitCount) +
          W(" служебных символов. Соответственно, количество букв в тексте составляет ") + Num(letters));

  Line("  Шаг 2.3. Расчет количества слов в тексте");
  // SearchWord with CR LF, LF and a space on a copy of SourceText, each call
  // taken back by one: read from SourceText itself, as step 2.2.
  s_.WordCount = CountWordStarts(s_.SourceText);
  outcome_.steps.wordCount = s_.WordCount;
  // Besides rejecting badly formed text, this keeps WordCount well above zero for the divisions
  // that follow, here and in stages 3 and 4.
  if (s_.WordCount < 100) {
    StopAt(RunStop::TooFewWords, "2.3");
    return Fail(kCaptionError,
                "Ошибка анализатора: количество слов в тексте слишком мало. Возможно, введенный текст характеризуется "
                "некорректным оформлением. Убедитесь, что слова в тексте отделены друг от друга корректно.",
                "  Шаг 2.3 не выполнен: количество признаков начала слова ничтожно мало. Анализ прерван");
  }
  LineRaw(W("  Шаг 2.3 - выполнен. В исследуемом тексте найдено ") + Num(s_.WordCount) + W(" признаков начала слова"));

  Line("  Шаг 2.4. Расчет средней длины слова в тексте");
  // Fixed4 values carry four decimals: 52000 letters over 10000 words make 5.2, held as 52000.
  // That clears the lower limit of 30000, or 3.0, and falls under the 60000 that step 4.1 tests.
  s_.AvgWordLength = Fixed4Quotient(letters, s_.WordCount);
  LineRaw(W("  Шаг 2.4 - выполнен. Средняя длина слова - ") + Show(s_.AvgWordLength));
  outcome_.steps.avgWordLength = s_.AvgWordLength;
  if (s_.AvgWordLength < 30000) {
    StopAt(RunStop::ShortWords, "2.4");
    return Fail(kCaptionError,
                "Ошибка анализатора: средняя длина слова слишком мала. Вероятно, во введенном в анализатор образце "
                "слишком мало полезного текста, подлежащего исследованию.",
                "  Шаг 2.4 не выполнен: показатель средней длины слова слишком мал. Анализ прерван");
  }
  return Next::Continue;
}

// Puts a space before each list entry so that it matches only at the start of a word; the spaces
// step 1.1 places in front of the text let the first word match too. Mode 1 goes with
// LowGroupCount and mode 2 with HighGroupCount, which the callers read afterwards. On Unreadable,
// error holds the reason.
Run::Pass Run::CountGroups(const std::string& path, std::int32_t mode, std::string& error) {
  if (!fs::FileExists(path)) return Pass::Missing;
  ListFile list;
  if (!list.Open(path, error)) return Pass::Unreadable;
  std::vector<std::string> patterns;
  while (list.NextEntry(s_.ListLine)) patterns.push_back(" " + s_.ListLine);
  CountGroupsIn(s_, s_.WorkText, patterns, mode);
  return Pass::Done;
}

// Counts the low and high groups in WorkText and turns the counts into percentages of WordCount.
// That count was taken before service words were removed, so the shares relate to all words of the
// source text.
Next Run::Stage3() {
  Line("  *** Этап 3. Расчет данных по второму детектирующему критерию ***");
  host_.StepProgress();
  std::string error;

  Line("  Шаг 3.1. Расчет количества слабо полисемантизованных словарных групп");
  const std::string lowPath = ListPath(lists::kLow);
  switch (CountGroups(lowPath, 1, error)) {
    case Pass::Missing: return FailMissingGroupList("3.1", "  Шаг 3.1 не выполнен: не найден список словарных групп. Анализ прерван");
    case Pass::Unreadable: return FailUnreadableList("3.1", lowPath, error);
    case Pass::Done: break;
  }
  // The sum is kept apart from the counter because refinement subtracts from the sum and reuses
  // the counter.
  s_.LowSum = s_.LowGroupCount;
  s_.LowShare = Fixed4Share(s_.LowGroupCount, s_.WordCount);
  LineRaw(W("  Шаг 3.1 - выполнен. Сумма - ") + Num(s_.LowGroupCount) + W(". Массовая доля - ") + Show(s_.LowShare) + "%");

  Line("  Шаг 3.2. Расчет количества сильно полисемантизованных словарных групп");
  const std::string highPath = ListPath(lists::kHigh);
  switch (CountGroups(highPath, 2, error)) {
    case Pass::Missing: return FailMissingGroupList("3.2", "  Шаг 3.2 не выполнен: не найден список словарных групп. Анализ прерван");
    case Pass::Unreadable: return FailUnreadableList("3.2", highPath, error);
    case Pass::Done: break;
  }
  s_.HighSum = s_.HighGroupCount;
  s_.HighShare = Fixed4Share(s_.HighGroupCount, s_.WordCount);
  LineRaw(W("  Шаг 3.2 - выполнен. Сумма - ") + Num(s_.HighGroupCount) + W(". Массовая доля - ") + Show(s_.HighShare) + "%");

  // A first snapshot, taken before the check below, so that a run stopped there still reports its
  // shares. It is replaced once the difference and ratio are known, and only then is
  // stage3Complete set.
  outcome_.steps.stage3 = Groups();
  // One share of at least 0.24% is enough: 24 hits in 10000 words give 2400 and pass, even if the
  // other share is zero. The run stops only when both are below.
  if (!(s_.LowShare >= 2400 || s_.HighShare >= 2400)) {
    StopAt(RunStop::SmallShares, "3");
    return Fail(kCaptionError,
                "Ошибка анализатора: массовые доли характеристических словарных групп ничтожно малы. Вероятно, вы "
                "ввели в анализатор текст на иностранном языке. Данная программа может обрабатывать только "
                "русскоязычные тексты.",
                "  Недостаточно данных для исследования. Анализ прерван");
  }

  Line("  Шаг 3.3. Расчет разности словарных групп");
  s_.ShareDifference = s_.LowShare - s_.HighShare;
  LineRaw(W("  Шаг 3.3 - выполнен. Разность составляет ") + Show(s_.ShareDifference));

  Line("  Шаг 3.4. Расчет отношения словарных групп");
  // High to low, taken from the counts and not from the rounded shares. The check above lets a
  // text through on its high share alone, so the low count can be zero here.
  s_.ShareRatio = Fixed4Ratio(s_.HighGroupCount, s_.LowGroupCount);
  LineRaw(W("  Шаг 3.4 - выполнен. Отношение составляет ") + Show(s_.ShareRatio));
  outcome_.steps.stage3 = Groups();
  outcome_.steps.stage3Complete = true;
  return Next::Continue;
}

// Ends the run with a verdict, recording it together with the step that reached it. Returning Stop
// lets callers write it as a single return statement.
Next Run::Decide(std::string_view step, bool free) {
  if (!quiet_) Dialog(kCaptionResult, free ? kFreeResultText : kFormalResultText);
  LineRaw(W("  Шаг ") + W(step) +
          W(free ? " - выполнен. Текст принадлежит к художественному либо публицистическому стилю. Дополнительный "
                   "анализ не требуется"
                 : " - выполнен. Текст принадлежит к научному либо официально-деловому стилю. Дополнительный анализ "
                   "не требуется"));
  outcome_.verdict = free ? Verdict::Free : Verdict::Formal;
  outcome_.decidedAt = std::string(step);
  return Next::Stop;
}

// The space before the group ties the match to the start of a word: group "abc" is found in "x
// abcd" but not in "xabcd". A topic of one space contains no such match.
bool Run::TopicConflicts(std::string_view topic, std::string_view group) const {
  return (!topic.empty() && group == topic.substr(0, 1)) || topic.find(" " + std::string(group)) != std::string_view::npos;
}

// Takes out of the sums the hits of groups that the user's own topic words would favour, then
// recomputes the shares from what is left. The variant supplies the lists, the step name and the
// flag, so steps 4.4 and 4.12 share this code. RunState must already hold the sums of those same
// lists, which stage 3 and steps 4.5 and 4.6 provide.
Refinement Run::RefineByKeywords(const RefinementVariant& v) {
  LineRaw(W("  Шаг ") + W(v.step) + W(". Уточняющий анализ"));
  s_.KeywordText = host_.TopicLine();
  for (const char* mark : kPunctuationMarks) RemovalSKW(s_, mark, 1, false);
  // Comes after the marks, because taking a mark out from between two spaces leaves the spaces
  // side by side.
  RemovalSKW(s_, "  ", 2, true);

  const std::string missingLine =
      W("  Шаг ") + W(v.step) + W(" не выполнен: не найден список словарных групп. Анализ прерван");

  // Describes one side of the comparison through pointers to members, so that the loop below
  // treats low and high alike.
  struct Side {
    const char* list;
    std::int32_t mode;
    std::int32_t RunState::*counter;
    std::int32_t RunState::*sum;
    std::int32_t RunState::*adjusted;
  };
  const Side sides[] = {
      {v.weakList, 1, &RunState::LowGroupCount, &RunState::LowSum, &RunState::LowSumAdjusted},
      {v.strongList, 2, &RunState::HighGroupCount, &RunState::HighSum, &RunState::HighSumAdjusted},
  };
  for (const Side& side : sides) {
    // Starts from the full sum, so a side without conflicts ends with adjusted equal to sum, which
    // is what the comparison after the loop relies on.
    s_.*side.adjusted = s_.*side.sum;
    const std::string path = ListPath(side.list);
    if (!fs::FileExists(path)) {
      StopAt(RunStop::MissingList, v.step);
      host_.ShowMessageDialog(W(kCaptionError), W(kGroupListMissingText));
      LineRaw(missingLine);
      outcome_.stoppedLine = missingLine;
      return Refinement::ListMissing;
    }
    ListFile list;
    std::string error;
    if (!list.Open(path, error)) {
      FailUnreadableList(v.step, path, error);
      return Refinement::ListError;
    }
    // Each conflicting group is counted with SearchLetter, its counter set
    // to 0 first, in one copy of WorkText per side: the counts of the groups
    // one after another are those of CountGroupsIn over them in order.
    std::vector<std::string> conflicting;
    while (list.NextEntry(s_.ListLine)) {
      if (!TopicConflicts(s_.KeywordText, s_.ListLine)) continue;
      LineRaw(W("  Обнаружена конфликтующая словарная группа ") + s_.ListLine);
      conflicting.push_back(" " + s_.ListLine);
    }
    if (!conflicting.empty()) {
      // Every conflicting group is subtracted from the full sum: with a sum of 120 and hits of 7
      // and 3, the adjusted sum is 110.
      for (const std::int32_t hits : CountGroupsIn(s_, s_.WorkText, conflicting, side.mode)) s_.*side.adjusted -= hits;
      s_.*side.counter = s_.HitCount;  // the last group's count
    }
  }

  // The flag follows the numbers, not the matches: a conflicting group with no hits in the text
  // leaves the sum as it was and raises nothing.
  if (s_.LowSumAdjusted != s_.LowSum) s_.LowConflict = true;
  if (s_.HighSumAdjusted != s_.HighSum) s_.HighConflict = true;
  // The flags are raised in this method but not lowered, so a conflict found in step 4.4 still
  // counts in step 4.12. If the extended lists have none of their own, the adjusted sums equal the
  // sums and the shares come out unchanged.
  if (!s_.LowConflict && !s_.HighConflict) {
    LineRaw(W("  Шаг ") + W(v.step) +
            W(" - выполнен. Конфликтующих ключевых слов или сведений о тематике не обнаружено. Требуется анализ "
              "надежных словарных групп"));
    s_.*v.doneFlag = true;
    return Refinement::NoConflicts;
  }
  LineRaw(W("  Шаг ") + W(v.step) + W(" - выполнен. Обнаружены конфликтующие ключевые слова или сведения о тематике"));
  Line(v.restart);
  // Only a side with a conflict gets a new share. The difference and ratio are recomputed in
  // either case, since a change on one side moves both.
  if (s_.LowConflict) s_.LowShare = Fixed4Share(s_.LowSumAdjusted, s_.WordCount);
  if (s_.HighConflict) s_.HighShare = Fixed4Share(s_.HighSumAdjusted, s_.WordCount);
  s_.ShareDifference = s_.LowShare - s_.HighShare;
  s_.ShareRatio = Fixed4Ratio(s_.HighSumAdjusted, s_.LowSumAdjusted);
  s_.*v.doneFlag = true;
  return Refinement::Recomputed;
}

// Compares the two criteria, with 0 standing for formal and 1 for free. Agreement ends the run;
// disagreement leads to one keyword refinement and, if that changes the shares, to a second round.
// Whatever is still mixed goes on to the extended analysis.
Next Run::Stage4() {
  Line("  *** Этап 4. Сопоставление и анализ данных ***");
  host_.StepProgress();

  for (;;) {
    Line("  Шаг 4.1. Анализ данных по первому критерию");
    // Refinement does not touch the average word length, so a second round gives the same first
    // verdict.
    if (s_.AvgWordLength > 60000) {
      s_.FirstVerdict = 0;
      Line("  Шаг 4.1 - выполнен. Средняя длина слова в исследуемом тексте характерна для формальных стилей");
    } else {
      s_.FirstVerdict = 1;
      Line("  Шаг 4.1 - выполнен. Средняя длина слова в исследуемом тексте характерна для свободных стилей");
    }

    // One record per round, added before the second criterion is known. Its second verdict stays
    // empty when the difference is exactly 0.
    outcome_.steps.comparisons.push_back({Groups(), s_.FirstVerdict, std::nullopt});
    Line("  Шаг 4.2. Анализ данных по второму критерию");
    // A difference of exactly 0 goes straight to the mixed line.
    if (s_.ShareDifference != 0) {
      // The difference is low minus high, so a larger low share speaks for the formal styles: 5%
      // against 3% gives 20000 and a verdict of 0.
      if (s_.ShareDifference > 0) {
        s_.SecondVerdict = 0;
        Line("  Шаг 4.2 - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для "
             "формальных стилей");
      } else {
        s_.SecondVerdict = 1;
        Line("  Шаг 4.2 - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для "
             "свободных стилей");
      }
      outcome_.steps.comparisons.back().secondVerdict = s_.SecondVerdict;
      Line("  Шаг 4.3. Сопоставление данных по первому и второму критериям");
      // Both verdicts are 0 or 1, so 2 means both say free, 0 means both say formal, and 1 is a
      // disagreement that falls through to the mixed line.
      s_.VerdictSum = static_cast<std::uint8_t>(s_.FirstVerdict + s_.SecondVerdict);
      if (s_.VerdictSum == 2) return Decide("4.3", true);
      if (s_.VerdictSum == 0) return Decide("4.3", false);
    }
    Line("  Шаг 4.3 - выполнен. Текст характеризуется признаками как формальных, так и свободных книжных стилей. "
           "Требуется дополнительный анализ");
    // Set by a refinement that has already run, so a second mixed round leaves the loop instead of
    // refining again.
    if (s_.RefinementDone) break;

    const Refinement r = RefineByKeywords(kRefinement44);
    if (r == Refinement::ListMissing || r == Refinement::ListError) return Next::Stop;
    if (r == Refinement::NoConflicts) break;
  }
  return ExtendedAnalysis();
}

// Repeats the group counts with the extended lists and judges them by three votes instead of the
// sign of the difference. If that stays mixed even after refinement, the sure groups decide the
// second criterion. Every path out returns Stop, as no stage follows.
Next Run::ExtendedAnalysis() {
  Line("  Уточняющий анализ не дал результатов. Требуется исследование с дополнительными словарными группами");
  std::string error;

  Line("  Шаг 4.5. Расчет количества слабо полисемантизованных словарных групп");
  // The counters still hold figures from stage 3 or from the last refined group, so they are
  // cleared before the new lists are counted.
  s_.LowGroupCount = 0;
  s_.HighGroupCount = 0;
  const std::string lowPath = ListPath(lists::kLowExtended);
  switch (CountGroups(lowPath, 1, error)) {
    case Pass::Missing: return FailMissingGroupList("4.5", "  Шаг 4.5 не выполнен: не найден список словарных групп. Анализ прерван");
    case Pass::Unreadable: return FailUnreadableList("4.5", lowPath, error);
    case Pass::Done: break;
  }
  s_.LowSum = s_.LowGroupCount;
  s_.LowShare = Fixed4Share(s_.LowGroupCount, s_.WordCount);
  LineRaw(W("  Шаг 4.5 - выполнен. Сумма - ") + Num(s_.LowGroupCount) + W(". Массовая доля - ") + Show(s_.LowShare) + "%");

  Line("  Шаг 4.6. Расчет количества сильно полисемантизованных словарных групп");
  const std::string highPath = ListPath(lists::kHighExtended);
  switch (CountGroups(highPath, 2, error)) {
    case Pass::Missing: return FailMissingGroupList("4.6", "  Шаг 4.6 не выполнен: не найден список словарных групп. Анализ прерван");
    case Pass::Unreadable: return FailUnreadableList("4.6", highPath, error);
    case Pass::Done: break;
  }
  s_.HighSum = s_.HighGroupCount;
  s_.HighShare = Fixed4Share(s_.HighGroupCount, s_.WordCount);
  LineRaw(W("  Шаг 4.6 - выполнен. Сумма - ") + Num(s_.HighGroupCount) + W(". Массовая доля - ") + Show(s_.HighShare) + "%");

  Line("  Шаг 4.7. Расчет разности словарных групп");
  s_.ShareDifference = s_.LowShare - s_.HighShare;
  LineRaw(W("  Шаг 4.7 - выполнен. Разность составляет ") + Show(s_.ShareDifference));

  Line("  Шаг 4.8. Расчет отношения словарных групп");
  s_.ShareRatio = Fixed4Ratio(s_.HighSum, s_.LowSum);
  LineRaw(W("  Шаг 4.8 - выполнен. Отношение составляет ") + Show(s_.ShareRatio));

  // Runs at most twice, like the loop in Stage4: only a recomputation leads to a second vote, and
  // ExtendedRefinementDone ends the loop after that.
  for (;;) {
    Line("  Шаг 4.10. Анализ данных по второму критерию");
    // Low 11% and high 7% give a difference of 40000, so this vote is 0; the high share of 70000
    // votes 1; the ratio of about 0.64 is below 0.75 and votes 0. One vote of three makes the
    // verdict formal. At exactly 30000 the difference still votes 1.
    s_.DifferenceVote = s_.ShareDifference > 30000 ? 0 : 1;
    s_.HighShareVote = s_.HighShare >= 67500 ? 1 : 0;
    s_.RatioVote = s_.ShareRatio >= 7500 ? 1 : 0;
    if (s_.DifferenceVote + s_.HighShareVote + s_.RatioVote < 2) {
      s_.SecondVerdict = 0;
      Line("  Шаг 4.10 - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для "
           "формальных стилей");
    } else {
      s_.SecondVerdict = 1;
      Line("  Шаг 4.10 - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для "
           "свободных стилей");
    }

    outcome_.steps.votes.push_back({Groups(), s_.DifferenceVote, s_.HighShareVote, s_.RatioVote, s_.SecondVerdict});
    Line("  Шаг 4.11. Сопоставление данных по первому и второму критериям");
    // FirstVerdict is still the one from step 4.1; only the second criterion has been judged anew.
    s_.VerdictSum = static_cast<std::uint8_t>(s_.FirstVerdict + s_.SecondVerdict);
    if (s_.VerdictSum == 2) return Decide("4.11", true);
    if (s_.VerdictSum == 0) return Decide("4.11", false);
    Line("  Шаг 4.11 - выполнен. Текст характеризуется признаками как формальных, так и свободных книжных стилей. "
         "Требуется дополнительный анализ");
    if (s_.ExtendedRefinementDone) break;

    const Refinement r = RefineByKeywords(kRefinement412);
    if (r == Refinement::ListMissing || r == Refinement::ListError) return Next::Stop;
    if (r == Refinement::NoConflicts) break;
  }

  Line("  Расширенный анализ не дал результатов. Требуется исследование по надежным словарным группам");

  Line("  Шаг 4.13. Проверка по надежным словарным группам");
  // Slots count from 1, in step with the loops below that run from 1 to SureGroupTotal.
  int nextSlot = 1;
  const std::string surePath = ListPath(lists::kSure);
  if (!fs::FileExists(surePath))
    return FailMissingGroupList("4.13", "  Шаг 4.13 не выполнен: не найден список словарных групп. Анализ прерван");
  ListFile list;
  if (!list.Open(surePath, error)) return FailUnreadableList("4.13", surePath, error);
  const std::string topic = host_.TopicLine();
  for (;;) {
    std::string badToken;
    const ListFile::PairResult pair = list.NextPair(s_.Sure, badToken);
    if (pair == ListFile::PairResult::Done) break;
    // The list is read to its end even when the table is full, so a bad threshold stops the run
    // wherever it stands.
    if (pair == ListFile::PairResult::BadThreshold) return FailBadThreshold(surePath, s_.Sure.name, badToken);
    // Comes before the table limit, so a group set aside for the topic takes no slot and leaves
    // room for a later one.
    if (TopicConflicts(topic, s_.Sure.name)) continue;
    // The table holds 33 groups; the ones beyond are ignored.
    if (nextSlot > kMaxSureGroups) continue;
    s_.SureGroupNames[nextSlot] = s_.Sure.name;
    s_.SureGroupThresholds[nextSlot] = s_.Sure.threshold;
    ++nextSlot;
    ++s_.SureGroupTotal;
  }
  std::vector<std::string> patterns;
  for (int k = 1; k <= s_.SureGroupTotal; ++k) patterns.push_back(" " + s_.SureGroupNames[k]);
  const std::vector<std::int32_t> hits = CountGroupsIn(s_, s_.WorkText, patterns, 2);
  StepFigures& steps = outcome_.steps;
  steps.reachedSureGroups = true;
  for (int k = 1; k <= s_.SureGroupTotal; ++k) {
    // The hits count from 0 while the slots count from 1, hence k - 1. A share equal to its
    // threshold counts as reached.
    s_.SureShare = Fixed4Share(hits[static_cast<size_t>(k - 1)], s_.WordCount);
    const bool reached = s_.SureShare >= s_.SureGroupThresholds[k];
    if (reached) ++s_.SureGroupHits;
    steps.sureGroups.push_back(
        {s_.SureGroupNames[k], s_.SureGroupThresholds[k], hits[static_cast<size_t>(k - 1)], s_.SureShare, reached});
  }
  steps.sureGroupHits = s_.SureGroupHits;
  // Free needs strictly more than half of the groups: 3 of 5 is free, but 2 of 4 is a tie and goes
  // to formal. An empty table compares 0 with 0 and also gives formal.
  if (static_cast<long double>(s_.SureGroupTotal) / 2 >= s_.SureGroupHits) {
    Line("  Шаг 4.13 - выполнен. Доля надежных словарных групп характерна для формальных стилей");
    s_.SecondVerdict = 0;
  } else {
    Line("  Шаг 4.13 - выполнен. Доля надежных словарных групп характерна для свободных стилей");
    s_.SecondVerdict = 1;
  }
  Line("  Начинаем повторное сопоставление");

  Line("  Шаг 4.14. Повторное сопоставление данных по первому и второму критериям");
  s_.VerdictSum = static_cast<std::uint8_t>(s_.FirstVerdict + s_.SecondVerdict);
  if (s_.VerdictSum == 2) return Decide("4.14", true);
  if (s_.VerdictSum == 0) return Decide("4.14", false);
  // Reached when the sum is 1: the sure groups contradict the word length and no further test is
  // left, so the run ends without choosing a style.
  if (!quiet_) host_.ShowUnclassifiedDialog();
  Line("  Шаг 4.14 - выполнен. Текст не удалось однозначно классифицировать");
  outcome_.verdict = Verdict::Unclassified;
  outcome_.decidedAt = "4.14";
  return Next::Stop;
}

// Runs after a verdict and after a stopped stage alike, so the two buttons disabled in Execute are
// enabled again in both cases. It also clears the host's text and topic, so nothing after it may
// rely on them.
void Run::EndOfRun() {
  Line("  Исследование завершено");
  protocol_.AddClosingLine();
  host_.SetProgressToMaximum();
  host_.SetStatus(W("анализ завершен"));
  host_.SetButtonEnabled(RunHost::Button::Protocol, true);
  host_.SetButtonEnabled(RunHost::Button::Start, true);
  host_.ClearText();
  host_.ClearTopicLine();
}

}  // namespace

// The state belongs to the caller and still holds the run's figures afterwards; the next run
// resets it at its start.
RunOutcome Analysis(RunState& state, RunHost& host, Protocol& protocol, const AnalysisOptions& options, bool Quiet) {
  Run run(state, host, protocol, options, Quiet);
  const RunOutcome outcome = run.Execute();
  // Must follow Execute, since the passes reuse this scratch memory from one to the next.
  ReleaseLargeScratch();  // the scratch kept between the passes of this run
  return outcome;
}

}  // namespace orna
