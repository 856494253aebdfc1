// Whole analysis runs over small made-up texts and word lists, compared with
// the protocol and dialogs they must produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "platform/large_buffer.h"
#include "tests/support/recording_host.h"

namespace orna::testing {
namespace {

using Lines = std::vector<std::string>;

// The host under test records a dialog as an event that starts with its title in square brackets,
// while protocol lines start with a space or a bar. Tests tell the two apart by that first
// character, so a dialog text kept here must keep its bracketed prefix.
constexpr const char* kFree =
    "[Результат] Результат анализа: исследованный текст принадлежит к одному из свободных книжных стилей "
    "(художественному или публицистическому).";
constexpr const char* kFormal =
    "[Результат] Результат анализа: исследованный текст принадлежит к одному из формальных книжных стилей (научному "
    "или официально-деловому).";
// The same dialog stands for whichever group list is missing: weak, strong, extended or reliable.
// Only the protocol line that follows it names the step, so the tests check the two together.
constexpr const char* kGroupListMissing =
    "[Ошибка] Ошибка анализатора: не найден файл со списком словарных групп. Анализ не может быть выполнен надлежащим "
    "образом.";

// Checks that want appears in events in this order (other events may stand between).
void ExpectInOrder(const Lines& events, const Lines& want) {
  // The position only moves forward. Stepping past a match means a line wanted twice must also
  // occur twice, as the repeated steps 4.1 to 4.3 do. An empty want passes.
  auto it = events.begin();
  for (const std::string& w : want) {
    it = std::find(it, events.end(), w);
    // A failed assertion leaves this helper only: the calling test goes on with its later checks.
    // Stopping here also keeps the step below from moving past the end.
    ASSERT_NE(it, events.end()) << "missing, or out of order: " << w;
    ++it;
  }
}

// Checks that events end with want.
void ExpectEndsWith(const Lines& events, const Lines& want) {
  // The size check must come first and be fatal: with fewer events than wanted lines, the
  // subtraction below would point before the beginning of the vector.
  ASSERT_GE(events.size(), want.size());
  // The count is made signed before it is subtracted from an iterator. Comparing whole vectors
  // also rules out extra events between the wanted lines or after them, which ExpectInOrder lets
  // through.
  EXPECT_EQ(Lines(events.end() - static_cast<long>(want.size()), events.end()), want);
}

// The opening of the protocol when the input checks pass and step 1.3 finds its word list. Without
// that list step 1.3 reports otherwise and the closing line about the saved result is absent, so
// this constant does not fit such a run.
const Lines kStage1 = {
    "  Исследование запущено",
    "  Длина текста для анализа достаточна. Начинаем обработку",
    "  *** Этап 1. Предварительная обработка текста ***",
    "  Шаг 1.1. Удаление знаков препинания",
    "  Шаг 1.1 - выполнен",
    "  Шаг 1.2. Удаление инициалов, имен собственных, аббревиатур",
    "  Шаг 1.2 - выполнен",
    "  Шаг 1.3. Удаление служебных слов",
    "  Шаг 1.3 - выполнен",
    "  Результат предварительной обработки сохранен",
};

// Joins the parts in the order given, so that a test can put the shared opening before the lines
// of its own and compare the whole protocol at once.
Lines Concat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// 1000 five-letter words: 100 of the strong group мир, 50 of the weak group инф.
std::string ShortFreeText() { return WordsText({{"мирок", 100}, {"инфор", 50}, {"ладно", 850}}); }
// The same with the weak group twice as frequent as the strong one.
std::string ShortMixedText() { return WordsText({{"инфор", 100}, {"мирок", 50}, {"ладно", 850}}); }

// Follows the shortest way to a verdict: both criteria agree at step 4.3, so no refinement
// follows. It is the test that compares the complete protocol line by line; most others look at a
// part of it.
TEST(AnalysisRun, FreeVerdictAtFirstComparison) {
  RunFixture fx;
  WriteLists(fx);
  const RunOutcome out = fx.Run(ShortFreeText(), "пример");
  // The numbers follow from the text: 1000 words of five letters with one separator each make 6000
  // characters, 1000 of them not letters, and 5000 / 1000 gives the average of 5. The weak group
  // has 50 of 1000 words (5 %), the strong one 100 (10 %). The difference is weak minus strong, 5
  // - 10 = -5, and the ratio is strong over weak, 10 / 5 = 2.
  const Lines want =
      Concat({kStage1,
              {
                  "  *** Этап 2. Расчет данных по первому детектирующему критерию ***",
                  "  Шаг 2.1. Расчет общего количества символов в тексте",
                  "  Шаг 2.1 - выполнен. В исследуемом тексте 6000 cимволов",
                  "  Шаг 2.2. Расчет количества неслужебных символов в тексте",
                  "  Шаг 2.2 - выполнен. В исследуемом тексте найдено 1000 служебных символов. Соответственно, "
                  "количество букв в тексте составляет 5000",
                  "  Шаг 2.3. Расчет количества слов в тексте",
                  "  Шаг 2.3 - выполнен. В исследуемом тексте найдено 1000 признаков начала слова",
                  "  Шаг 2.4. Расчет средней длины слова в тексте",
                  "  Шаг 2.4 - выполнен. Средняя длина слова - 5",
                  "  *** Этап 3. Расчет данных по второму детектирующему критерию ***",
                  "  Шаг 3.1. Расчет количества слабо полисемантизованных словарных групп",
                  "  Шаг 3.1 - выполнен. Сумма - 50. Массовая доля - 5%",
                  "  Шаг 3.2. Расчет количества сильно полисемантизованных словарных групп",
                  "  Шаг 3.2 - выполнен. Сумма - 100. Массовая доля - 10%",
                  "  Шаг 3.3. Расчет разности словарных групп",
                  "  Шаг 3.3 - выполнен. Разность составляет -5",
                  "  Шаг 3.4. Расчет отношения словарных групп",
                  "  Шаг 3.4 - выполнен. Отношение составляет 2",
                  "  *** Этап 4. Сопоставление и анализ данных ***",
                  "  Шаг 4.1. Анализ данных по первому критерию",
                  "  Шаг 4.1 - выполнен. Средняя длина слова в исследуемом тексте характерна для свободных стилей",
                  "  Шаг 4.2. Анализ данных по второму критерию",
                  "  Шаг 4.2 - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для "
                  "свободных стилей",
                  "  Шаг 4.3. Сопоставление данных по первому и второму критериям",
                  "  Шаг 4.3 - выполнен. Текст принадлежит к художественному либо публицистическому стилю. "
                  "Дополнительный анализ не требуется",
                  "  Исследование завершено",
                  "|  ",
              }});
  // Exact equality: a protocol line added, dropped or reworded anywhere in such a run fails here,
  // so the wording is part of what the test fixes.
  EXPECT_EQ(fx.Lines(), want);
  // The verdict dialog comes before its line; the end of the run restores the window.
  ExpectInOrder(fx.host.events, {"protocol button off", "start button off", kFree,
                                 "  Шаг 4.3 - выполнен. Текст принадлежит к художественному либо публицистическому "
                                 "стилю. Дополнительный анализ не требуется",
                                 "|  ", "progress 101", "status анализ завершен", "protocol button on",
                                 "start button on", "clear text", "clear topic"});
  // The progress ends at 101, not 100; runs stopped early in stage 2 end with the same value.
  EXPECT_EQ(fx.host.progress, 101);
  EXPECT_EQ(out.verdict, Verdict::Free);
  EXPECT_EQ(out.decidedAt, RunStep::Comparison);
  EXPECT_TRUE(fx.host.text.empty());
  EXPECT_TRUE(fx.host.topic.empty());
}

// The mirror of the free case: long words and a weak group that outweighs the strong one. The run
// is quiet, which drops the result dialog but leaves the verdict and the protocol lines in place.
TEST(AnalysisRun, FormalVerdictAtFirstComparisonAndQuietRunShowsNoResult) {
  RunFixture fx;
  WriteLists(fx);
  // Every word has eight letters, hence the average of 8. The weak group holds 100 words of 1000
  // and the strong one 50, so the difference is 10 - 5 = 5 and the ratio 5 / 10 = 0.5, printed
  // with a decimal comma.
  const std::string text = WordsText({{"информат", 100}, {"мирокосм", 50}, {"работник", 850}});
  const RunOutcome out = fx.Run(text, "пример", /*quiet=*/true);
  ExpectInOrder(fx.Lines(),
                {
                    "  Шаг 2.4 - выполнен. Средняя длина слова - 8",
                    "  Шаг 3.3 - выполнен. Разность составляет 5",
                    "  Шаг 3.4 - выполнен. Отношение составляет 0,5",
                    "  Шаг 4.1 - выполнен. Средняя длина слова в исследуемом тексте характерна для формальных стилей",
                    "  Шаг 4.2 - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для "
                    "формальных стилей",
                    "  Шаг 4.3 - выполнен. Текст принадлежит к научному либо официально-деловому стилю. Дополнительный "
                    "анализ не требуется",
                });
  // Dialogs are the events that open with a bracket, so a count of zero means none was shown,
  // neither a result nor a warning.
  EXPECT_EQ(std::count_if(fx.host.events.begin(), fx.host.events.end(), [](auto& e) { return e[0] == '['; }), 0);
  EXPECT_EQ(out.verdict, Verdict::Formal);
}

// Each case stops at one of the checks made before any work. The whole event list is compared, so
// the test also shows that a refused run switches no button, moves no progress and clears no
// field.
TEST(AnalysisRun, InputChecks) {
  struct Case {
    std::string text, topic;
    Lines events;  // everything the run does
  };
  // The string has 5003 bytes, but the tabs do not count towards the length: the run reports 4999
  // and refuses it. Counting the raw size would let it pass.
  const std::string tabs5003 = std::string(4999, 'a') + "\t\t\t\t";
  // The order of the checks shows in the cases: the text comes first, then its length, then the
  // topic. The last case has exactly 5000 characters, so it gets past the length check and is
  // stopped by the empty topic alone, before the line saying that the length is sufficient.
  const Case cases[] = {
      {"",
       "тема",
       {"  Исследование запущено", "[Предупреждение] Предупреждение анализатора: вы не ввели текст для исследования.",
        "  Не задан текст для анализа"}},
      {"\xC2\xAC\t\xC2\xAC",
       "тема",  // only "¬" and tabs
       {"  Исследование запущено", "[Предупреждение] Предупреждение анализатора: вы не ввели текст для исследования.",
        "  Не задан текст для анализа"}},
      {tabs5003,
       "тема",
       {"  Исследование запущено",
        "[Предупреждение] Предупреждение анализатора: вы ввели слишком короткий текст. Пожалуйста, введите текст, "
        "длина которого превышает 5 000 знаков.",
        "  Текст для анализа слишком короткий. Его длина составляет 4999 символов."}},
      {std::string(5000, 'a'),
       "",
       {"  Исследование запущено",
        "[Предупреждение] Предупреждение анализатора: вы не ввели название текста либо ключевые слова. Рекомендуется "
        "задать сведения о тематике. Если вы хотите провести анализ без указания этих сведений, введите в строку один "
        "пробел."}},
  };
  // Each case has a fixture of its own, since events pile up in the host and the comparison below
  // covers all of them.
  for (const Case& c : cases) {
    RunFixture fx;
    WriteLists(fx);
    fx.host.status = "готов";
    const RunOutcome out = fx.Run(c.text, c.topic);
    EXPECT_EQ(fx.host.events, c.events) << c.text.size();
    EXPECT_FALSE(out.passedChecks);
    // The window holds Windows-1251 while the cases are written in UTF-8, hence the conversion
    // before comparing.
    EXPECT_EQ(fx.host.text, cp1251::FromUtf8(c.text)) << "a failed check leaves the window alone";
  }
}

// Fixes the lower bound as inclusive: 5000 characters go on, 4999 do not. The topic is a single
// space, which passes the topic check where an empty one is refused.
TEST(AnalysisRun, ExactlyFiveThousandBytesPassTheLengthCheck) {
  RunFixture fx;
  WriteLists(fx);
  fx.Run(std::string(5000, 'a'), " ");
  EXPECT_EQ(fx.Lines()[1], "  Длина текста для анализа достаточна. Начинаем обработку");
}

// Covers the places where stage 2 gives up. A run stopped there must still close its protocol and
// give the window back just as a finished one does, only without a verdict.
TEST(AnalysisRun, StageTwoGates) {
  struct Case {
    std::string name, text;
    bool removePunct;
    Lines want;  // the last lines before the end of the run
  };
  // Without the punctuation list step 1.1 still succeeds; it is the count in step 2.2 that needs
  // the file. The second text is long enough but has no separator, so it counts as one word and
  // stops at 2.3. The third has 2000 words of two letters: there are words enough, but the average
  // of 2 is refused at 2.4, after it has been computed and written to the protocol.
  const Case cases[] = {
      {"punctuation list missing",
       ShortFreeText(),
       true,
       {"  Шаг 2.2. Расчет количества неслужебных символов в тексте",
        "[Ошибка] Ошибка анализатора: не найден файл со списком знаков препинания. Анализ не может быть выполнен "
        "надлежащим образом.",
        "  Шаг 2.2 не выполнен: не найден список знаков препинания. Анализ прерван"}},
      {"too few words",
       std::string(5000, '\xD0') + "\xB0",
       false,  // one long word
       {"  Шаг 2.3. Расчет количества слов в тексте",
        "[Ошибка] Ошибка анализатора: количество слов в тексте слишком мало. Возможно, введенный текст характеризуется "
        "некорректным оформлением. Убедитесь, что слова в тексте отделены друг от друга корректно.",
        "  Шаг 2.3 не выполнен: количество признаков начала слова ничтожно мало. Анализ прерван"}},
      {"short words",
       WordsText({{"да", 2000}}),
       false,
       {"  Шаг 2.4 - выполнен. Средняя длина слова - 2",
        "[Ошибка] Ошибка анализатора: средняя длина слова слишком мала. Вероятно, во введенном в анализатор образце "
        "слишком мало полезного текста, подлежащего исследованию.",
        "  Шаг 2.4 не выполнен: показатель средней длины слова слишком мал. Анализ прерван"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture fx;
    WriteLists(fx);
    if (c.removePunct) fx.RemoveList("punct.qlv");
    const RunOutcome out = fx.Run(c.text, "тема");
    Lines tail = c.want;
    // The same closing events follow whichever gate stopped the run. Text and topic are cleared
    // here, unlike after a failed input check.
    tail.insert(tail.end(), {"  Исследование завершено", "|  ", "progress 101", "status анализ завершен",
                             "protocol button on", "start button on", "clear text", "clear topic"});
    ExpectEndsWith(fx.host.events, tail);
    // The outcome carries the protocol line of the stop in Windows-1251. The last wanted line of a
    // case must therefore be that line, not the dialog before it.
    EXPECT_EQ(out.stoppedLine, cp1251::FromUtf8(c.want.back()));
    EXPECT_EQ(out.verdict, Verdict::None);
  }
}

// Covers the stops in stage 3. The text is the one that otherwise gets a free verdict at once, so
// the lists alone are what changes the result.
TEST(AnalysisRun, StageThreeGates) {
  struct Case {
    std::string name;
    // The file removed after all lists are written; empty leaves them all in place.
    std::string missing;
    Lines low, high;
    Lines want;
  };
  // With the weak list gone nothing is counted; with the strong one gone the weak sum of 50 is
  // already in the protocol. In the last case both lists exist but their groups begin no word of
  // the text, so both shares are 0. That is judged only after step 3.2, when both are known.
  const Case cases[] = {
      {"weak list missing",
       "letterslow.qlv",
       {"инф"},
       {"мир"},
       {"  Шаг 3.1. Расчет количества слабо полисемантизованных словарных групп", kGroupListMissing,
        "  Шаг 3.1 не выполнен: не найден список словарных групп. Анализ прерван"}},
      {"strong list missing",
       "lettershigh.qlv",
       {"инф"},
       {"мир"},
       {"  Шаг 3.1 - выполнен. Сумма - 50. Массовая доля - 5%",
        "  Шаг 3.2. Расчет количества сильно полисемантизованных словарных групп", kGroupListMissing,
        "  Шаг 3.2 не выполнен: не найден список словарных групп. Анализ прерван"}},
      {"negligible shares",
       "",
       {"щщщ"},
       {"ъъъ"},
       {"  Шаг 3.2 - выполнен. Сумма - 0. Массовая доля - 0%",
        "[Ошибка] Ошибка анализатора: массовые доли характеристических словарных групп ничтожно малы. Вероятно, вы "
        "ввели в анализатор текст на иностранном языке. Данная программа может обрабатывать только русскоязычные "
        "тексты.",
        "  Недостаточно данных для исследования. Анализ прерван"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture fx;
    WriteLists(fx, c.low, c.high);
    if (!c.missing.empty()) fx.RemoveList(c.missing);
    fx.Run(ShortFreeText(), "тема");
    Lines tail = c.want;
    tail.insert(tail.end(), {"  Исследование завершено", "|  "});
    // Keeps protocol lines and dialogs in the order they came and drops button, progress and
    // status events, so that the tail can be compared without them. The protocol alone would not
    // do, because the dialogs are part of what is wanted.
    const Lines lines = [&] {
      Lines out;
      for (const auto& e : fx.host.events)
        if (e[0] == ' ' || e[0] == '|' || e[0] == '[') out.push_back(e);
      return out;
    }();
    ExpectEndsWith(lines, tail);
  }
}

// Which metrics a run computed is what the hosts that carry metrics over
// rely on: it must be exactly the metrics whose values the run wrote, for
// every place a run can stop.
TEST(AnalysisRun, MetricsCarriedOverAreThoseTheRunDidNotWrite) {
  using M = Metric;
  struct Case {
    std::string name;
    std::string text;
    std::string missingList;
    Lines low, high;
    // The metrics the run gets to before it stops, in the order the steps write them; each later
    // stop adds to the ones before.
    std::vector<Metric> computed;
  };
  // A metric counts as computed even when its value is what stops the run: the average of 2 is
  // written before it is refused, and so are the two zero shares. The difference and the ratio
  // come after that last gate, so only the decided run has them.
  const Case cases[] = {
      {"input checks", "", "", {"инф"}, {"мир"}, {}},
      {"too few words", std::string(5000, 'a'), "", {"инф"}, {"мир"}, {}},
      {"short words", WordsText({{"да", 2000}}), "", {"инф"}, {"мир"}, {M::AvgWordLength}},
      {"strong list missing", ShortFreeText(), "lettershigh.qlv", {"инф"}, {"мир"}, {M::AvgWordLength, M::LowShare}},
      {"negligible shares", ShortFreeText(), "", {"щщщ"}, {"ъъъ"}, {M::AvgWordLength, M::LowShare, M::HighShare}},
      {"decided", ShortFreeText(), "", {"инф"}, {"мир"}, {std::begin(kRunMetrics), std::end(kRunMetrics)}},
  };
  // A mark that none of these runs can compute: as a number with four decimals it is -12345.6789,
  // far outside shares and word lengths. Zero would not do, because the case with negligible
  // shares really writes zeros.
  constexpr Fixed4 kBefore = -123456789;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture fx;
    WriteLists(fx, c.low, c.high);
    if (!c.missingList.empty()) fx.RemoveList(c.missingList);
    for (const Metric m : kRunMetrics) MetricIn(fx.state, m) = kBefore;
    const RunOutcome out = fx.Run(c.text, "тема");
    for (const Metric m : kRunMetrics) {
      // Both checks below are equalities with this flag, so they fail in either direction: a
      // metric written but not reported, and one reported but never written. A host relying on the
      // report would otherwise overwrite a fresh value or keep a stale one.
      const bool listed = std::find(c.computed.begin(), c.computed.end(), m) != c.computed.end();
      EXPECT_EQ(SourceOf(out, m) == MetricSource::Computed, listed) << static_cast<int>(m);
      EXPECT_EQ(MetricIn(fx.state, m) != kBefore, listed) << static_cast<int>(m);
    }
  }
}

// Unlike a missing punctuation or group list, a missing list of service words only costs accuracy:
// the run warns, goes on to stage 2 and reaches its verdict.
TEST(AnalysisRun, MissingServiceWordListIsReportedAndTheRunGoesOn) {
  RunFixture fx;
  WriteLists(fx);
  fx.RemoveList("srv.qlv");
  const RunOutcome out = fx.Run(ShortFreeText(), "тема");
  ExpectInOrder(
      fx.host.events,
      {
          "  Шаг 1.3. Удаление служебных слов",
          "[Ошибка] Ошибка анализатора: не найден файл со списком служебных слов. Очистка не может быть выполнена "
          "надлежащим образом.",
          "  Шаг 1.3 не выполнен: не найден список служебных слов для очистки. При анализе возможны погрешности",
          "  *** Этап 2. Расчет данных по первому детектирующему критерию ***",
      });
  // The line that the cleaned text was saved must not appear when the cleaning was incomplete.
  EXPECT_EQ(std::count(fx.host.events.begin(), fx.host.events.end(), "  Результат предварительной обработки сохранен"),
            0);
  EXPECT_EQ(out.verdict, Verdict::Free);
}

// Without a lists folder of its own the run takes lists/ of the start
// folder, looked up once the start folder is current again: the host may have
// moved elsewhere in the meantime (the folder batch run browses folders).
// The lists are those of the start folder, by the default lookup or a
// relative folder, wherever the working directory is; the run leaves the
// working directory where it was (threads of one process share it).
TEST(AnalysisRun, ListsAreThoseOfTheStartFolderAndTheWorkingDirectoryStays) {
  for (const std::string listsDir : {"", "lists"}) {
    SCOPED_TRACE("lists folder: \"" + listsDir + "\"");
    RunFixture fx;
    WriteLists(fx);
    // A sibling of the fixture's own lists folder, so its name differs wherever the fixture's
    // does.
    const std::filesystem::path scratch = fx.ListsDir().string() + "-folders";
    std::filesystem::create_directories(scratch / "start");
    std::filesystem::create_directories(scratch / "elsewhere");
    // Without a recursive option this copies the folder and the files directly in it, which is
    // enough for the flat set of lists.
    std::filesystem::copy(fx.ListsDir(), scratch / "start" / "lists");
    const std::filesystem::path before = std::filesystem::current_path();
    fx.options.listsDir = listsDir;
    fx.state.StartDir = (scratch / "start").string();
    // This folder holds no lists, so a run that looked in the working directory instead of the
    // start folder would find nothing and report errors.
    std::filesystem::current_path(scratch / "elsewhere");

    const RunOutcome out = fx.Run(ShortFreeText(), "тема");
    // Read before the test moves back, otherwise the check at the end would compare the test's own
    // folder. The working directory belongs to the whole process, so it is restored, and the
    // scratch folders removed, before any expectation is evaluated.
    const std::filesystem::path after = std::filesystem::current_path();
    std::filesystem::current_path(before);
    std::filesystem::remove_all(scratch);
    EXPECT_EQ(out.verdict, Verdict::Free);
    // The verdict alone is not proof enough: with only the service word list missing the run would
    // still end as free. Counting the events that begin with the error title catches that too.
    EXPECT_EQ(std::count_if(fx.host.events.begin(), fx.host.events.end(),
                            [](const std::string& e) { return e.rfind("[Ошибка]", 0) == 0; }),
              0);
    EXPECT_EQ(after, scratch / "elsewhere");
  }
}

// The text is mixed at first: an average of 5 speaks for the free styles, while a weak share of 10
// % against 5 % speaks for the formal ones. The topic contains the weak group инф, so its 100
// words are taken out, the weak share falls to 0, and the second pass over steps 4.1 to 4.3 finds
// both criteria free.
TEST(AnalysisRun, KeywordRefinementRecomputesAndComparesAgain) {
  RunFixture fx;
  WriteLists(fx);
  const RunOutcome out = fx.Run(ShortMixedText(), "«информация» о тексте");
  const Lines want = {
      "  *** Этап 4. Сопоставление и анализ данных ***",
      "  Шаг 4.1. Анализ данных по первому критерию",
      "  Шаг 4.1 - выполнен. Средняя длина слова в исследуемом тексте характерна для свободных стилей",
      "  Шаг 4.2. Анализ данных по второму критерию",
      "  Шаг 4.2 - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для формальных "
      "стилей",
      "  Шаг 4.3. Сопоставление данных по первому и второму критериям",
      "  Шаг 4.3 - выполнен. Текст характеризуется признаками как формальных, так и свободных книжных стилей. "
      "Требуется дополнительный анализ",
      "  Шаг 4.4. Уточняющий анализ",
      "  Обнаружена конфликтующая словарная группа инф",
      "  Шаг 4.4 - выполнен. Обнаружены конфликтующие ключевые слова или сведения о тематике",
      "  Начинаем перерасчет показателей. Будет произведен повторный запуск 4 этапа",
      "  Шаг 4.1. Анализ данных по первому критерию",
      "  Шаг 4.1 - выполнен. Средняя длина слова в исследуемом тексте характерна для свободных стилей",
      "  Шаг 4.2. Анализ данных по второму критерию",
      "  Шаг 4.2 - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для свободных "
      "стилей",
      "  Шаг 4.3. Сопоставление данных по первому и второму критериям",
      "  Шаг 4.3 - выполнен. Текст принадлежит к художественному либо публицистическому стилю. Дополнительный анализ "
      "не требуется",
      "  Исследование завершено",
      "|  ",
  };
  ExpectEndsWith(fx.Lines(), want);
  // The repeated comparison reports the same step as the first one; the outcome does not tell
  // which pass decided.
  EXPECT_EQ(out.decidedAt, RunStep::Comparison);
  // Every weak word start belonged to the conflicting group: the ratio with a
  // zero divisor is the strong count itself, and the weak share is 0.
  EXPECT_EQ(fx.state.LowSumAdjusted, 0);
  EXPECT_EQ(fx.state.LowShare, 0);
  // Values are kept with four decimals, so a ratio of 50 is stored as 500000. The same scale makes
  // a share of 10 % equal to 100000.
  EXPECT_EQ(fx.state.ShareRatio, 50 * 10000);
  EXPECT_TRUE(fx.state.LowConflict);
  EXPECT_FALSE(fx.state.HighConflict);
}

// A topic of one space conflicts with no group, so the run goes on to the extended lists. There
// the strong list also has лад: 50 + 850 words make 90 %, against 10 % for the weak one. The
// difference becomes -80 and the ratio 9, which turns the second criterion to the free styles.
TEST(AnalysisRun, ExtendedListsDecideAtStepFourEleven) {
  RunFixture fx;
  WriteLists(fx, {"инф"}, {"мир"}, {"инф"}, {"мир", "лад"});
  const RunOutcome out = fx.Run(ShortMixedText(), " ");
  ExpectInOrder(
      fx.Lines(),
      {
          "  Шаг 4.4. Уточняющий анализ",
          "  Шаг 4.4 - выполнен. Конфликтующих ключевых слов или сведений о тематике не обнаружено. Требуется анализ "
          "надежных словарных групп",
          "  Уточняющий анализ не дал результатов. Требуется исследование с дополнительными словарными группами",
          "  Шаг 4.5. Расчет количества слабо полисемантизованных словарных групп",
          "  Шаг 4.5 - выполнен. Сумма - 100. Массовая доля - 10%",
          "  Шаг 4.6. Расчет количества сильно полисемантизованных словарных групп",
          "  Шаг 4.6 - выполнен. Сумма - 900. Массовая доля - 90%",
          "  Шаг 4.7. Расчет разности словарных групп",
          "  Шаг 4.7 - выполнен. Разность составляет -80",
          "  Шаг 4.8. Расчет отношения словарных групп",
          "  Шаг 4.8 - выполнен. Отношение составляет 9",
          "  Шаг 4.10. Анализ данных по второму критерию",
          "  Шаг 4.10 - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для свободных "
          "стилей",
          "  Шаг 4.11. Сопоставление данных по первому и второму критериям",
          "  Шаг 4.11 - выполнен. Текст принадлежит к художественному либо публицистическому стилю. Дополнительный "
          "анализ не требуется",
          "  Исследование завершено",
      });
  EXPECT_EQ(out.decidedAt, RunStep::ExtendedComparison);
  EXPECT_EQ(out.verdict, Verdict::Free);
}

TEST(AnalysisRun, LongRunLeavesNoScratchOnItsThread) {
  // Long enough that the group passes take their arrays from mapped blocks
  // and keep them between the lists of the run.
  RunFixture fx;
  // The lists match those of the previous test and the text only repeats the same piece, so the
  // shares stay the same and the run takes the same way through the extended lists. Both kinds of
  // group pass therefore run before the scratch is measured.
  WriteLists(fx, {"инф"}, {"мир"}, {"инф"}, {"мир", "лад"});
  std::string text;
  const std::string piece = ShortMixedText();
  while (text.size() < (std::size_t{3} << 20)) text += piece + "\r\n";
  EXPECT_EQ(fx.Run(text, " ").decidedAt, RunStep::ExtendedComparison);
  // Must be asked on the thread that made the run, straight after it: what is checked is that
  // nothing kept between the lists outlives the run.
  EXPECT_EQ(LargeScratchBytes(), 0u);
}

// A text that stays mixed through the extended lists (weak share 10 %, strong
// 5 %: every vote goes to the formal styles) and reaches the reliable groups.
struct ReliableCase {
  std::string name;
  std::string text;
  // Group and threshold by turns: each name is followed by the percentage of words it has to
  // reach, with a decimal point.
  Lines sure;
  Lines want;
  Verdict verdict;
};

// Step 4.14 sets the word length criterion against the vote of the reliable groups. When they
// agree the verdict is theirs; when they differ the text stays unclassified, whatever the extended
// lists said.
TEST(AnalysisRun, ReliableGroupsDecideAtStepFourteen) {
  const std::string longFree = WordsText({{"информат", 50}, {"мирокосм", 100}, {"работник", 850}});
  // In the mixed text лад has 85 %, инф 10 % and мир 5 %. First case: лад and мир reach 50 and 1,
  // инф misses 20, so 2 of 3 is more than half and the vote is free. Second case: лад and инф meet
  // their thresholds exactly, which counts, but мир misses 5.01 and ооо has nothing, and 2 of 4 is
  // not more than half. In the third, раб has 85 % and needs 90. With no groups at all the vote is
  // formal too.
  const ReliableCase cases[] = {
      {"more than half reached: free",
       ShortMixedText(),
       {"лад", "50", "мир", "1", "инф", "20"},
       {"  Шаг 4.13 - выполнен. Доля надежных словарных групп характерна для свободных стилей",
        "  Начинаем повторное сопоставление",
        "  Шаг 4.14. Повторное сопоставление данных по первому и второму критериям", kFree,
        "  Шаг 4.14 - выполнен. Текст принадлежит к художественному либо публицистическому стилю. Дополнительный "
        "анализ не требуется"},
       Verdict::Free},
      {"half reached: unclassified",
       ShortMixedText(),
       {"лад", "85", "мир", "5.01", "инф", "10", "ооо", "0.01"},
       {"  Шаг 4.13 - выполнен. Доля надежных словарных групп характерна для формальных стилей",
        "  Шаг 4.14. Повторное сопоставление данных по первому и второму критериям", "[unclassified result]",
        "  Шаг 4.14 - выполнен. Текст не удалось однозначно классифицировать"},
       Verdict::Unclassified},
      {"long words, reliable groups formal: formal",
       longFree,
       {"раб", "90"},
       {"  Шаг 4.10 - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для свободных "
        "стилей",
        "  Шаг 4.12. Уточняющий анализ",
        "  Шаг 4.12 - выполнен. Конфликтующих ключевых слов или сведений о тематике не обнаружено. Требуется анализ "
        "надежных словарных групп",
        "  Расширенный анализ не дал результатов. Требуется исследование по надежным словарным группам",
        "  Шаг 4.13. Проверка по надежным словарным группам",
        "  Шаг 4.13 - выполнен. Доля надежных словарных групп характерна для формальных стилей", kFormal,
        "  Шаг 4.14 - выполнен. Текст принадлежит к научному либо официально-деловому стилю. Дополнительный анализ не "
        "требуется"},
       Verdict::Formal},
      {"no group taken: formal vote",
       ShortMixedText(),
       {},
       {"  Шаг 4.13 - выполнен. Доля надежных словарных групп характерна для формальных стилей",
        "[unclassified result]"},
       Verdict::Unclassified},
  };
  for (const ReliableCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture fx;
    // The extended lists repeat the basic ones, so steps 4.5 to 4.11 cannot change the balance and
    // the run has to reach the reliable groups.
    WriteLists(fx, {"инф"}, {"мир"}, {"инф"}, {"мир"}, c.sure);
    const RunOutcome out = fx.Run(c.text, " ");
    ExpectInOrder(fx.host.events, c.want);
    EXPECT_EQ(out.verdict, c.verdict);
    EXPECT_EQ(out.decidedAt, RunStep::FinalComparison);
  }
}

TEST(AnalysisRun, ReliableGroupsOfTheTopicAreSkippedAndTheTableHoldsThirtyThree) {
  RunFixture fx;
  Lines sure = {"м", "0", "ми", "0", "ла", "0"};  // topic "мир ладно": м and ла are skipped
  // Forty more groups than the two or three before them, to run past the capacity of the table.
  // None begins a word of the text.
  for (int i = 0; i < 40; ++i) sure.insert(sure.end(), {"щ" + std::to_string(i), "0"});
  WriteLists(fx, {"инф"}, {"мир"}, {"инф"}, {"мир"}, sure);
  fx.Run(ShortMixedText(), "мир ладно");
  EXPECT_EQ(fx.state.SureGroupTotal, 33);
  EXPECT_EQ(fx.state.SureGroupNames[1], cp1251::FromUtf8("ми"));
  // The table is filled from index 1: ми is first, щ0 second, so щ31 takes place 33. The groups
  // щ32 to щ39 find no room and are left out without stopping the run.
  EXPECT_EQ(fx.state.SureGroupNames[33], cp1251::FromUtf8("щ31"));
  // Every group reaches its 0 threshold: the free styles.
  EXPECT_EQ(fx.state.SureGroupHits, 33);
}

// The longest way through stage 4: a conflict at 4.4 that does not settle the matter, the extended
// lists, the same conflict again at 4.12, and the reliable groups at the end.
TEST(AnalysisRun, ExtendedRefinementRecomputesWhenTheFirstRefinementFoundConflicts) {
  RunFixture fx;
  WriteLists(fx, {"инф", "кон"}, {"мир"}, {"инф", "кон"}, {"мир"}, {"лад", "50"});
  // The weak list has two groups of 100 words each. Taking out инф, which the topic contains,
  // leaves 10 % against 5 % for мир: still formal by the second criterion, while the average of 5
  // is free. The extended count starts anew from 200 words, so инф has to be taken out a second
  // time. Then лад, with 75 % against a threshold of 50, gives the free vote.
  const std::string text = WordsText({{"инфор", 100}, {"конец", 100}, {"мирок", 50}, {"ладно", 750}});
  const RunOutcome out = fx.Run(text, "информация");
  ExpectInOrder(
      fx.Lines(),
      {
          "  Шаг 4.4. Уточняющий анализ",
          "  Обнаружена конфликтующая словарная группа инф",
          "  Шаг 4.4 - выполнен. Обнаружены конфликтующие ключевые слова или сведения о тематике",
          "  Шаг 4.2 - выполнен. Степень потенциальной полисемантичности исследуемого текста характерна для формальных "
          "стилей",
          "  Шаг 4.3 - выполнен. Текст характеризуется признаками как формальных, так и свободных книжных стилей. "
          "Требуется дополнительный анализ",
          "  Уточняющий анализ не дал результатов. Требуется исследование с дополнительными словарными группами",
          "  Шаг 4.5 - выполнен. Сумма - 200. Массовая доля - 20%",
          "  Шаг 4.6 - выполнен. Сумма - 50. Массовая доля - 5%",
          "  Шаг 4.8 - выполнен. Отношение составляет 0,25",
          "  Шаг 4.11 - выполнен. Текст характеризуется признаками как формальных, так и свободных книжных стилей. "
          "Требуется дополнительный анализ",
          "  Шаг 4.12. Уточняющий анализ",
          "  Обнаружена конфликтующая словарная группа инф",
          "  Шаг 4.12 - выполнен. Обнаружены конфликтующие ключевые слова или сведения о тематике",
          "  Начинаем перерасчет показателей. Будет произведен повторный запуск расширенного исследования",
          "  Шаг 4.10. Анализ данных по второму критерию",
          "  Шаг 4.11 - выполнен. Текст характеризуется признаками как формальных, так и свободных книжных стилей. "
          "Требуется дополнительный анализ",
          "  Расширенный анализ не дал результатов. Требуется исследование по надежным словарным группам",
          "  Шаг 4.13 - выполнен. Доля надежных словарных групп характерна для свободных стилей",
          "  Шаг 4.14 - выполнен. Текст принадлежит к художественному либо публицистическому стилю. Дополнительный "
          "анализ не требуется",
      });
  EXPECT_EQ(fx.state.LowShare, 100000);  // 100 of 1000 after the conflicting group
  EXPECT_EQ(fx.state.HighShare, 50000);
  // Strong over weak after the second correction: 5 % / 10 % = 0.5. Before it the protocol showed
  // 0.25, from 50 against 200 words.
  EXPECT_EQ(fx.state.ShareRatio, 5000);
  EXPECT_EQ(out.verdict, Verdict::Free);
}

TEST(AnalysisRun, MissingExtendedAndReliableListsStopTheRun) {
  // Each file is opened only when its step is reached, so the mixed text and a topic without
  // conflicts are needed: a text decided at step 4.3 would not notice that they are gone.
  const std::pair<std::string, std::string> cases[] = {
      {"letterslowadd.qlv", "  Шаг 4.5 не выполнен: не найден список словарных групп. Анализ прерван"},
      {"lettershighadd.qlv", "  Шаг 4.6 не выполнен: не найден список словарных групп. Анализ прерван"},
      {"letterssure.qlv", "  Шаг 4.13 не выполнен: не найден список словарных групп. Анализ прерван"},
  };
  for (const auto& [list, line] : cases) {
    SCOPED_TRACE(list);
    RunFixture fx;
    WriteLists(fx);
    fx.RemoveList(list);
    // The run is quiet, yet the error dialog is still expected below: quiet holds back results,
    // not errors.
    const RunOutcome out = fx.Run(ShortMixedText(), " ", /*quiet=*/true);
    ExpectInOrder(fx.host.events, {kGroupListMissing, line, "  Исследование завершено", "|  ", "start button on"});
    EXPECT_EQ(out.stoppedLine, cp1251::FromUtf8(line));
  }
}

// A list that is there but unusable differs from a missing one: it sets the list error in the
// outcome, and the messages name the file.
TEST(AnalysisRun, BadThresholdAndUnreadableListStopTheRunAndRestoreTheWindow) {
  RunFixture fx;
  // The comma makes the threshold invalid; a decimal point, as in 5.01, is accepted. The entry is
  // reached only at step 4.13, so the run goes through the earlier steps first.
  WriteLists(fx, {"инф"}, {"мир"}, {"инф"}, {"мир"}, {"лад", "2,5"});
  RunOutcome out = fx.Run(ShortMixedText(), " ");
  EXPECT_TRUE(out.listError);
  const std::string path = (fx.ListsDir() / "letterssure.qlv").string();
  ExpectInOrder(
      fx.host.events,
      {"[Ошибка] Ошибка анализатора: в файле со списком " + path +
           " порог словарной группы лад не является числом: 2,5. Анализ не может быть выполнен надлежащим образом.",
       "  Шаг 4.13 не выполнен: порог словарной группы лад в списке " + path + " не является числом. Анализ прерван",
       "  Исследование завершено", "|  ", "protocol button on", "start button on"});

  // A list that exists but cannot be read: /proc/self/mem refuses reads at 0.
  RunFixture fx2;
  WriteLists(fx2);
  fx2.RemoveList("srv.qlv");
  // The link makes the file exist and open while its reading fails, which file permissions would
  // not ensure for a test run as root. It depends on Linux.
  std::filesystem::create_symlink("/proc/self/mem", fx2.ListsDir() / "srv.qlv");
  out = fx2.Run(ShortFreeText(), " ");
  EXPECT_TRUE(out.listError);
  const std::string srv = (fx2.ListsDir() / "srv.qlv").string();
  ExpectInOrder(fx2.host.events, {"  Шаг 1.3. Удаление служебных слов",
                                  "[Ошибка] Ошибка анализатора: не удалось прочитать файл со списком " + srv +
                                      " (ошибка чтения). Анализ не может быть выполнен надлежащим образом.",
                                  "  Шаг 1.3 не выполнен: не удалось прочитать список " + srv + ". Анализ прерван",
                                  "  Исследование завершено", "|  ", "start button on", "clear topic"});
  // A missing list of service words lets the run go on, an unreadable one does not: stage 2 must
  // never begin.
  EXPECT_EQ(std::count(fx2.host.events.begin(), fx2.host.events.end(),
                       "  *** Этап 2. Расчет данных по первому детектирующему критерию ***"),
            0);
}

// A host that takes SourceText as the run lets it go gets the normalised
// text once, before stage 1.2, and the run goes exactly as without it: the
// same events and the same state, SourceText aside.
TEST(AnalysisRun, SourceTextHandedOverGoesAsTheRunWithoutIt) {
  struct Case {
    const char* name;
    std::string text;
    const char* missingList;  // nullptr: all there
  };
  // Besides a full run the cases take one that fails the length check and two that lack a list,
  // since the text must be handed over exactly once in each of them, even when no work follows.
  const Case cases[] = {
      {"verdict", ShortFreeText() + "\r\n(" + ShortMixedText() + ")", nullptr},
      {"too short", "коротко", nullptr},
      {"punctuation list missing", ShortFreeText(), "punct.qlv"},
      {"service words missing", ShortFreeText(), "srv.qlv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two fixtures with the same lists run the same text. Only the second has the callback, so a
    // difference between them comes from the handover.
    RunFixture kept, handed;
    for (RunFixture* fx : {&kept, &handed}) {
      WriteLists(*fx);
      if (c.missingList) fx->RemoveList(c.missingList);
    }
    std::vector<std::string> taken;
    handed.options.takeSourceText = [&](std::string_view source) {
      // The view is copied at once into a string of the test's own, because the run lets the
      // source text go afterwards. The marker event records the moment of the handover among the
      // other events.
      taken.emplace_back(source);
      handed.host.events.push_back("source taken");
    };
    const RunOutcome a = kept.Run(c.text, "тема");
    const RunOutcome b = handed.Run(c.text, "тема");
    // Fatal on purpose: one handover means one marker event, so the search below finds it, and
    // both reading the event before it and erasing it are valid.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], kept.state.SourceText);
    EXPECT_TRUE(handed.state.SourceText.empty());
    std::vector<std::string> events = handed.host.events;
    const auto at = std::find(events.begin(), events.end(), "source taken");
    if (a.passedChecks) EXPECT_EQ(at[-1], "  Шаг 1.1 - выполнен");
    events.erase(at);
    // With the marker taken out the two event lists must be identical, dialogs and window changes
    // included.
    EXPECT_EQ(events, kept.host.events);
    EXPECT_EQ(b.serviceSymbols, a.serviceSymbols);
    EXPECT_EQ(b.stoppedLine, a.stoppedLine);
    EXPECT_EQ(handed.state.WorkText, kept.state.WorkText);
    EXPECT_EQ(handed.state.ListLine, kept.state.ListLine);
    // The entry last read from a list: the strong groups' one, or the
    // punctuation list's where stage 3 was not reached, or none yet.
    if (a.passedChecks)
      EXPECT_EQ(cp1251::ToUtf8(kept.state.ListLine), c.missingList && c.missingList[0] == 'p' ? "и " : "мир");
    else
      EXPECT_EQ(kept.state.ListLine, "");
    EXPECT_EQ(handed.state.HitCount, kept.state.HitCount);
    EXPECT_EQ(handed.state.WordCount, kept.state.WordCount);
  }
}

// One fixture runs twice, so protocol and state carry over. The protocol must grow, while the
// counters must not.
TEST(AnalysisRun, TwoRunsShareTheProtocolAndTheStateIsResetBetweenThem) {
  RunFixture fx;
  WriteLists(fx);
  fx.Run(ShortFreeText(), "тема");
  fx.Run(ShortFreeText(), "тема");
  const auto& lines = fx.GetProtocol().Lines();
  int closing = 0;
  // The last line is left out, so that the next line can be read in the loop. That also passes
  // over the line closing the second run, and only the one between the runs is counted: hence 1
  // and not 2. Adding to the index, rather than subtracting from the size, keeps an empty protocol
  // from wrapping round.
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].stamp.empty()) {
      // A line without a time stamp closes a run; the line after it has to be the start of the
      // next one.
      ++closing;
      EXPECT_EQ(cp1251::ToUtf8(lines[i + 1].message), "  Исследование запущено");
    }
  EXPECT_EQ(closing, 1);
  EXPECT_EQ(lines.front().stamp, "14.12.2024 9:05:07");
  // The text has 50 words of the weak group; a counter kept from the first run would show 100.
  EXPECT_EQ(fx.state.LowGroupCount, 50) << "counters start from 0 in every run";
}

}  // namespace
}  // namespace orna::testing
