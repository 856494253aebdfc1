// Speed of the analysis run and of its parts, fast beside literal.
//
// Sizes: 64 KB, 256 KB, 1 MB and 8 MB of joined corpus texts. The literal
// primitives (tests/oracle), which search from the start after every change,
// run up to 256 KB only.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "engine/run/analysis.h"
#include "engine/passes/capitals_pass.h"
#include "engine/explain/explain.h"
#include "engine/passes/list_passes.h"
#include "engine/passes/normalisation.h"
#include "engine/run/preprocessing.h"
#include "engine/passes/primitives.h"
#include "engine/run/run_trace.h"
#include "engine/lists/word_list.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"

#ifdef ORNA_BENCH_LITERAL
#include "tests/oracle/literal_primitives.h"
#include "tests/oracle/whole_run.h"
#endif

namespace orna {
namespace {

using bench::BenchText;

// Times the whole analysis run and its separate steps on texts of growing size. A benchmark first
// brings its text, outside the timed loop, to the stage its step works on. The loop then gives a
// fresh RunState a copy, since the removals change the text in place, and passes the result to
// DoNotOptimize so that the work is not optimised away. The size in bytes travels as st.range(0)
// from the registration to the text and the reported rate. The step templates are written once and
// take Impl to choose the engine.
constexpr std::int64_t kSizes[] = {64 << 10, 256 << 10, 1 << 20, 8 << 20};
constexpr std::int64_t kLiteralSizes[] = {64 << 10, 256 << 10};

// Answers the run with the text and a one-space topic and drops its progress, status and dialog
// calls, so no window work enters the timing.
class QuietHost final : public RunHost {
 public:
  explicit QuietHost(const std::string& text) : text_(text) {}
  std::string Text() override { return text_; }
  std::string TopicLine() override { return " "; }
  void StepProgress() override {}
  void SetProgressToMaximum() override {}
  void SetStatus(const std::string&) override {}
  void SetButtonEnabled(Button, bool) override {}
  void ClearText() override {}
  void ClearTopicLine() override {}
  void ShowMessageDialog(const std::string&, const std::string&) override {}
  void ShowUnclassifiedDialog() override {}

 private:
  // A reference, so the text must outlive the host. BenchText returns an entry of a static map,
  // which stays in place when other sizes are added. Text() still hands out a copy at each call,
  // and that copy is timed.
  const std::string& text_;
};

// A list that cannot be opened gives an empty vector; the error text goes no further.
std::vector<std::string> ListEntries(const char* name) {
  ListFile list;
  std::string error, entry;
  std::vector<std::string> entries;
  if (list.Open(bench::ListsDir() + "/" + name, error))
    while (list.NextEntry(entry)) entries.push_back(entry);
  return entries;
}

// The text as stage 1 gets it, and as stage 3 gets it.
std::string Normalised(size_t size) {
  // A copy, because BenchText returns its cached string by const reference and NormaliseText
  // changes its argument in place.
  std::string t = BenchText(size);
  NormaliseText(t);
  return t;
}
std::string AfterStep11(size_t size) {
  RunState s;
  s.WorkText = Normalised(size);
  RemovePunctuationAndLineBreaks(s);
  return s.WorkText;
}
std::string Preprocessed(size_t size) {
  RunState s;
  s.WorkText = Normalised(size);
  RemovePunctuationAndLineBreaks(s);
  // Each of these steps works on the WorkText the one before it left, so their order decides what
  // the group searches get.
  RemoveInitialsAndProperNames(s);
  RemoveEntries(s, ListEntries(lists::kServiceWords));
  return s.WorkText;
}

// Call it after the loop, when iterations() holds the full count. The rate is based on the size
// asked for, not on the length left after preparation: 100 iterations at 64 KB count as 6,553,600
// bytes.
void SetBytes(benchmark::State& st) { st.SetBytesProcessed(st.iterations() * st.range(0)); }

// ---- whole runs ----------------------------------------------------------

void BM_WholeRun(benchmark::State& st) {
  // Taken before the loop, so reading the corpus on the first call is not timed.
  const std::string& text = BenchText(static_cast<size_t>(st.range(0)));
  FixedClock clock({});
  AnalysisOptions options;
  options.listsDir = bench::ListsDir();
  for (auto _ : st) {
    // Protocol, state and host are new for each run, so nothing piles up from one iteration to the
    // next; making and destroying them is part of the measured time.
    Protocol protocol(clock, RegionalSettings::Russian());
    RunState state;
    state.StartDir = fs::CurrentDirectory();
    QuietHost host(text);
    const RunOutcome outcome = Analysis(state, host, protocol, options, true);
    benchmark::DoNotOptimize(outcome);
  }
  SetBytes(st);
}
BENCHMARK(BM_WholeRun)->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2], kSizes[3]}})->Unit(benchmark::kMillisecond);

