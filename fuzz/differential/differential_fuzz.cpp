// The fast primitives and whole-list passes against the literal primitives
// called as described, and the explanation from a run's trace against the
// one by a pass of its own, on whatever bytes the fuzzer makes; any
// difference in a buffer, counter or mark aborts. The last byte picks what is
// compared, the bytes before it the arguments, the rest from the start is
// the text.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/run/analysis.h"
#include "engine/passes/capitals_pass.h"
#include "engine/explain/explain.h"
#include "engine/passes/list_passes.h"
#include "engine/passes/normalisation.h"
#include "engine/passes/primitives.h"
#include "engine/run/run_trace.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"
#include "tests/oracle/explain_by_own_pass.h"
#include "tests/oracle/literal_primitives.h"
#include "tests/oracle/whole_run.h"

namespace {

using namespace orna;

[[noreturn]] void Differ(const char* what, const std::string& text) {
  std::fprintf(stderr, "fast and literal differ: %s (text of %zu bytes)\n", what, text.size());
  std::abort();
}

void Same(const RunState& fast, const RunState& lit, const char* what, const std::string& text) {
  if (fast.WorkText != lit.WorkText || fast.ScanText != lit.ScanText || fast.KeywordText != lit.KeywordText ||
      fast.HitCount != lit.HitCount || fast.WordCount != lit.WordCount || fast.LowGroupCount != lit.LowGroupCount ||
      fast.HighGroupCount != lit.HighGroupCount || fast.ToolGroupCount != lit.ToolGroupCount)
    Differ(what, text);
}

// Short strings over the bytes that make joins, or any bytes.
std::string Piece(FuzzedDataProvider& in, size_t maxLength) {
  static const char kBytes[] = " .?!_\xC0\xC8\xC1\r\n\xE0\xE1\xE8\xEF\xF0-1";
  const size_t length = in.ConsumeIntegralInRange<size_t>(0, maxLength);
  std::string s;
  const bool any = in.ConsumeBool();
  for (size_t i = 0; i < length; ++i) {
    const auto b = in.ConsumeIntegral<unsigned char>();
    s.push_back(any ? static_cast<char>(b) : kBytes[b % (sizeof kBytes - 1)]);
  }
  return s;
}

class TextHost final : public RunHost {
 public:
  TextHost(const std::string& text, const std::string& topic) : text_(text), topic_(topic) {}
  std::string Text() override { return text_; }
  std::string TopicLine() override { return topic_; }
  void StepProgress() override {}
  void SetProgressToMaximum() override {}
  void SetStatus(const std::string&) override {}
  void SetButtonEnabled(Button, bool) override {}
  void ClearText() override {}
  void ClearTopicLine() override {}
  void ShowMessageDialog(const std::string&, const std::string&) override {}
  void ShowUnclassifiedDialog() override {}

