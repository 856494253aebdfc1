// The JSON form of a run: the exact bytes scripts parse, and the record a
// headless run leaves.
#include <gtest/gtest.h>

#include <limits>

#include "engine/run/fixed4.h"
#include "platform/cp1251.h"
#include "report/json_report.h"
#include "report/recorded_run.h"
#include "tests/support/recording_host.h"

namespace orna::report {
namespace {

using cp1251::W;

TEST(JsonReport, FieldsInOrderWithNullsAndEscapes) {
  RunRecord r;
  r.file = W("тексты/Отчёт.txt");
  r.topic = W("тема \"в кавычках\" \\ / \x7f");
  r.outcome.verdict = Verdict::None;
  r.outcome.stoppedLine = W("  Не задан текст для анализа");
  r.figures.symbols = 12;
  r.dialogs.push_back({W("Предупреждение"), std::string("a\bb\fc\x01\td\ne\rf\x1f", 13)});
  r.protocol = {W("  Исследование запущено"), "  "};
  EXPECT_EQ(RenderJson(JsonReport(r)),
            "{\"file\":\"тексты/Отчёт.txt\",\"topic\":\"тема \\\"в кавычках\\\" \\\\ / \x7f\",\"verdict\":null,"
            "\"decided_at\":null,\"stopped\":\"  Не задан текст для анализа\",\"metrics\":{\"symbols\":12,"
            "\"service_symbols\":0,\"words\":0,\"avg_word_length\":0,\"low_share\":0,\"high_share\":0,"
            "\"share_difference\":0,\"share_ratio\":0},\"dialogs\":[{\"caption\":\"Предупреждение\",\"text\":"
            "\"a\\u0008b\\u000cc\\u0001\\td\\ne\\rf\\u001f\"}],\"protocol\":[\"  Исследование запущено\",\"  \"]}");
}

TEST(JsonReport, VerdictsAndDecidingStep) {
  RunRecord r;
  for (const auto& [verdict, name] : {std::pair{Verdict::Free, "\"free\""}, std::pair{Verdict::Formal, "\"formal\""},
                                      std::pair{Verdict::Unclassified, "\"unclassified\""}}) {
    r.outcome.verdict = verdict;
    r.outcome.decidedAt = RunStep::ExtendedComparison;
    const std::string json = RenderJson(JsonReport(r));
    EXPECT_NE(json.find(std::string("\"verdict\":") + name + ",\"decided_at\":\"4.11\",\"stopped\":null,"),
              std::string::npos)
        << json;
  }
}

// Metrics print as the protocol prints them (with a point), also where the
// library's own shortest form of a double would give more digits.
TEST(JsonReport, MetricsInTheProtocolsDecimalForm) {
  const Fixed4 cases[] = {0,
                          1,
                          -1,
                          49950,
                          -47842,
                          30000,
                          -30000,
                          9999,
                          1000000,
                          50968739692033,
                          252146718104382,
                          4429079546984200,
                          std::numeric_limits<Fixed4>::max(),
                          std::numeric_limits<Fixed4>::min() + 1};
  for (const Fixed4 v : cases) {
    RunRecord r;
    r.figures.shareRatio = v;
    const std::string json = RenderJson(JsonReport(r));
    EXPECT_NE(json.find("\"share_ratio\":" + Fixed4ToText(v, ".") + "}"), std::string::npos) << v << ": " << json;
  }
}

TEST(RecordRun, RecordsTheRunsLinesAndDialogsAndPassesDialogsOn) {
  testing::RunFixture fx;
  fx.WriteList("punct.qlv", {"."});
  for (const char* name : {"letterslow.qlv", "letterslowadd.qlv"}) fx.WriteList(name, {"инф"});
  for (const char* name : {"lettershigh.qlv", "lettershighadd.qlv"}) fx.WriteList(name, {"мир"});
  fx.WriteList("letterssure.qlv", {});
  fx.GetProtocol().AddProtocolLine(W("  строка до прогона"));

  std::vector<std::string> seen;
  RunRecord r = RecordRun(fx.state, fx.GetProtocol(), fx.options,
                          {W("a.txt"), W(testing::WordsText({{"мирок", 600}, {"ладно", 600}})), " ", false},
                          [&seen](const DialogRecord& d) { seen.push_back(cp1251::ToUtf8(d.caption)); });

  // srv.qlv is missing: stage 1 reports it and the run goes on to a verdict.
  EXPECT_EQ(r.outcome.verdict, Verdict::Free);
  EXPECT_EQ(seen, (std::vector<std::string>{"Ошибка", "Результат"}));
  ASSERT_EQ(r.dialogs.size(), 2u);
  EXPECT_EQ(cp1251::ToUtf8(r.dialogs[1].caption), "Результат");
  EXPECT_EQ(r.file, "a.txt");
  EXPECT_EQ(r.topic, " ");
  EXPECT_EQ(r.figures.words, fx.state.WordCount);
  // The run let the source text go as the record took its length.
  EXPECT_EQ(r.figures.symbols, 7200u);
  EXPECT_TRUE(fx.state.SourceText.empty());
  const auto& lines = fx.GetProtocol().Lines();
  ASSERT_EQ(r.protocol.size() + 1, lines.size());
  for (size_t i = 0; i < r.protocol.size(); ++i) EXPECT_EQ(r.protocol[i], lines[i + 1].message);
  EXPECT_EQ(r.protocol.back(), "  ");
  // The listener goes with the run: a later line is not recorded.
  fx.GetProtocol().AddProtocolLine(W("  строка после"));
  EXPECT_EQ(r.protocol.size() + 2, fx.GetProtocol().Lines().size());
}

// A sequence of runs spread over two run states, with the carried metrics
// carried over in the sequence's order, gives the figures of one run state
// running them all: the stopped runs show the metrics of the run before them.
TEST(RecordRun, CarryingOverInSequenceEqualsOneRunState) {
  const std::vector<std::string> texts = {
      testing::WordsText({{"мирок", 100}, {"инфор", 50}, {"ладно", 850}}),  // decided
      "короткий текст",                                                     // refused at the input checks
      testing::WordsText({{"да", 2000}}),                                   // stops at step 2.4
      testing::WordsText({{"инфор", 300}, {"ладно", 700}}),                 // decided
      std::string(5000, 'a'),                                               // stops at step 2.3
  };
  testing::RunFixture one, even, odd;
  for (testing::RunFixture* fx : {&one, &even, &odd}) testing::WriteLists(*fx);
  auto request = [](const std::string& text) { return RunRequest{"t.txt", cp1251::FromUtf8(text), " ", true}; };

  RunFigures lastComputed;
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    const RunRecord alone = RecordRun(one.state, one.GetProtocol(), one.options, request(texts[i]));
    testing::RunFixture& split = i % 2 ? odd : even;
    RunRecord spread = RecordRun(split.state, split.GetProtocol(), split.options, request(texts[i]));
    CarryOverInSequence(spread, lastComputed);
    EXPECT_EQ(RenderJson(JsonReport(spread)), RenderJson(JsonReport(alone)));
  }
}

}  // namespace
}  // namespace orna::report