// The same run keeping its trace, as every run of the desktop does (its
// explanation may be asked for after any run), and the explanation made
// from that trace afterwards.
void BM_WholeRunTraced(benchmark::State& st) {
  const std::string& text = BenchText(static_cast<size_t>(st.range(0)));
  FixedClock clock({});
  AnalysisOptions options;
  options.listsDir = bench::ListsDir();
  for (auto _ : st) {
    Protocol protocol(clock, RegionalSettings::Russian());
    RunState state;
    state.StartDir = fs::CurrentDirectory();
    QuietHost host(text);
    RunTrace trace;
    // The trace lives for one iteration but options for all of them, so the pointer must be set
    // again before each run.
    options.trace = &trace;
    const RunOutcome outcome = Analysis(state, host, protocol, options, true);
    benchmark::DoNotOptimize(outcome);
    benchmark::DoNotOptimize(trace);
  }
  SetBytes(st);
}
BENCHMARK(BM_WholeRunTraced)
    ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2], kSizes[3]}})
    ->Unit(benchmark::kMillisecond);

void BM_ExplainFromTrace(benchmark::State& st) {
  const std::string& text = BenchText(static_cast<size_t>(st.range(0)));
  FixedClock clock({});
  AnalysisOptions options;
  options.listsDir = bench::ListsDir();
  Protocol protocol(clock, RegionalSettings::Russian());
  RunState state;
  state.StartDir = fs::CurrentDirectory();
  QuietHost host(text);
  RunTrace trace;
  options.trace = &trace;
  // One run outside the loop fills the trace; the loop reads it again and again and times the
  // explanation alone.
  const RunOutcome outcome = Analysis(state, host, protocol, options, true);
  for (auto _ : st) {
    // ReliableGroupsOf is called inside the loop, so its cost belongs to this row.
    const Explanation e = Explain(text, trace, ReliableGroupsOf(outcome.steps));
    benchmark::DoNotOptimize(e);
  }
  SetBytes(st);
}
BENCHMARK(BM_ExplainFromTrace)
    ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2], kSizes[3]}})
    ->Unit(benchmark::kMillisecond);

#ifdef ORNA_BENCH_LITERAL
// Both engines through the same recording host, so the two rows compare.
void WholeRunRecorded(benchmark::State& st, bool literal) {
  orna_oracle::RunInput in;
  in.text = BenchText(static_cast<size_t>(st.range(0)));
  in.topic = " ";
  in.listsDir = bench::ListsDir();
  for (auto _ : st) {
    const orna_oracle::RunRecord r = literal ? orna_oracle::RunLiteral({in}) : orna_oracle::RunFast({in});
    benchmark::DoNotOptimize(r);
  }
  SetBytes(st);
}
// BENCHMARK registers a function that takes only the State, so these two wrappers fix the engine
// flag.
void BM_WholeRunRecorded(benchmark::State& st) { WholeRunRecorded(st, false); }
void BM_WholeRunRecordedLiteral(benchmark::State& st) { WholeRunRecorded(st, true); }
BENCHMARK(BM_WholeRunRecorded)->Arg(kLiteralSizes[0])->Arg(kLiteralSizes[1])->Unit(benchmark::kMillisecond);
// Iterations(1) replaces the library's own choice of count, which would repeat the slow literal
// run; the figure therefore rests on a single pass.
BENCHMARK(BM_WholeRunRecordedLiteral)
    ->Arg(kLiteralSizes[0])
    ->Arg(kLiteralSizes[1])
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
#endif

// ---- the primitives, fast and literal ----------------------------------

