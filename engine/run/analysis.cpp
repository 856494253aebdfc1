#include "engine/run/analysis.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/dialog_texts.h"
#include "engine/passes/list_passes.h"
#include "engine/lists/lists_folder.h"
#include "engine/passes/normalisation.h"
#include "engine/run/preprocessing.h"
#include "engine/passes/primitives.h"
#include "engine/run/run_trace.h"
#include "engine/lists/word_list.h"
#include "platform/cp1251.h"
#include "platform/large_buffer.h"

namespace orna {
namespace {

using cp1251::W;
using namespace cp1251::literals;
using texts::kCaptionError;
using texts::kCaptionResult;
using texts::kCaptionWarning;

constexpr std::string_view kGroupListMissingText =
    "Ошибка анализатора: не найден файл со списком словарных групп. Анализ не может быть выполнен надлежащим образом.";
constexpr std::string_view kFreeResultText =
    "Результат анализа: исследованный текст принадлежит к одному из свободных книжных стилей (художественному или "
    "публицистическому).";
constexpr std::string_view kFormalResultText =
    "Результат анализа: исследованный текст принадлежит к одному из формальных книжных стилей (научному или "
    "официально-деловому).";
// The endings of the lines that steps 4.2 and 4.10, and 4.3 and 4.11, share.
constexpr std::string_view kPolysemyFormalEnding = cp1251::Literal<
    " - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для формальных стилей">;
constexpr std::string_view kPolysemyFreeEnding = cp1251::Literal<
    " - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для свободных стилей">;
constexpr std::string_view kMixedEnding = cp1251::Literal<
    " - выполнен. Текст характеризуется признаками как формальных, так и свободных книжных стилей. Требуется "
    "дополнительный анализ">;

// How a stage hands on: to the next stage, or to the end of the run.
enum class Next { Continue, Stop };

// A group-counting step: 3.1 and 4.5 count the weakly polysemantic groups,
// 3.2 and 4.6 the strongly polysemantic ones.
struct GroupCountStep {
  RunStep step;
  const char* list;
  GroupCounter counter;
  std::int32_t RunState::*count;
  std::int32_t RunState::*sum;
  Metric share;
};

const GroupCountStep kLowGroups31{RunStep::WeakGroups,      lists::kLow,       GroupCounter::Low,
                                  &RunState::LowGroupCount, &RunState::LowSum, Metric::LowShare};
const GroupCountStep kHighGroups32{RunStep::StrongGroups,     lists::kHigh,       GroupCounter::High,
                                   &RunState::HighGroupCount, &RunState::HighSum, Metric::HighShare};
const GroupCountStep kLowGroups45{RunStep::ExtendedWeakGroups, lists::kLowExtended, GroupCounter::Low,
                                  &RunState::LowGroupCount,    &RunState::LowSum,   Metric::LowShare};
const GroupCountStep kHighGroups46{RunStep::ExtendedStrongGroups, lists::kHighExtended, GroupCounter::High,
                                   &RunState::HighGroupCount,     &RunState::HighSum,   Metric::HighShare};

// The texts of the two keyword refinement passes.
struct RefinementVariant {
  const char* weakList;
  const char* strongList;
  RunStep step;              // 4.4 or 4.12
  std::string_view restart;  // Windows-1251
  bool RunState::*doneFlag;
};

const RefinementVariant kRefinement44{
    lists::kLow, lists::kHigh, RunStep::TopicRefinement,
    cp1251::Literal<"  Начинаем перерасчет показателей. Будет произведен повторный запуск 4 этапа">,
    &RunState::RefinementDone};
const RefinementVariant kRefinement412{
    lists::kLowExtended, lists::kHighExtended, RunStep::ExtendedTopicRefinement,
    cp1251::Literal<"  Начинаем перерасчет показателей. Будет произведен повторный запуск расширенного исследования">,
    &RunState::ExtendedRefinementDone};

enum class Refinement { ListMissing, NoConflicts, Recomputed, ListError };

class Run {
 public:
  Run(RunState& state, RunHost& host, Protocol& protocol, const AnalysisOptions& options, bool quiet)
      : s_(state), host_(host), protocol_(protocol), options_(options), quiet_(quiet) {}

  RunOutcome Execute();

