// The service-word removal against the literal RemovalS called once per entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/passes/list_passes.h"
#include "tests/oracle/literal_primitives.h"
#include "tests/oracle/random_text.h"
#include "tests/oracle/show_case.h"

namespace orna {
namespace {

using oracle::RandomText;
using oracle::Show;
using oracle::ShowList;

TEST(ServiceWordRemoval, RemoveEntriesMatchesCallByCall) {
  RandomText rnd(12);
  const int n = oracle::PropertyIterations(3000);
  for (int i = 0; i < n; ++i) {
    std::string text = rnd.Over(rnd.Chance(70) ? "\xE0\xE1\xE8 \xE0 \xE8  " : oracle::kAdversarial, rnd.Int(0, 60));
    if (rnd.Chance(50)) text = "  " + text;
    std::vector<std::string> entries;
    const int count = rnd.Int(1, 6);
    for (int k = 0; k < count; ++k) {
      std::string e = rnd.Over("\xE0\xE1\xE8", rnd.Int(1, 2));
      while (rnd.Chance(25)) e += " " + rnd.Over("\xE0\xE1\xE8", rnd.Int(rnd.Chance(10) ? 0 : 1, 2));
      if (rnd.Chance(85)) e += " ";
      entries.push_back(e);
    }
    RunState fast, lit;
    fast.WorkText = lit.WorkText = text;
    RemoveEntries(fast, entries);
    for (const std::string& e : entries) literal::RemovalS(lit, " " + e, static_cast<std::int32_t>(e.size()), false);
    EXPECT_EQ(Show(fast.WorkText), Show(lit.WorkText)) << ShowList(entries) << " on " << Show(text);
    // Told as it goes, whatever the entries: the same text, the bytes it
    // says it kept are that text, and every hit it tells lies in the text.
    std::string told = text;
    std::vector<RemovedWord> removed;
    KeptBytes kept;
    ASSERT_TRUE(RemoveEntriesTold(told, entries, removed, kept));
    EXPECT_EQ(Show(told), Show(lit.WorkText)) << ShowList(entries) << " on " << Show(text);
    std::vector<std::uint32_t> at(told.size());
    for (std::uint32_t k = 0; k < at.size(); ++k) at[k] = k;
    kept.MapBack(at.data(), at.size());
    std::string keptBytes;
    for (const std::uint32_t a : at) keptBytes += a < text.size() ? text[a] : '?';
    EXPECT_EQ(Show(keptBytes), Show(told)) << ShowList(entries) << " on " << Show(text);
    for (const RemovedWord& r : removed)
      EXPECT_TRUE(r.space < r.end && r.end <= text.size() && r.entry < entries.size());
    if (HasFailure()) return;
  }
}

// Service-word entries of many words over a larger alphabet, as a user's own
// list may hold them: more distinct words than entries by far, long lines,
// and texts that hold whole entries, their beginnings and their words in
// other orders, so that removals meet and form new occurrences.
TEST(ServiceWordRemoval, RemoveEntriesOfManyWordsMatchesCallByCall) {
  RandomText rnd(18);
  constexpr std::string_view kAlphabet = "\xE0\xE1\xE2\xE3\xE4\xE5\xE8\xEA\xEB\xEC\xED\xEE\xEF\xF0";
  const int n = oracle::PropertyIterations(400);
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> entries;
    std::vector<std::string> words;
    const int count = rnd.Int(1, 8);
    const int longest = rnd.Chance(50) ? 150 : 12;
    for (int k = 0; k < count; ++k) {
      std::string e;
      for (int w = rnd.Int(1, longest); w > 0; --w) {
        // Now and then a word longer than eight bytes, which the word table
        // hashes by its first and last eight.
        const std::string word = words.empty() || rnd.Chance(70)
                                     ? rnd.Over(kAlphabet, rnd.Int(1, rnd.Chance(15) ? 20 : 4))
                                     : words[static_cast<size_t>(rnd.Int(0, static_cast<int>(words.size()) - 1))];
        words.push_back(word);
        e += word + " ";
      }
      if (rnd.Chance(10)) e.pop_back();  // an entry that does not end with a space
      entries.push_back(e);
    }
    std::string text = "  ";
    for (int piece = rnd.Int(1, 40); piece > 0; --piece) {
      const std::string& e = entries[static_cast<size_t>(rnd.Int(0, count - 1))];
      const int kind = rnd.Int(0, 3);
      if (kind == 0)
        text += e;
      else if (kind == 1)
        text += e.substr(0, static_cast<size_t>(rnd.Int(0, static_cast<int>(e.size()))));
      else if (kind == 2)
        text += words[static_cast<size_t>(rnd.Int(0, static_cast<int>(words.size()) - 1))] + " ";
      else
        text += rnd.Over(std::string(kAlphabet) + "  ", rnd.Int(0, 12));
    }
    RunState fast, lit;
    fast.WorkText = lit.WorkText = text;
    RemoveEntries(fast, entries);
    for (const std::string& e : entries) literal::RemovalS(lit, " " + e, static_cast<std::int32_t>(e.size()), false);
    ASSERT_EQ(Show(fast.WorkText), Show(lit.WorkText)) << ShowList(entries) << " on " << Show(text);
  }
}

// A list of more distinct words than 16 bits number: a word numbered past
// them must not pass for the word 65 536 numbers before it (here the
// one-word entry of the first filler), which would take it out alone.
TEST(ServiceWordRemoval, ListOfMoreWordsThanSixteenBitsMatchesCallByCall) {
  std::vector<std::string> entries = {"\xE0 "};
  for (int k = 1; k <= 65535; ++k) {
    std::string filler = "\xF0";
    for (int v = k; v > 0; v /= 16) filler += static_cast<char>(0xE0 + v % 16);
    entries.push_back(filler + " ");
  }
  entries.push_back("\xE1\xE1 \xE2\xE2\xE2 ");
  const std::string text = "  \xE3 \xE2\xE2\xE2 \xE0 \xE1\xE1 \xE2\xE2\xE2 \xF0\xE1 \xE4 ";
  RunState fast, lit;
  fast.WorkText = lit.WorkText = text;
  RemoveEntries(fast, entries);
  for (const std::string& e : entries) literal::RemovalS(lit, " " + e, static_cast<std::int32_t>(e.size()), false);
  EXPECT_EQ(Show(fast.WorkText), Show(lit.WorkText));
  EXPECT_EQ(Show(fast.WorkText), Show("  \xE3 \xE2\xE2\xE2 \xE4 "));
}

}  // namespace
}  // namespace orna
