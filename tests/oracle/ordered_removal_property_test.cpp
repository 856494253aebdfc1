// The ordered pass of many removal calls against the literal RemovalS called
// once per pattern, on lists made to collide: small alphabets, patterns that
// overlap, contain one another and form again where a deletion brings bytes
// together, counts from one byte to the whole pattern.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "engine/passes/ordered_removal.h"
#include "tests/oracle/literal_primitives.h"
#include "tests/oracle/random_text.h"
#include "tests/oracle/show_case.h"

namespace orna {
namespace {

using oracle::RandomText;
using oracle::Show;
using oracle::ShowList;

// The literal calls one by one on lit.WorkText, and each call's hits: what it
// deleted, over what each hit deletes.
std::vector<std::int64_t> LiteralHits(RunState& lit, const std::vector<std::string>& patterns,
                                      const std::vector<std::uint32_t>& counts) {
  std::vector<std::int64_t> hits;
  for (size_t k = 0; k < patterns.size(); ++k) {
    const size_t before = lit.WorkText.size();
    literal::RemovalS(lit, patterns[k], static_cast<std::int32_t>(counts[k]), false);
    hits.push_back(counts[k] == 0 ? 0 : static_cast<std::int64_t>((before - lit.WorkText.size()) / counts[k]));
  }
  return hits;
}

TEST(OrderedRemoval, MatchesTheCallsOneByOne) {
  RandomText rnd(19);
  const int n = oracle::PropertyIterations(3000);
  for (int i = 0; i < n; ++i) {
    const std::string alphabet = rnd.Chance(50) ? " \xE0\xE1" : " \xE0\xE1\xE8.";
    const std::string text = rnd.Over(alphabet, rnd.Int(0, 80));
    std::vector<std::string> patterns;
    std::vector<std::uint32_t> counts;
    for (int k = rnd.Int(1, 12); k > 0; --k) {
      std::string p = rnd.Over(alphabet, rnd.Int(rnd.Chance(5) ? 0 : 1, 5));
      if (rnd.Chance(60) && !p.empty()) p[0] = ' ';
      patterns.push_back(p);
      counts.push_back(p.empty() ? 0 : static_cast<std::uint32_t>(rnd.Int(1, static_cast<int>(p.size()))));
    }
    const std::vector<std::string_view> views(patterns.begin(), patterns.end());
    ASSERT_TRUE(OrderedRemoval::Fits(text.size(), views, counts));

    RunState lit;
    lit.WorkText = text;
    const std::vector<std::int64_t> expected = LiteralHits(lit, patterns, counts);
    std::vector<OrderedHit> told;
    const OrderedRemoval removal(text, views, counts, &told);
    std::string fast = text;
    removal.Write(fast);
    const std::string what = ShowList(patterns) + " on " + Show(text);
    EXPECT_EQ(Show(fast), Show(lit.WorkText)) << what;
    EXPECT_EQ(removal.Hits(), expected) << what;
    // Every hit told, pattern by pattern, takes its count of bytes.
    ASSERT_EQ(static_cast<std::int64_t>(told.size()),
              std::accumulate(expected.begin(), expected.end(), std::int64_t{0}))
        << what;
    std::string taken(text.size(), '.');
    for (size_t h = 0; h < told.size(); ++h) {
      const OrderedHit& hit = told[h];
      EXPECT_TRUE(h == 0 || told[h - 1].pattern <= hit.pattern) << what;
      EXPECT_TRUE(hit.first <= hit.second && hit.second <= hit.last && hit.last < text.size()) << what;
      EXPECT_EQ(hit.first == hit.second, counts[hit.pattern] == 1) << what;
      EXPECT_EQ(text[hit.first], patterns[hit.pattern][0]) << what;
    }
    // What it says is left is what it wrote.
    std::string left;
    for (size_t b = 0; b < text.size(); ++b)
      if (removal.Left().Live(b)) left.push_back(text[b]);
    EXPECT_EQ(Show(left), Show(fast)) << what;
    if (HasFailure()) return;
  }
}

// Every RemoveEachInOrder, with the list larger than any call-by-call test
// covers: hundreds of patterns over a text where they keep forming.
TEST(OrderedRemoval, LongListsMatchTheCallsOneByOne) {
  RandomText rnd(20);
  const int n = oracle::PropertyIterations(60);
  for (int i = 0; i < n; ++i) {
    const std::string alphabet = " \xE0\xE1\xE8";
    std::string text = rnd.Over(alphabet, rnd.Int(200, 3000));
    std::vector<std::string> patterns;
    std::vector<std::uint32_t> counts;
    for (int k = rnd.Int(50, 400); k > 0; --k) {
      std::string p = " " + rnd.Over(alphabet, rnd.Int(1, 6));
      patterns.push_back(p);
      counts.push_back(
          static_cast<std::uint32_t>(rnd.Chance(70) ? p.size() - 1 : rnd.Int(1, static_cast<int>(p.size()))));
    }
    RunState lit;
    lit.WorkText = text;
    for (size_t k = 0; k < patterns.size(); ++k)
      literal::RemovalS(lit, patterns[k], static_cast<std::int32_t>(counts[k]), false);
    RemoveEachInOrder(text, std::vector<std::string_view>(patterns.begin(), patterns.end()), counts);
    ASSERT_EQ(Show(text), Show(lit.WorkText)) << ShowList(patterns);
  }
}

// Lists of more patterns than the pass keeps apart for each place (it keeps
// the block of a few patterns that holds the first one, and walks the place
// again when that block's turn comes), over texts long enough that their
// places are taken in many ranges of blocks.
TEST(OrderedRemoval, ListsOfThousandsOfPatternsMatchTheCallsOneByOne) {
  RandomText rnd(21);
  const int n = std::min(oracle::PropertyIterations(3), 30);
  for (int i = 0; i < n; ++i) {
    const std::string alphabet = " \xE0\xE1\xE2\xE3\xE8\xEE\xF0.";
    std::string text = rnd.Over(alphabet, rnd.Int(2000, 6000));
    std::vector<std::string> patterns;
    std::vector<std::uint32_t> counts;
    for (int k = rnd.Int(3000, 9000); k > 0; --k) {
      std::string p = rnd.Over(alphabet, rnd.Int(3, 7));
      if (rnd.Chance(50)) p[0] = ' ';
      patterns.push_back(p);
      counts.push_back(static_cast<std::uint32_t>(rnd.Int(1, static_cast<int>(p.size()))));
    }
    RunState lit;
    lit.WorkText = text;
    const std::vector<std::int64_t> expected = LiteralHits(lit, patterns, counts);
    const std::vector<std::int64_t> hits =
        RemoveEachInOrder(text, std::vector<std::string_view>(patterns.begin(), patterns.end()), counts);
    ASSERT_EQ(Show(text), Show(lit.WorkText)) << "case " << i;
    ASSERT_EQ(hits, expected) << "case " << i;
  }
}

}  // namespace
}  // namespace orna