 private:
  // Protocol and dialogs. The lines come in Windows-1251, most of them
  // converted when the program was compiled ("…"_w); the dialogs' texts are
  // UTF-8 here, as the windows share them, and are converted when shown.
  void Line(const std::string& cp1251) { protocol_.AddProtocolLine(cp1251); }
  void LineRaw(const std::string& cp1251) { protocol_.AddProtocolLine(cp1251); }
  // step is a step's number (ASCII), ending Windows-1251.
  void StepLine(std::string_view step, std::string_view ending) {
    std::string line = "  Шаг "_w;
    line.append(step).append(ending);
    LineRaw(line);
  }
  void StepLine(RunStep step, std::string_view ending) { StepLine(StepSpelling(step), ending); }
  void Dialog(std::string_view caption, std::string_view text) { host_.ShowMessageDialog(W(caption), W(text)); }
  std::string Show(Fixed4 value) const { return Fixed4ToText(value, protocol_.Settings().decimalSeparator); }
  static std::string Num(std::int64_t n) { return std::to_string(n); }

  // A failure that stops the run: its dialog, then its line.
  Next Fail(std::string_view caption, std::string_view text, std::string_view line) {
    Dialog(caption, text);
    return StopWithLine(W(line));
  }
  Next StopWithLine(const std::string& cp1251Line) {
    LineRaw(cp1251Line);
    outcome_.stoppedLine = cp1251Line;
    return Next::Stop;
  }
  Next FailMissingGroupList(RunStep step) {
    StopAt(RunStop::MissingList, step);
    Dialog(kCaptionError, kGroupListMissingText);
    return StopWithLine("  Шаг "_w + std::string(StepSpelling(step)) +
                        " не выполнен: не найден список словарных групп. Анализ прерван"_w);
  }
  // Notes for the reports where the run stopped short of a verdict.
  void StopAt(RunStop stop, RunStep step) {
    outcome_.steps.stop = stop;
    outcome_.steps.stoppedAt = step;
  }
  GroupFigures Groups() const { return {s_.LowShare, s_.HighShare, s_.ShareDifference, s_.ShareRatio}; }
  // Every write of a metric goes here, so that the outcome knows which
  // metrics this run computed.
  void SetMetric(Metric metric, Fixed4 value) {
    MetricIn(s_, metric) = value;
    outcome_.computedMetrics.Add(metric);
  }
  // A list that exists but cannot be read, or a threshold that is not a number.
  Next FailUnreadableList(RunStep step, const std::string& path, const std::string& reason);
  Next FailBadThreshold(const std::string& path, const std::string& group, const std::string& token);

  // A list's path as the messages name it; it is opened resolved against StartDir.
  std::string ListPath(const char* name) const { return listsDir_ + "/" + name; }
  std::string Resolved(const std::string& path) const { return ResolvedAgainst(s_.StartDir, path); }
  // Opens a list for a step; a list that exists but cannot be read is
  // reported and stops the run here, a missing one is left to the step.
  ListOpening OpenList(RunStep step, const std::string& path, ListFile& list);
  // Opens a list as the run has it: from the lists its trace read at its
  // start, or else from the folder or the options' bytes.
  ListOpening OpenRunList(const std::string& path, ListFile& list, std::string& error) const;

  bool InputChecks();
  void ReadSourceFigures();
  void HandOverSourceText();
  void Stage1();
  Next Stage2();
  Next Stage3();
  Next Stage4();
  Next ExtendedAnalysis();
  Next ReliableGroups();
  void EndOfRun();

  Next CountGroupList(const GroupCountStep& step);
  Refinement RefineByKeywords(const RefinementVariant& variant);
  bool TopicConflicts(std::string_view topic, std::string_view group) const;
  void SecondCriterionLine(std::string_view step, bool free);
  Next Decide(RunStep step, bool free);
  // Steps 4.3, 4.11 and 4.14: VerdictSum, and whether both criteria say
  // the same (2 free, 0 formal; 1 is mixed).
  bool CriteriaAgree();