enum class Impl { Fast, Literal };

// The branch not chosen by if constexpr is dropped at compile time. Without ORNA_BENCH_LITERAL a
// Literal instance would time only the copying of the text, which is why no such row is registered
// then.
template <Impl impl>
void BM_RemovalS(benchmark::State& st) {
  // Every line break made a space, with the extra space at the start.
  const std::string text = Normalised(static_cast<size_t>(st.range(0)));
  for (auto _ : st) {
    RunState s;
    s.WorkText = text;
    if constexpr (impl == Impl::Fast) RemovalS(s, "\n", 1, true);
#ifdef ORNA_BENCH_LITERAL
    else
      literal::RemovalS(s, "\n", 1, true);
#endif
    benchmark::DoNotOptimize(s.WorkText);
  }
  SetBytes(st);
}

template <Impl impl>
void BM_RemovalC(benchmark::State& st) {
  const std::string text = AfterStep11(static_cast<size_t>(st.range(0)));
  // A space and a capital, the same shape of pattern that the capitals step builds for each
  // letter. The text is taken before that step, while its capitals are still there.
  const std::string pattern = cp1251::W(" П");
  for (auto _ : st) {
    RunState s;
    s.WorkText = text;
    if constexpr (impl == Impl::Fast) RemovalC(s, pattern);
#ifdef ORNA_BENCH_LITERAL
    else
      literal::RemovalC(s, pattern);
#endif
    benchmark::DoNotOptimize(s.WorkText);
  }
  SetBytes(st);
}

template <Impl impl>
void BM_Search(benchmark::State& st) {
  const std::string text = Normalised(static_cast<size_t>(st.range(0)));
  for (auto _ : st) {
    // A new state for each pass, so that the counter does not carry over. The searches read
    // ScanText, while the removals work on WorkText.
    RunState s;
    s.ScanText = text;
    if constexpr (impl == Impl::Fast) Search(s, " ");
#ifdef ORNA_BENCH_LITERAL
    else
      literal::Search(s, " ");
#endif
    benchmark::DoNotOptimize(s.HitCount);
  }
  SetBytes(st);
}

template <Impl impl>
void BM_SearchWord(benchmark::State& st) {
  // Same text and pattern as BM_Search, so the two rows differ only in the search called and the
  // counter read.
  const std::string text = Normalised(static_cast<size_t>(st.range(0)));
  for (auto _ : st) {
    RunState s;
    s.ScanText = text;
    if constexpr (impl == Impl::Fast) SearchWord(s, " ");
#ifdef ORNA_BENCH_LITERAL
    else
      literal::SearchWord(s, " ");
#endif
    benchmark::DoNotOptimize(s.WordCount);
  }
  SetBytes(st);
}

template <Impl impl>
void BM_SearchLetter(benchmark::State& st) {
  const std::string text = Preprocessed(static_cast<size_t>(st.range(0)));
  // The leading space ties the letters to the start of a word.
  const std::string pattern = cp1251::W(" пр");
  for (auto _ : st) {
    RunState s;
    s.ScanText = text;
    if constexpr (impl == Impl::Fast) SearchLetter(s, pattern, GroupCounter::Low);
#ifdef ORNA_BENCH_LITERAL
    else
      literal::SearchLetter(s, pattern, 1);
#endif
    benchmark::DoNotOptimize(s.LowGroupCount);
  }
  SetBytes(st);
}

// ---- the passes over a whole list, fast and call by call ----------------

template <Impl impl>
void BM_Step12Capitals(benchmark::State& st) {
  const std::string text = AfterStep11(static_cast<size_t>(st.range(0)));
  for (auto _ : st) {
    RunState s;
    s.WorkText = text;
    if constexpr (impl == Impl::Fast) {
      RemoveCapitalisedWords(s.WorkText);
    } else {
#ifdef ORNA_BENCH_LITERAL
      // 0xC0 to 0xDF are the 32 capitals from А to Я in Windows-1251; Ё, at 0xA8, lies outside.
      // With four calls a letter this makes 128 passes over the text, against one call on the fast
      // side.
      for (int code = 0xC0; code <= 0xDF; ++code) {
        // The cast is needed for the braces below: an int variable in a list of chars would be a
        // narrowing conversion and would not compile.
        const char letter = static_cast<char>(code);
        // The pattern with the space goes before the one without it; the other way round, the
        // shorter would use up the initials and leave the space behind.
        literal::RemovalS(s, std::string{letter, '.', ' '}, 3, false);
        literal::RemovalS(s, std::string{letter, '.'}, 2, false);
        literal::RemovalC(s, std::string{' ', letter});
        literal::RemovalS(s, "_", 1, false);
      }
#endif
    }
    benchmark::DoNotOptimize(s.WorkText);
  }
  SetBytes(st);
}

