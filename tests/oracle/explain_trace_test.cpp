// The explanation from a run's trace (Explain) against the explanation by a
// pass of its own over the text (the reference, explain_by_own_pass.cpp):
// mark for mark and window for window, on every kind of run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <regex>

#include "engine/explain/explain.h"
#include "engine/run/file_name_topic.h"
#include "engine/run/run_trace.h"
#include "platform/text_file.h"
#include "tests/oracle/explain_by_own_pass.h"
#include "tests/support/recording_host.h"

namespace orna::testing {
namespace {

// The sum a group step wrote to the protocol ("  Шаг 3.1 - выполнен. Сумма - N. ..."), or -1.
int ProtocolSum(const std::vector<std::string>& utf8Lines, const std::string& step) {
  const std::regex line("  Шаг " + std::regex_replace(step, std::regex("\\."), "\\.") +
                        " - выполнен\\. Сумма - (\\d+)\\.");
  for (const std::string& l : utf8Lines) {
    std::smatch m;
    if (std::regex_search(l, m, line)) return std::stoi(m[1]);
  }
  return -1;
}

// The lists of the fixture's folder, read as a run reads them.
RunLists ListsOf(const RunFixture& fx) {
  const std::string folder = fx.options.listsDir;
  return ReadRunLists([&folder](const char* name) { return folder + "/" + name; }, nullptr);
}

// The explanation taken from the run's trace must be the one a pass of its
// own gives, mark for mark and window for window.
void ExpectSameExplanation(const Explanation& traced, const Explanation& own, const std::string& what) {
  ASSERT_EQ(traced.marks.size(), own.marks.size()) << what;
  for (size_t i = 0; i < own.marks.size(); ++i) {
    const ExplainMark &a = traced.marks[i], &b = own.marks[i];
    ASSERT_TRUE(a.start == b.start && a.length == b.length && a.kind == b.kind && a.joined == b.joined &&
                traced.GroupOf(a) == own.GroupOf(b))
        << what << ": mark " << i << " at " << a.start << "/" << b.start;
  }
  EXPECT_EQ(traced.weak, own.weak) << what;
  EXPECT_EQ(traced.strong, own.strong) << what;
  EXPECT_EQ(traced.joined, own.joined) << what;
  EXPECT_EQ(traced.words, own.words) << what;
  ASSERT_EQ(traced.profile.size(), own.profile.size()) << what;
  for (size_t i = 0; i < own.profile.size(); ++i) {
    const ProfileWindow &a = traced.profile[i], &b = own.profile[i];
    EXPECT_TRUE(a.start == b.start && a.end == b.end && a.weak == b.weak && a.strong == b.strong &&
                a.avgWordLength == b.avgWordLength && a.shareDifference == b.shareDifference)
        << what << ": window " << i;
  }
}

struct TracedRun {
  RunOutcome outcome;
  bool preprocessed = false;
  Explanation traced, own;
};

// The run's trace is always kept in full: the passes tell what they did
// whatever the lists hold.
TracedRun ExplainBothWays(RunFixture& fx, const std::string& utf8Text, const std::string& utf8Topic) {
  TracedRun r;
  RunTrace trace;
  fx.options.trace = &trace;
  r.outcome = fx.Run(utf8Text, utf8Topic, true);
  fx.options.trace = nullptr;
  r.preprocessed = trace.preprocessed;
  const std::string text = cp1251::FromUtf8(utf8Text);
  const std::vector<std::string> reliable = ReliableGroupsOf(r.outcome.steps);
  r.traced = Explain(text, trace, reliable);
  r.own = ExplainByOwnPass(text, reliable, ListsOf(fx));
  return r;
}

std::string Repeated(const std::string& piece, size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

TEST(ExplainTrace, GivesWhatAPassOfItsOwnGives) {
  // A text long enough for the input checks, with everything stage 1 takes
  // out or joins: names, initials and abbreviations, line breaks, marks,
  // hyphens inside words and at line ends (one of them doubled before an
  // empty line, so that two hyphens go), tabs, "¬", "ё" and "…", service
  // words of one and of two words.
  const std::string mixed = Repeated(
      "Иван И. Петров сказал: мирная информация, и конь-огонь ходит… Ёлка ещё\r\nКонтора по-мирному "
      "— это «ИНФОРМАЦИЯ» и мир-инф а также кон\r\nинфор-\r\nмация мир--\r\n\r\nный ко\t\xC2\xACнь ВУЗ Мирный\r\n",
      14000);  // UTF-8 bytes: some 7000 characters
  struct Case {
    const char* what;
    std::function<void(RunFixture&)> lists;
    std::string text, topic;
    bool preprocessed;  // whether the run did its stage 1 (else the explanation does it)
  };
  const auto standard = [](RunFixture& fx) {
    WriteLists(fx, {"инф", "кон", "ма", "коа", "ко"}, {"вид", "мир", "инф", "кон"}, {"инф"}, {"мир"},
               {"ход", "0.3", "мир", "2"});
    fx.WriteList("srv.qlv", {"и ", "а также ", "по "});
  };
  const std::vector<Case> cases = {
      {"every kind of removal", standard, mixed, "тема", true},
      {"the topic takes its groups out again", standard, mixed, "информация мир", true},
      {"a service entry that is no whole word, removed call by call",
       [&](RunFixture& fx) {
         standard(fx);
         fx.WriteList("srv.qlv", {"и ", "по"});
       },
       mixed, "тема", true},
      {"service entries of every kind, one of a single letter",
       [&](RunFixture& fx) {
         standard(fx);
         fx.WriteList("srv.qlv", {"а также ", "по", "п", "и ", "ко", "и"});
       },
       mixed, "тема", true},
      {"no service-word list",
       [&](RunFixture& fx) {
         standard(fx);
         fx.RemoveList("srv.qlv");
       },
       mixed, "тема", true},
      {"group entries with a space, counted call by call",
       [&](RunFixture& fx) {
         standard(fx);
         fx.WriteList("letterslow.qlv", {"инф", "мирная инф", "ко"});
       },
       mixed, "тема", true},
      {"a run stopped before the group counts (no punctuation list)",
       [&](RunFixture& fx) {
         standard(fx);
         fx.RemoveList("punct.qlv");
       },
       mixed, "тема", true},
      {"a weak list that is missing",
       [&](RunFixture& fx) {
         standard(fx);
         fx.RemoveList("letterslow.qlv");
       },
       mixed, "тема", true},
      {"reliable groups",
       [](RunFixture& fx) {
         WriteLists(fx, {"инф"}, {"мир"}, {"инф"}, {"мир"}, {"мир", "1", "ход", "1"});
       },
       WordsText({{"мирок", 400}, {"ходок", 400}, {"информ", 420}, {"слово", 300}}), "", true},
      {"a text too short for the input checks", standard, "короткий текст", "тема", false},
      {"no topic", standard, mixed, "", false},
  };
  for (const Case& c : cases) {
    RunFixture fx;
    c.lists(fx);
    const TracedRun r = ExplainBothWays(fx, c.text, c.topic.empty() && c.preprocessed ? " " : c.topic);
    EXPECT_EQ(r.preprocessed, c.preprocessed) << c.what;
    ExpectSameExplanation(r.traced, r.own, c.what);
    EXPECT_FALSE(r.own.marks.empty() && c.preprocessed) << c.what;
  }
}

// Random texts of the words and the bytes stage 1 works on (names,
// initials, marks inside words, hyphens at line ends, tabs, "¬", "ё", runs
// of blanks): the trace and a pass of its own give the same explanation.
TEST(ExplainTrace, AgreesOnRandomTexts) {
  const std::vector<std::string> pieces = {"информация",
                                           "мир",
                                           "мирный",
                                           "конь",
                                           "кон",
                                           "ход",
                                           "ходок",
                                           "и",
                                           "а",
                                           "также",
                                           "по",
                                           "ИНФО",
                                           "Мир",
                                           "И.",
                                           "П.",
                                           "ВУЗ",
                                           "по-мирному",
                                           "инфор-\r\nмация",
                                           "мир--\r\n\r\nный",
                                           "ё",
                                           "Ёлка",
                                           "…",
                                           "«ко»",
                                           "(ма)",
                                           "ко,на",
                                           "\t",
                                           "\xC2\xAC",
                                           "\r\n",
                                           "\n",
                                           "  ",
                                           "12",
                                           "-",
                                           "—",
                                           ".",
                                           "_",
                                           "Иван"};
  std::mt19937 random(1217);
  RunFixture fx;
  WriteLists(fx, {"инф", "кон", "ма", "коа", "ко"}, {"вид", "мир", "инф", "кон"}, {"инф"}, {"мир"},
             {"ход", "0.3", "мир", "2"});
  fx.WriteList("srv.qlv", {"и ", "а также ", "по ", "а "});
  int traced = 0;
  for (int round = 0; round < 40; ++round) {
    // Every third round a service list with entries that are no whole words.
    if (round % 3 == 2)
      fx.WriteList("srv.qlv", {"и ", "по", "а также ", "ко", "а"});
    else
      fx.WriteList("srv.qlv", {"и ", "а также ", "по ", "а "});
    std::string text;
    while (text.size() < 15000) {
      text += pieces[random() % pieces.size()];
      if (random() % 3 != 0) text += ' ';
    }
    const TracedRun r = ExplainBothWays(fx, text, round % 2 ? "мирная информация" : "тема");
    traced += r.preprocessed;
    ExpectSameExplanation(r.traced, r.own, "round " + std::to_string(round));
  }
  EXPECT_GT(traced, 30);
}

// Over the labelled corpus beside the sources, with the shipped lists: the
// weak and strong counts equal the sums of steps 3.1 and 3.2 in every run,
// and every mark stands at a word of the text that begins with its group,
// except those marked joined, whose causes are tallied and printed.
TEST(ExplainCorpus, AgreesWithTheRunOnEveryText) {
  const std::filesystem::path corpus = std::filesystem::path(ORNA_TEST_DATA_DIR) / ".." / ".." / "shared" / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no ../shared/corpus";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  RunFixture fx;
  fx.options.listsDir = (std::filesystem::path(ORNA_TEST_DATA_DIR) / ".." / "lists").string();
  std::map<std::string, int> causes;
  std::map<std::string, std::vector<std::string>> examples;
  int runs = 0, marks = 0, joined = 0, textsWithJoins = 0, traced = 0, reliableRuns = 0;
  for (const auto& path : files) {
    const TextLoadResult loaded = LoadTextFile(path.string());
    ASSERT_EQ(loaded.status, TextLoadStatus::Ok) << path;
    const std::string topic = FileNameTopicLine(fx.state, cp1251::FromUtf8(path.filename().string()));
    RunTrace trace;
    fx.options.trace = &trace;
    const RunOutcome outcome = fx.Run(cp1251::ToUtf8(loaded.text), cp1251::ToUtf8(topic), true);
    fx.options.trace = nullptr;
    const int low = ProtocolSum(fx.Lines(), "3.1"), high = ProtocolSum(fx.Lines(), "3.2");
    const Explanation e = Explain(loaded.text, trace, ReliableGroupsOf(outcome.steps));
    // What a pass of its own gives is the same, on every text.
    ExpectSameExplanation(e, ExplainByOwnPass(loaded.text, ReliableGroupsOf(outcome.steps), ListsOf(fx)),
                          path.filename().string());
    traced += trace.preprocessed;
    reliableRuns += !ReliableGroupsOf(outcome.steps).empty();
    if (low >= 0) {
      ++runs;
      EXPECT_EQ(e.weak, low) << path;
      EXPECT_EQ(e.strong, high) << path;
    }
    const std::string& t = loaded.text;
    int joinedHere = 0;
    for (const ExplainMark& m : e.marks) {
      if (m.kind == MarkKind::Service) continue;
      ++marks;
      ASSERT_LE(m.start + m.length, t.size());
      const std::string& group = e.GroupOf(m);
      const std::string upper = cp1251::Upper(group);
      std::string at = t.substr(m.start, group.size());
      for (char& c : at) c = c == '\xB8' ? '\xE5' : c == '\xA8' ? '\xC5' : c;
      const bool begins = at == group || at == upper;
      EXPECT_EQ(begins, !m.joined) << path << " at " << m.start;
      if (begins) continue;
      ++joined;
      ++joinedHere;
      // Why the word the run counted is not the word a reader sees there.
      const std::string piece = t.substr(m.start, 40);
      std::string cause = "the remaining letters of a word counted before joined this one";
      if (piece.find("-\r\n") != std::string::npos && piece.find("-\r\n") < group.size() + 2)
        cause = "a word hyphenated at a line end, joined by the normalisation";
      else if (m.length < group.size() && m.start + m.length < t.size() &&
               std::string(",:\";()[]-\xAB\xBB\x91\x92{}<>").find(t[m.start + m.length]) != std::string::npos)
        cause = "a punctuation mark inside the word, removed so that its pieces joined";
      ++causes[cause];
      if (examples[cause].size() < 3)
        examples[cause].push_back(path.filename().string() + ": «" + cp1251::ToUtf8(piece.substr(0, 20)) + "» as " +
                                  cp1251::ToUtf8(group));
    }
    textsWithJoins += joinedHere > 0;
  }
  std::cout << files.size() << " texts, " << runs << " runs with steps 3.1 and 3.2, " << marks
            << " weak, strong and reliable marks, " << joined << " of them joined, in " << textsWithJoins << " texts; "
            << traced << " runs traced, " << reliableRuns << " with reliable groups\n";
  for (const auto& [cause, n] : causes) {
    std::cout << "  " << n << " × " << cause << "\n";
    for (const std::string& ex : examples[cause]) std::cout << "      " << ex << "\n";
  }
}

}  // namespace
}  // namespace orna::testing