  RunState& s_;
  RunHost& host_;
  Protocol& protocol_;
  const AnalysisOptions& options_;
  const bool quiet_;
  std::string listsDir_;  // the options' folder, or the default one of StartDir
  RunOutcome outcome_;
  // The word starts of WorkText, which stays as it is after stage 1, shared
  // by every group list of the run.
  std::optional<WordStartIndex> workStarts_;
  // What stage 2 reads of SourceText, read from it before stage 1, so that
  // a host may have SourceText go as soon as step 1.1 has made WorkText of
  // it. The text does not change in between, so the figures are the same.
  struct SourceFigures {
    std::int64_t symbols = 0;
    ListOpening punctuation = ListOpening::Missing;
    std::string punctuationError;
    ListFile punctuationList;            // opened, not yet read: step 2.2 reads it
    std::int32_t serviceSymbolHits = 0;  // what the searches of step 2.2 add to HitCount
    std::int32_t wordStarts = 0;         // step 2.3's count
  } source_;
};

Next Run::FailUnreadableList(RunStep step, const std::string& path, const std::string& reason) {
  outcome_.listError = true;
  StopAt(RunStop::UnreadableList, step);
  const std::string file = cp1251::FromUtf8(path);
  host_.ShowMessageDialog(W(kCaptionError), "Ошибка анализатора: не удалось прочитать файл со списком "_w + file +
                                                " (" + W(reason) +
                                                "). Анализ не может быть выполнен надлежащим образом."_w);
  return StopWithLine("  Шаг "_w + std::string(StepSpelling(step)) + " не выполнен: не удалось прочитать список "_w +
                      file + ". Анализ прерван"_w);
}

Next Run::FailBadThreshold(const std::string& path, const std::string& group, const std::string& token) {
  outcome_.listError = true;
  StopAt(RunStop::UnreadableList, RunStep::ReliableGroups);
  const std::string file = cp1251::FromUtf8(path);
  host_.ShowMessageDialog(W(kCaptionError), "Ошибка анализатора: в файле со списком "_w + file +
                                                " порог словарной группы "_w + group + " не является числом: "_w +
                                                token + ". Анализ не может быть выполнен надлежащим образом."_w);
  return StopWithLine("  Шаг 4.13 не выполнен: порог словарной группы "_w + group + " в списке "_w + file +
                      " не является числом. Анализ прерван"_w);
}

ListOpening Run::OpenRunList(const std::string& path, ListFile& list, std::string& error) const {
  if (options_.trace && options_.trace->lists.Taken()) return options_.trace->lists.Open(path, list, error);
  return OpenWordList(Resolved(path), list, error, options_.listBytes.get());
}

ListOpening Run::OpenList(RunStep step, const std::string& path, ListFile& list) {
  std::string error;
  const ListOpening opening = OpenRunList(path, list, error);
  if (opening == ListOpening::Unreadable) FailUnreadableList(step, path, error);
  return opening;
}

RunOutcome Run::Execute() {
  s_.ResetForRun();
  s_.SourceText = host_.Text();
  listsDir_ = options_.listsDir.empty() ? DefaultListsFolder(s_.StartDir) : options_.listsDir;
  RunTrace* const trace = options_.trace;
  if (trace) {
    // The lists the explanation will need, read now, once: the run reads
    // them from here too, so that both see the same bytes.
    *trace = RunTrace{};
    trace->lists = ReadRunLists([this](const char* name) { return Resolved(ListPath(name)); }, options_.listBytes);
  }
  NormaliseText(s_.SourceText, trace ? &trace->normalised : nullptr);
  // Room for the two spaces step 1.1 puts in front, on huge pages when long.
  ReserveLarge(s_.WorkText, s_.SourceText.size() + 2);
  Line("  Исследование запущено"_w);

  if (!InputChecks()) {
    s_.WorkText = s_.SourceText;
    HandOverSourceText();
    outcome_.steps.stop = RunStop::InputChecks;
    return outcome_;
  }
  outcome_.passedChecks = true;

  Line("  Длина текста для анализа достаточна. Начинаем обработку"_w);
  host_.SetButtonEnabled(RunHost::Button::Protocol, false);
  host_.SetButtonEnabled(RunHost::Button::Start, false);

  ReadSourceFigures();
  Stage1();
  // The scratch stage 1 kept is sized for the text before its removals, and
  // its pages stay resident: the group counts would take it on top of
  // their own arrays, which the lists then share.
  ReleaseLargeScratch();
  workStarts_.emplace(s_.WorkText);
  if (!outcome_.listError && Stage2() == Next::Continue && Stage3() == Next::Continue) Stage4();
  // The explanation counts in WorkText itself what the run did not count.
  if (trace && trace->preprocessed &&
      (outcome_.steps.reachedSureGroups || !trace->weak.located.complete || !trace->strong.located.complete)) {
    trace->workText = s_.WorkText;
    trace->hasWorkText = true;
  }
  EndOfRun();
  workStarts_.reset();  // before the run's scratch is given back
  return outcome_;
}

bool Run::InputChecks() {
  if (s_.SourceText.empty()) {
    Fail(kCaptionWarning, "Предупреждение анализатора: вы не ввели текст для исследования.",
         "  Не задан текст для анализа");
    return false;
  }
  if (s_.SourceText.size() < kMinTextBytes) {
    Dialog(kCaptionWarning,
           "Предупреждение анализатора: вы ввели слишком короткий текст. Пожалуйста, введите текст, длина которого "
           "превышает 5 000 знаков.");
    StopWithLine("  Текст для анализа слишком короткий. Его длина составляет "_w +
                 Num(static_cast<std::int64_t>(s_.SourceText.size())) + " символов."_w);
    return false;
  }
  if (host_.TopicLine().empty()) {
    Dialog(kCaptionWarning,
           "Предупреждение анализатора: вы не ввели название текста либо ключевые слова. Рекомендуется задать сведения "
           "о тематике. Если вы хотите провести анализ без указания этих сведений, введите в строку один пробел.");
    return false;
  }
  return true;
}

void Run::ReadSourceFigures() {
  source_.symbols = static_cast<std::int64_t>(s_.SourceText.size());
  source_.punctuation = OpenRunList(ListPath(lists::kPunctuation), source_.punctuationList, source_.punctuationError);
  if (source_.punctuation != ListOpening::Opened) return;
  // Step 2.2 takes the list's last entry as read from it then.
  std::vector<std::string> patterns = *source_.punctuationList.Entries();
  patterns.insert(patterns.end(), {" ", "\r", "\n"});
  // Search with every pattern on a copy of SourceText in ScanText; nothing
  // reads the consumed copy, so the counts are read from SourceText itself.
  const std::int32_t before = s_.HitCount;
  CountEach(s_, s_.SourceText, patterns);
  source_.serviceSymbolHits = s_.HitCount - before;
  s_.HitCount = before;
  // SearchWord with CR LF, LF and a space on a copy of SourceText, each call
  // taken back by one: read from SourceText itself, as step 2.2.
  source_.wordStarts = CountWordStarts(s_.SourceText);
}

void Run::HandOverSourceText() {
  if (!options_.takeSourceText) return;
  options_.takeSourceText(s_.SourceText);
  std::string().swap(s_.SourceText);
}

void Run::Stage1() {
  Line("  *** Этап 1. Предварительная обработка текста ***"_w);
  host_.StepProgress();

  // WorkText starts as a copy of SourceText; step 1.1 makes it from SourceText in one pass.
  const std::string path = ListPath(lists::kServiceWords);
  const Stage1Result stage = orna::Stage1(
      s_, s_.SourceText, [&](ListFile& list, std::string& error) { return OpenRunList(path, list, error); },
      options_.trace,
      [this](Stage1Step step, bool done) {
        switch (step) {
          case Stage1Step::Punctuation:
            Line(done ? "  Шаг 1.1 - выполнен"_w : "  Шаг 1.1. Удаление знаков препинания"_w);
            // WorkText is made: nothing of the run reads SourceText any more.
            if (done) HandOverSourceText();
            break;
          case Stage1Step::Capitals:
            Line(done ? "  Шаг 1.2 - выполнен"_w : "  Шаг 1.2. Удаление инициалов, имен собственных, аббревиатур"_w);
            break;
          case Stage1Step::ServiceWords:
            Line("  Шаг 1.3. Удаление служебных слов"_w);
            break;
        }
      });
  switch (stage.serviceWords) {
    case ListUse::Done:
      Line("  Шаг 1.3 - выполнен"_w);
      Line("  Результат предварительной обработки сохранен"_w);
      break;
    case ListUse::Missing:
      // Not a failure: the run goes on without the service words removed.
      Dialog(kCaptionError,
             "Ошибка анализатора: не найден файл со списком служебных слов. Очистка не может быть выполнена "
             "надлежащим образом.");
      Line("  Шаг 1.3 не выполнен: не найден список служебных слов для очистки. При анализе возможны погрешности"_w);
      break;
    case ListUse::Unreadable:
      FailUnreadableList(RunStep::ServiceWords, path, stage.error);
      break;
  }
}

Next Run::Stage2() {
  Line("  *** Этап 2. Расчет данных по первому детектирующему критерию ***"_w);
  host_.StepProgress();

  const std::int64_t symbols = source_.symbols;
  Line("  Шаг 2.1. Расчет общего количества символов в тексте"_w);
  // "cимволов" begins with a Latin "c" here, and must keep it: the line is the analyser's own.
  LineRaw("  Шаг 2.1 - выполнен. В исследуемом тексте "_w + Num(symbols) + " cимволов"_w);

  Line("  Шаг 2.2. Расчет количества неслужебных символов в тексте"_w);
  // The list was opened, and the text counted, before stage 1 (ReadSourceFigures).
  switch (source_.punctuation) {
    case ListOpening::Missing:
      StopAt(RunStop::MissingList, RunStep::ServiceSymbols);
      return Fail(kCaptionError,
                  "Ошибка анализатора: не найден файл со списком знаков препинания. Анализ не может быть выполнен "
                  "надлежащим образом.",
                  "  Шаг 2.2 не выполнен: не найден список знаков препинания. Анализ прерван");
    case ListOpening::Unreadable:
      return FailUnreadableList(RunStep::ServiceSymbols, ListPath(lists::kPunctuation), source_.punctuationError);
    case ListOpening::Opened:
      break;
  }
  // The state keeps the entry last read from a list, as reading it does.
  if (const auto entries = source_.punctuationList.Entries(); !entries->empty()) s_.ListLine = entries->back();
  s_.HitCount += source_.serviceSymbolHits;
  outcome_.serviceSymbols = s_.HitCount;
  const std::int64_t letters = symbols - s_.HitCount;
  LineRaw("  Шаг 2.2 - выполнен. В исследуемом тексте найдено "_w + Num(s_.HitCount) +
          " служебных символов. Соответственно, количество букв в тексте составляет "_w + Num(letters));

  Line("  Шаг 2.3. Расчет количества слов в тексте"_w);
  s_.WordCount = source_.wordStarts;
  outcome_.steps.wordCount = s_.WordCount;
  if (s_.WordCount < kMinWords) {
    StopAt(RunStop::TooFewWords, RunStep::WordCount);
    return Fail(kCaptionError,
                "Ошибка анализатора: количество слов в тексте слишком мало. Возможно, введенный текст характеризуется "
                "некорректным оформлением. Убедитесь, что слова в тексте отделены друг от друга корректно.",
                "  Шаг 2.3 не выполнен: количество признаков начала слова ничтожно мало. Анализ прерван");
  }
  LineRaw("  Шаг 2.3 - выполнен. В исследуемом тексте найдено "_w + Num(s_.WordCount) + " признаков начала слова"_w);

  Line("  Шаг 2.4. Расчет средней длины слова в тексте"_w);
  SetMetric(Metric::AvgWordLength, Fixed4Quotient(letters, s_.WordCount));
  LineRaw("  Шаг 2.4 - выполнен. Средняя длина слова - "_w + Show(s_.AvgWordLength));
  outcome_.steps.avgWordLength = s_.AvgWordLength;
  if (s_.AvgWordLength < kMinAvgWordLength) {
    StopAt(RunStop::ShortWords, RunStep::AvgWordLength);
    return Fail(kCaptionError,
                "Ошибка анализатора: средняя длина слова слишком мала. Вероятно, во введенном в анализатор образце "
                "слишком мало полезного текста, подлежащего исследованию.",
                "  Шаг 2.4 не выполнен: показатель средней длины слова слишком мал. Анализ прерван");
  }
  return Next::Continue;
}

Next Run::CountGroupList(const GroupCountStep& step) {
  StepLine(step.step, step.counter == GroupCounter::Low
                          ? ". Расчет количества слабо полисемантизованных словарных групп"_w
                          : ". Расчет количества сильно полисемантизованных словарных групп"_w);
  ListFile list;
  switch (OpenList(step.step, ListPath(step.list), list)) {
    case ListOpening::Missing:
      return FailMissingGroupList(step.step);
    case ListOpening::Unreadable:
      return Next::Stop;
    case ListOpening::Opened:
      break;
  }
  std::vector<std::string> patterns;
  const auto entries = list.Entries();
  patterns.reserve(entries->size());
  for (const std::string& entry : *entries) patterns.push_back(" " + entry);
  if (!entries->empty()) s_.ListLine = entries->back();
  // SearchLetter with every entry on a copy of WorkText: the counts are
  // taken from WorkText itself, which stays.
  RunTrace::GroupPass* traced = nullptr;
  if (options_.trace && step.step == RunStep::WeakGroups) traced = &options_.trace->weak;
  if (options_.trace && step.step == RunStep::StrongGroups) traced = &options_.trace->strong;
  const std::vector<std::int32_t> counts =
      CountGroupsIn(s_, s_.WorkText, patterns, step.counter, &*workStarts_, traced ? &traced->located : nullptr);
  if (traced) {
    // A list the one pass cannot take is counted call by call, which tells
    // no places: they are found by the same calls on a copy that carries them.
    if (!traced->located.complete)
      traced->located.complete = LocateCountedGroups(s_.WorkText, patterns, counts, traced->located.hits);
    traced->patterns = patterns;
  }

  s_.*step.sum = s_.*step.count;
  SetMetric(step.share, Fixed4Share(s_.*step.count, s_.WordCount));
  LineRaw("  Шаг "_w + std::string(StepSpelling(step.step)) + " - выполнен. Сумма - "_w + Num(s_.*step.count) +
          ". Массовая доля - "_w + Show(MetricIn(s_, step.share)) + "%");
  // The sums as the protocol shows them, for the reports that compare with them.
  if (step.step == RunStep::WeakGroups) outcome_.steps.weakSum = s_.*step.count;
  if (step.step == RunStep::StrongGroups) outcome_.steps.strongSum = s_.*step.count;
  return Next::Continue;
}

Next Run::Stage3() {
  Line("  *** Этап 3. Расчет данных по второму детектирующему критерию ***"_w);
  host_.StepProgress();

  if (CountGroupList(kLowGroups31) == Next::Stop || CountGroupList(kHighGroups32) == Next::Stop) return Next::Stop;
  outcome_.steps.stage3 = Groups();
  if (!(s_.LowShare >= kMinGroupShare || s_.HighShare >= kMinGroupShare)) {
    StopAt(RunStop::SmallShares, RunStep::GroupSharesGate);
    return Fail(kCaptionError,
                "Ошибка анализатора: массовые доли характеристических словарных групп ничтожно малы. Вероятно, вы "
                "ввели в анализатор текст на иностранном языке. Данная программа может обрабатывать только "
                "русскоязычные тексты.",
                "  Недостаточно данных для исследования. Анализ прерван");
  }

  Line("  Шаг 3.3. Расчет разности словарных групп"_w);
  SetMetric(Metric::ShareDifference, s_.LowShare - s_.HighShare);
  LineRaw("  Шаг 3.3 - выполнен. Разность составляет "_w + Show(s_.ShareDifference));

  Line("  Шаг 3.4. Расчет отношения словарных групп"_w);
  SetMetric(Metric::ShareRatio, Fixed4Ratio(s_.HighGroupCount, s_.LowGroupCount));
  LineRaw("  Шаг 3.4 - выполнен. Отношение составляет "_w + Show(s_.ShareRatio));
  outcome_.steps.stage3 = Groups();
  outcome_.steps.stage3Complete = true;
  return Next::Continue;
}

void Run::SecondCriterionLine(std::string_view step, bool free) {
  StepLine(step, free ? kPolysemyFreeEnding : kPolysemyFormalEnding);
}

Next Run::Decide(RunStep step, bool free) {
  if (!quiet_) Dialog(kCaptionResult, free ? kFreeResultText : kFormalResultText);
  StepLine(step, free ? " - выполнен. Текст принадлежит к художественному либо публицистическому стилю. Дополнительный "
                        "анализ не требуется"_w
                      : " - выполнен. Текст принадлежит к научному либо официально-деловому стилю. Дополнительный "
                        "анализ не требуется"_w);
  outcome_.verdict = free ? Verdict::Free : Verdict::Formal;
  outcome_.decidedAt = step;
  return Next::Stop;
}

bool Run::CriteriaAgree() {
  s_.VerdictSum = static_cast<std::uint8_t>(s_.FirstVerdict + s_.SecondVerdict);
  return s_.VerdictSum != 1;
}

bool Run::TopicConflicts(std::string_view topic, std::string_view group) const {
  return (!topic.empty() && group == topic.substr(0, 1)) ||
         topic.find(" " + std::string(group)) != std::string_view::npos;
}

Refinement Run::RefineByKeywords(const RefinementVariant& v) {
  StepLine(v.step, ". Уточняющий анализ"_w);
  s_.KeywordText = host_.TopicLine();
  for (const char* mark : kPunctuationMarks) RemovalSKW(s_, mark, 1, false);
  RemovalSKW(s_, "  ", 2, true);

  struct Side {
    const char* list;
    GroupCounter counter;
    std::int32_t RunState::*count;
    std::int32_t RunState::*sum;
    std::int32_t RunState::*adjusted;
  };
  const Side sides[] = {
      {v.weakList, GroupCounter::Low, &RunState::LowGroupCount, &RunState::LowSum, &RunState::LowSumAdjusted},
      {v.strongList, GroupCounter::High, &RunState::HighGroupCount, &RunState::HighSum, &RunState::HighSumAdjusted},
  };
  for (const Side& side : sides) {
    s_.*side.adjusted = s_.*side.sum;
    ListFile list;
    switch (OpenList(v.step, ListPath(side.list), list)) {
      case ListOpening::Missing:
        FailMissingGroupList(v.step);
        return Refinement::ListMissing;
      case ListOpening::Unreadable:
        return Refinement::ListError;
      case ListOpening::Opened:
        break;
    }
    // Each conflicting group is counted with SearchLetter, its counter set
    // to 0 first, in one copy of WorkText per side: the counts of the groups
    // one after another are those of CountGroupsIn over them in order.
    std::vector<std::string> conflicting;
    while (list.NextEntry(s_.ListLine)) {
      if (!TopicConflicts(s_.KeywordText, s_.ListLine)) continue;
      LineRaw("  Обнаружена конфликтующая словарная группа "_w + s_.ListLine);
      conflicting.push_back(" " + s_.ListLine);
    }
    if (!conflicting.empty()) {
      for (const std::int32_t hits : CountGroupsIn(s_, s_.WorkText, conflicting, side.counter, &*workStarts_))
        s_.*side.adjusted -= hits;
      s_.*side.count = s_.HitCount;  // the last group's count
    }
  }

  if (s_.LowSumAdjusted != s_.LowSum) s_.LowConflict = true;
  if (s_.HighSumAdjusted != s_.HighSum) s_.HighConflict = true;
  if (!s_.LowConflict && !s_.HighConflict) {
    StepLine(v.step,
             " - выполнен. Конфликтующих ключевых слов или сведений о тематике не обнаружено. Требуется анализ "
             "надежных словарных групп"_w);
    s_.*v.doneFlag = true;
    return Refinement::NoConflicts;
  }
  StepLine(v.step, " - выполнен. Обнаружены конфликтующие ключевые слова или сведения о тематике"_w);
  Line(std::string(v.restart));
  if (s_.LowConflict) SetMetric(Metric::LowShare, Fixed4Share(s_.LowSumAdjusted, s_.WordCount));
  if (s_.HighConflict) SetMetric(Metric::HighShare, Fixed4Share(s_.HighSumAdjusted, s_.WordCount));
  SetMetric(Metric::ShareDifference, s_.LowShare - s_.HighShare);
  SetMetric(Metric::ShareRatio, Fixed4Ratio(s_.HighSumAdjusted, s_.LowSumAdjusted));
  s_.*v.doneFlag = true;
  return Refinement::Recomputed;
}

Next Run::Stage4() {
  Line("  *** Этап 4. Сопоставление и анализ данных ***"_w);
  host_.StepProgress();

  for (;;) {
    Line("  Шаг 4.1. Анализ данных по первому критерию"_w);
    if (s_.AvgWordLength > kFormalAvgWordLength) {
      s_.FirstVerdict = 0;
      Line("  Шаг 4.1 - выполнен. Средняя длина слова в исследуемом тексте характерна для формальных стилей"_w);
    } else {
      s_.FirstVerdict = 1;
      Line("  Шаг 4.1 - выполнен. Средняя длина слова в исследуемом тексте характерна для свободных стилей"_w);
    }

    outcome_.steps.comparisons.push_back({Groups(), s_.FirstVerdict, std::nullopt});
    Line("  Шаг 4.2. Анализ данных по второму критерию"_w);
    // A difference of exactly 0 goes straight to the mixed line.
    if (s_.ShareDifference != kNeutralShareDifference) {
      s_.SecondVerdict = s_.ShareDifference > kNeutralShareDifference ? 0 : 1;
      SecondCriterionLine("4.2", s_.SecondVerdict == 1);
      outcome_.steps.comparisons.back().secondVerdict = s_.SecondVerdict;
      Line("  Шаг 4.3. Сопоставление данных по первому и второму критериям"_w);
      if (CriteriaAgree()) return Decide(RunStep::Comparison, s_.VerdictSum == 2);
    }
    StepLine(RunStep::Comparison, kMixedEnding);
    if (s_.RefinementDone) break;

    const Refinement r = RefineByKeywords(kRefinement44);
    if (r == Refinement::ListMissing || r == Refinement::ListError) return Next::Stop;
    if (r == Refinement::NoConflicts) break;
  }
  return ExtendedAnalysis();
}

Next Run::ExtendedAnalysis() {
  Line("  Уточняющий анализ не дал результатов. Требуется исследование с дополнительными словарными группами"_w);
  s_.LowGroupCount = 0;
  s_.HighGroupCount = 0;
  if (CountGroupList(kLowGroups45) == Next::Stop || CountGroupList(kHighGroups46) == Next::Stop) return Next::Stop;

  Line("  Шаг 4.7. Расчет разности словарных групп"_w);
  SetMetric(Metric::ShareDifference, s_.LowShare - s_.HighShare);
  LineRaw("  Шаг 4.7 - выполнен. Разность составляет "_w + Show(s_.ShareDifference));

  Line("  Шаг 4.8. Расчет отношения словарных групп"_w);
  SetMetric(Metric::ShareRatio, Fixed4Ratio(s_.HighSum, s_.LowSum));
  LineRaw("  Шаг 4.8 - выполнен. Отношение составляет "_w + Show(s_.ShareRatio));

  for (;;) {
    Line("  Шаг 4.10. Анализ данных по второму критерию"_w);
    s_.DifferenceVote = s_.ShareDifference > kFormalShareDifference ? 0 : 1;
    s_.HighShareVote = s_.HighShare >= kFreeHighShare ? 1 : 0;
    s_.RatioVote = s_.ShareRatio >= kFreeShareRatio ? 1 : 0;
    s_.SecondVerdict = s_.DifferenceVote + s_.HighShareVote + s_.RatioVote < kFreeVotesNeeded ? 0 : 1;
    SecondCriterionLine("4.10", s_.SecondVerdict == 1);
    outcome_.steps.votes.push_back({Groups(), s_.DifferenceVote, s_.HighShareVote, s_.RatioVote, s_.SecondVerdict});

    Line("  Шаг 4.11. Сопоставление данных по первому и второму критериям"_w);
    if (CriteriaAgree()) return Decide(RunStep::ExtendedComparison, s_.VerdictSum == 2);
    StepLine(RunStep::ExtendedComparison, kMixedEnding);
    if (s_.ExtendedRefinementDone) break;

    const Refinement r = RefineByKeywords(kRefinement412);
    if (r == Refinement::ListMissing || r == Refinement::ListError) return Next::Stop;
    if (r == Refinement::NoConflicts) break;
  }
  return ReliableGroups();
}

Next Run::ReliableGroups() {
  Line("  Расширенный анализ не дал результатов. Требуется исследование по надежным словарным группам"_w);

  Line("  Шаг 4.13. Проверка по надежным словарным группам"_w);
  int nextSlot = 1;
  const std::string surePath = ListPath(lists::kSure);
  ListFile list;
  switch (OpenList(RunStep::ReliableGroups, surePath, list)) {
    case ListOpening::Missing:
      return FailMissingGroupList(RunStep::ReliableGroups);
    case ListOpening::Unreadable:
      return Next::Stop;
    case ListOpening::Opened:
      break;
  }
  const std::string topic = host_.TopicLine();
  for (;;) {
    std::string badToken;
    const ListFile::PairResult pair = list.NextPair(s_.Sure, badToken);
    if (pair == ListFile::PairResult::Done) break;
    if (pair == ListFile::PairResult::BadThreshold) return FailBadThreshold(surePath, s_.Sure.name, badToken);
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
  const std::vector<std::int32_t> hits = CountGroupsIn(s_, s_.WorkText, patterns, GroupCounter::High, &*workStarts_);
  StepFigures& steps = outcome_.steps;
  steps.reachedSureGroups = true;
  for (int k = 1; k <= s_.SureGroupTotal; ++k) {
    s_.SureShare = Fixed4Share(hits[static_cast<size_t>(k - 1)], s_.WordCount);
    const bool reached = s_.SureShare >= s_.SureGroupThresholds[k];
    if (reached) ++s_.SureGroupHits;
    steps.sureGroups.push_back(
        {s_.SureGroupNames[k], s_.SureGroupThresholds[k], hits[static_cast<size_t>(k - 1)], s_.SureShare, reached});
  }
  steps.sureGroupHits = s_.SureGroupHits;
  if (!ReliableGroupsSayFree(s_.SureGroupHits, s_.SureGroupTotal)) {
    Line("  Шаг 4.13 - выполнен. Доля надежных словарных групп характерна для формальных стилей"_w);
    s_.SecondVerdict = 0;
  } else {
    Line("  Шаг 4.13 - выполнен. Доля надежных словарных групп характерна для свободных стилей"_w);
    s_.SecondVerdict = 1;
  }
  Line("  Начинаем повторное сопоставление"_w);

  Line("  Шаг 4.14. Повторное сопоставление данных по первому и второму критериям"_w);
  if (CriteriaAgree()) return Decide(RunStep::FinalComparison, s_.VerdictSum == 2);
  if (!quiet_) host_.ShowUnclassifiedDialog();
  Line("  Шаг 4.14 - выполнен. Текст не удалось однозначно классифицировать"_w);
  outcome_.verdict = Verdict::Unclassified;
  outcome_.decidedAt = RunStep::FinalComparison;
  return Next::Stop;
}

void Run::EndOfRun() {
  Line("  Исследование завершено"_w);
  protocol_.AddClosingLine();
  host_.SetProgressToMaximum();
  host_.SetStatus("анализ завершен"_w);
  host_.SetButtonEnabled(RunHost::Button::Protocol, true);
  host_.SetButtonEnabled(RunHost::Button::Start, true);
  host_.ClearText();
  host_.ClearTopicLine();
}

}  // namespace

MetricSource SourceOf(const RunOutcome& outcome, Metric metric) {
  return outcome.computedMetrics.Has(metric) ? MetricSource::Computed : MetricSource::CarriedOver;
}

RunOutcome Analysis(RunState& state, RunHost& host, Protocol& protocol, const AnalysisOptions& options, bool Quiet) {
  Run run(state, host, protocol, options, Quiet);
  const RunOutcome outcome = run.Execute();
  ReleaseLargeScratch();  // the scratch kept between the passes of this run
  return outcome;
}

}  // namespace orna