 private:
  const std::string &text_, &topic_;
};

// A fast run of text that keeps its trace, explained from it and by a pass
// of its own over the text with the lists the run read.
void SameExplanation(const std::string& text, const std::string& topic, std::shared_ptr<const ListBytes> lists) {
  static const FixedClock clock({});
  Protocol protocol(clock, RegionalSettings::Russian());
  RunState state;
  TextHost host(text, topic);
  AnalysisOptions options;
  options.listsDir = ORNA_FIXTURE_LISTS_DIR;
  options.listBytes = std::move(lists);
  RunTrace trace;
  options.trace = &trace;
  const RunOutcome outcome = Analysis(state, host, protocol, options, true);
  const std::vector<std::string> reliable = ReliableGroupsOf(outcome.steps);
  ExplainSettings settings;
  settings.windowWords = 10;
  settings.minimumWords = 20;
  const Explanation traced = Explain(text, trace, reliable, settings);
  const Explanation own = ExplainByOwnPass(text, reliable, trace.lists, settings);
  if (traced.marks.size() != own.marks.size() || traced.weak != own.weak || traced.strong != own.strong ||
      traced.joined != own.joined || traced.words != own.words || traced.profile.size() != own.profile.size())
    Differ("Explain", text);
  for (size_t i = 0; i < own.marks.size(); ++i) {
    const ExplainMark &a = traced.marks[i], &b = own.marks[i];
    if (a.start != b.start || a.length != b.length || a.kind != b.kind || a.joined != b.joined ||
        traced.GroupOf(a) != own.GroupOf(b))
      Differ("Explain's marks", text);
  }
  for (size_t i = 0; i < own.profile.size(); ++i) {
    const ProfileWindow &a = traced.profile[i], &b = own.profile[i];
    if (a.start != b.start || a.end != b.end || a.weak != b.weak || a.strong != b.strong ||
        a.avgWordLength != b.avgWordLength || a.shareDifference != b.shareDifference)
      Differ("Explain's profile", text);
  }
}

// The fixture lists by file name.
const ListBytes& FixtureLists() {
  static const ListBytes lists = [] {
    ListBytes bytes;
    for (const char* name : lists::kAll) {
      const fs::ReadResult read = fs::ReadWholeFile(std::string(ORNA_FIXTURE_LISTS_DIR) + "/" + name);
      if (read.status == fs::ReadStatus::Ok) bytes[name] = read.bytes;
    }
    return bytes;
  }();
  return lists;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Whole runs (the last case) are slow beside the rest: one input in 16.
  const int pick = in.ConsumeIntegralInRange<int>(0, 15);
  const int what = pick == 15 ? 7 : pick == 14 ? 8 : pick % 7;
  RunState fast, lit;
  switch (what) {
    case 0: {  // RemovalS and RemovalSKW
      const std::string pattern = Piece(in, 4);
      const int count = in.ConsumeIntegralInRange<int>(1, 6);
      const bool replace = in.ConsumeBool();
      // With replace, a call ends when each hit takes a byte that is not a
      // space or takes two bytes; the literal loop would not end otherwise.
      if (replace && pattern.find(' ') != std::string::npos && !(count >= 2 && pattern.size() >= 2)) return 0;
      const std::string text = in.ConsumeRemainingBytesAsString().substr(0, 3000);
      fast.WorkText = lit.WorkText = fast.KeywordText = lit.KeywordText = text;
      RemovalS(fast, pattern, count, replace);
      literal::RemovalS(lit, pattern, count, replace);
      RemovalSKW(fast, pattern, count, replace);
      literal::RemovalSKW(lit, pattern, count, replace);
      Same(fast, lit, "RemovalS", text);
      break;
    }
    case 1: {  // RemovalC: one space and a byte, or two or three bytes whose first two differ
      std::string pattern = Piece(in, 3);
      if (pattern.size() < 2 || pattern[0] == pattern[1] || pattern.find('_') != std::string::npos) return 0;
      if (in.ConsumeBool()) pattern = std::string(" ") + pattern[1];
      const std::string text = in.ConsumeRemainingBytesAsString().substr(0, 3000);
      fast.WorkText = lit.WorkText = text;
      RemovalC(fast, pattern);
      literal::RemovalC(lit, pattern);
      Same(fast, lit, "RemovalC", text);
      break;
    }
    case 2: {  // Search and SearchWord
      std::vector<std::string> patterns;
      for (int k = in.ConsumeIntegralInRange<int>(0, 4); k > 0; --k) patterns.push_back(Piece(in, 3));
      const std::string text = in.ConsumeRemainingBytesAsString().substr(0, 3000);
      fast.ScanText = lit.ScanText = text;
      for (const std::string& p : patterns) {
        Search(fast, p);
        literal::Search(lit, p);
      }
      Same(fast, lit, "Search", text);
      fast.ScanText = lit.ScanText = text;
      for (const std::string& p : patterns) {
        SearchWord(fast, p);
        literal::SearchWord(lit, p);
      }
      for (const char* sep : {"\r\n", "\n", " "}) {
        SearchWord(fast, sep);
        literal::SearchWord(lit, sep);
      }
      Same(fast, lit, "SearchWord", text);
      fast.ScanText = lit.ScanText = text;
      SearchEach(fast, patterns);
      for (const std::string& p : patterns) literal::Search(lit, p);
      Same(fast, lit, "SearchEach", text);
      {
        RunState counted, literalCount;
        CountEach(counted, text, patterns);
        literalCount.ScanText = text;
        for (const std::string& p : patterns) literal::Search(literalCount, p);
        if (counted.HitCount != literalCount.HitCount || !counted.ScanText.empty()) Differ("CountEach", text);
        RunState words;
        words.ScanText = text;
        for (const char* sep : {"\r\n", "\n", " "}) {
          literal::SearchWord(words, sep);
          --words.WordCount;
        }
        if (CountWordStarts(text) != words.WordCount) Differ("CountWordStarts", text);
      }
      break;
    }
    case 3: {  // SearchLetter one by one and over a list
      std::vector<std::string> patterns;
      for (int k = in.ConsumeIntegralInRange<int>(1, 8); k > 0; --k)
        patterns.push_back((in.ConsumeIntegralInRange<int>(0, 15) ? " " : "") + Piece(in, 4));
      const int mode = in.ConsumeIntegralInRange<int>(0, 2);
      const auto counter = static_cast<GroupCounter>(mode);
      const std::string text = in.ConsumeRemainingBytesAsString().substr(0, 3000);
      fast.ScanText = lit.ScanText = text;
      for (const std::string& p : patterns) {
        SearchLetter(fast, p, counter);
        literal::SearchLetter(lit, p, mode);
        Same(fast, lit, "SearchLetter", text);
      }
      fast.ScanText = lit.ScanText = text;
      const std::vector<std::int32_t> hits = SearchLetterEach(fast, patterns, counter);
      for (size_t k = 0; k < patterns.size(); ++k) {
        literal::SearchLetter(lit, patterns[k], mode);
        if (hits[k] != lit.HitCount) Differ("SearchLetterEach hits", text);
      }
      Same(fast, lit, "SearchLetterEach", text);
      {
        RunState counted;
        counted.ScanText = "untouched";
        const std::vector<std::int32_t> counts = CountGroupsIn(counted, text, patterns, counter);
        std::int32_t sum = 0;
        for (const std::int32_t h : hits) sum += h;
        if (counts != hits || counted.ScanText != "untouched" || counted.HitCount != lit.HitCount ||
            CounterOf(counted, counter) != sum)
          Differ("CountGroupsIn", text);
        // Through an index of the text's word starts, twice, as the group
        // lists of a run share one.
        const WordStartIndex index(text);
        for (int list = 0; list < 2; ++list) {
          RunState shared;
          if (CountGroupsIn(shared, text, patterns, counter, &index) != hits)
            Differ("CountGroupsIn with an index", text);
        }
      }
      break;
    }
    case 4: {  // the service-word removal
      // Small entries from the fuzzer's bytes, or a user's list of another
      // shape: entries of up to 700 words over a vocabulary of up to 1500
      // words from an alphabet of up to 32 letters, the words drawn by a
      // generator the fuzzer seeds; the text then is the fuzzer's bytes
      // read as words of that vocabulary and pieces between them.
      std::vector<std::string> entries;
      if (in.ConsumeBool()) {
        for (int k = in.ConsumeIntegralInRange<int>(1, 8); k > 0; --k) {
          std::string e = Piece(in, 5);
          if (e.empty()) e = "x";
          entries.push_back(e);
        }
        const std::string text = in.ConsumeRemainingBytesAsString().substr(0, 3000);
        fast.WorkText = lit.WorkText = text;
      } else {
        const int letters = in.ConsumeIntegralInRange<int>(1, 32);
        const int vocabulary = in.ConsumeIntegralInRange<int>(1, 1500);
        const int longestWord = in.ConsumeIntegralInRange<int>(1, 12);
        const int count = in.ConsumeIntegralInRange<int>(1, 8);
        const int longestEntry = in.ConsumeIntegralInRange<int>(1, 700);
        std::uint64_t seed = in.ConsumeIntegral<std::uint32_t>() | 1;
        const auto next = [&seed](int bound) {
          seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
          return static_cast<int>(seed % static_cast<std::uint64_t>(bound));
        };
        std::vector<std::string> words;
        for (int w = 0; w < vocabulary; ++w) {
          std::string word;
          for (int l = 1 + next(longestWord); l > 0; --l) word.push_back(static_cast<char>(0xE0 + next(letters)));
          words.push_back(word);
        }
        for (int k = 0; k < count; ++k) {
          std::string e;
          for (int w = 1 + next(longestEntry); w > 0; --w) e += words[static_cast<size_t>(next(vocabulary))] + " ";
          if (next(10) == 0) e.pop_back();
          entries.push_back(e);
        }
        std::string text = "  ";
        for (const unsigned char b : in.ConsumeRemainingBytesAsString()) {
          if (b < 200)
            text += words[static_cast<size_t>(b) * static_cast<size_t>(vocabulary) / 200] + " ";
          else if (b < 240)
            text += entries[b % entries.size()];
          else
            text += std::string(" .\r\n_  -1\xC0\xC8\xE0 ").substr(b % 13, 1 + b % 3);
          if (text.size() > 60000) break;
        }
        fast.WorkText = lit.WorkText = text;
      }
      const std::string text = fast.WorkText;
      RemoveEntries(fast, entries);
      for (const std::string& e : entries) literal::RemovalS(lit, " " + e, static_cast<std::int32_t>(e.size()), false);
      Same(fast, lit, "RemoveEntries", text);
      break;
    }
    case 5: {  // step 1.2
      const std::string text = in.ConsumeRemainingBytesAsString().substr(0, 2000);
      std::string f = text;
      RemoveCapitalisedWords(f);
      lit.WorkText = text;
      for (int code = 0xC0; code <= 0xDF; ++code) {
        const char letter = static_cast<char>(code);
        literal::RemovalS(lit, std::string{letter, '.', ' '}, 3, false);
        literal::RemovalS(lit, std::string{letter, '.'}, 2, false);
        literal::RemovalC(lit, std::string{' ', letter});
        literal::RemovalS(lit, "_", 1, false);
      }
      if (f != lit.WorkText) Differ("RemoveCapitalisedWords", text);
      break;
    }
    case 6: {  // one-byte deletions over a list, step 1.1, the normalisation
      std::vector<std::string> bytes;
      for (int k = in.ConsumeIntegralInRange<int>(0, 6); k > 0; --k)
        bytes.push_back(std::string(1, static_cast<char>(in.ConsumeIntegral<unsigned char>())));
      const std::string text = in.ConsumeRemainingBytesAsString().substr(0, 3000);
      fast.WorkText = lit.WorkText = text;
      RemoveBytes(fast, bytes);
      for (const std::string& b : bytes) literal::RemovalS(lit, b, 1, false);
      Same(fast, lit, "RemoveBytes", text);
      fast.WorkText = lit.WorkText = text;
      RemoveMarksAndLineBreaks(fast, bytes);
      for (const std::string& b : bytes) literal::RemovalS(lit, b, 1, false);
      literal::RemovalS(lit, "\n", 1, true);
      literal::RemovalS(lit, "  ", 2, true);
      Same(fast, lit, "RemoveMarksAndLineBreaks", text);
      {
        RunState copied;
        RemoveMarksAndLineBreaks(copied, text, bytes);
        if (copied.WorkText != lit.WorkText) Differ("RemoveMarksAndLineBreaks from a copy", text);
      }
      std::string normal = text, literalNormal = text;
      NormaliseText(normal);
      literal::NormaliseText(literalNormal);
      if (normal != literalNormal) Differ("NormaliseText", text);
      normal = literalNormal = text;
      CleanText(normal);
      literal::CleanText(literalNormal);
      if (normal != literalNormal) Differ("CleanText", text);
      break;
    }
    case 8: {  // the explanation from the trace, with the fixture lists or lists of other shapes
      auto lists = std::make_shared<ListBytes>(FixtureLists());
      static const char kLetters[] = "\xE0\xE1\xE8\xEF\xF0 ";
      const auto words = [&in](size_t most) {
        std::string s;
        for (size_t n = in.ConsumeIntegralInRange<size_t>(1, most); n > 0; --n)
          s.push_back(kLetters[in.ConsumeIntegral<unsigned char>() % (sizeof kLetters - 1)]);
        return s;
      };
      if (in.ConsumeBool()) {  // service entries, whole words or not
        std::string srv;
        for (int k = in.ConsumeIntegralInRange<int>(0, 5); k > 0; --k)
          srv += words(6) + (in.ConsumeBool() ? " " : "") + "\r\n";
        (*lists)["srv.qlv"] = srv;
      }
      if (in.ConsumeBool()) {  // groups with a space among them
        std::string low;
        for (int k = in.ConsumeIntegralInRange<int>(0, 4); k > 0; --k) low += words(5) + "\r\n";
        (*lists)["letterslow.qlv"] = low;
      }
      for (const char* name : {"punct.qlv", "lettershigh.qlv"})
        if (in.ConsumeIntegralInRange<int>(0, 9) == 0) lists->erase(name);
      const std::string topic = in.ConsumeBool() ? Piece(in, 8) : std::string(" ");
      const bool repeat = in.ConsumeBool();
      const std::string piece = in.ConsumeRemainingBytesAsString().substr(0, 1500);
      std::string text = piece;
      while (repeat && !piece.empty() && text.size() < 5100) text += piece;
      SameExplanation(text, topic, std::move(lists));
      break;
    }
    default: {  // whole runs with the fixture lists, the text repeated past the minimum length
      orna_oracle::RunInput run;
      run.topic = Piece(in, 12);
      run.quiet = in.ConsumeBool();
      run.listsDir = ORNA_FIXTURE_LISTS_DIR;
      const std::string piece = in.ConsumeRemainingBytesAsString().substr(0, 1500);
      if (piece.empty()) return 0;
      while (run.text.size() < 5100) run.text += piece;
      if (orna_oracle::RunFast({run}).events != orna_oracle::RunLiteral({run}).events) Differ("whole run", run.text);
      break;
    }
  }
  return 0;
}