template <Impl impl>
void BM_Step13ServiceWords(benchmark::State& st) {
  RunState base;
  base.WorkText = AfterStep11(static_cast<size_t>(st.range(0)));
  // The step before the service words runs once here, so the loop times only the removal of the
  // list.
  RemoveInitialsAndProperNames(base);
  const std::vector<std::string> entries = ListEntries(lists::kServiceWords);
  for (auto _ : st) {
    RunState s;
    s.WorkText = base.WorkText;
    if constexpr (impl == Impl::Fast) RemoveEntries(s, entries);
#ifdef ORNA_BENCH_LITERAL
    else
      for (const std::string& e : entries) literal::RemovalS(s, " " + e, static_cast<std::int32_t>(e.size()), false);
#endif
    benchmark::DoNotOptimize(s.WorkText);
  }
  SetBytes(st);
}

template <Impl impl>
void BM_Step31GroupList(benchmark::State& st) {
  const std::string text = Preprocessed(static_cast<size_t>(st.range(0)));
  // The patterns get their leading space before the loop, so building them is not timed; the
  // literal branch of BM_Step13ServiceWords does build its own within the loop.
  std::vector<std::string> patterns;
  for (const std::string& e : ListEntries(lists::kLow)) patterns.push_back(" " + e);
  for (auto _ : st) {
    RunState s;
    s.ScanText = text;
    if constexpr (impl == Impl::Fast) SearchLetterEach(s, patterns, GroupCounter::Low);
#ifdef ORNA_BENCH_LITERAL
    else
      for (const std::string& p : patterns) literal::SearchLetter(s, p, 1);
#endif
    benchmark::DoNotOptimize(s.LowGroupCount);
  }
  SetBytes(st);
}

// One use registers four fast rows and, when the literal code is built in, two literal ones.
// Name(#name) keeps the template argument out of the row's name. ORNA_LITERAL_ROW may be defined
// further down, because it is expanded only where this macro is used.
#define ORNA_FAST_AND_LITERAL(name)                                 \
  BENCHMARK(name<Impl::Fast>)                                       \
      ->Name(#name)                                                 \
      ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2], kSizes[3]}}) \
      ->Unit(benchmark::kMillisecond);                              \
  ORNA_LITERAL_ROW(name)

#ifdef ORNA_BENCH_LITERAL
// The adjacent strings join, so BM_Search gives the row BM_SearchLiteral.
#define ORNA_LITERAL_ROW(name)        \
  BENCHMARK(name<Impl::Literal>)      \
      ->Name(#name "Literal")         \
      ->Arg(kLiteralSizes[0])         \
      ->Arg(kLiteralSizes[1])         \
      ->Unit(benchmark::kMillisecond) \
      ->Iterations(1);
#else
// Expands to nothing, so the uses below stay the same in both builds.
#define ORNA_LITERAL_ROW(name)
#endif

ORNA_FAST_AND_LITERAL(BM_RemovalS)
ORNA_FAST_AND_LITERAL(BM_RemovalC)
ORNA_FAST_AND_LITERAL(BM_Search)
ORNA_FAST_AND_LITERAL(BM_SearchWord)
ORNA_FAST_AND_LITERAL(BM_SearchLetter)
ORNA_FAST_AND_LITERAL(BM_Step12Capitals)
ORNA_FAST_AND_LITERAL(BM_Step13ServiceWords)
ORNA_FAST_AND_LITERAL(BM_Step31GroupList)

}  // namespace
}  // namespace orna

// Defines main, so it must stand outside the namespaces. The rows have registered themselves by
// then, during static initialisation.
BENCHMARK_MAIN();
