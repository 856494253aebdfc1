// The group counts: the SearchLetter calls of a group list one after another,
// in one pass over the word starts of the text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/passes/group_trie.h"
#include "engine/passes/list_passes.h"
#include "engine/passes/ordered_removal.h"
#include "engine/passes/primitives.h"
#include "engine/passes/word_ranges.h"
#include "platform/cp1251.h"
#include "platform/large_buffer.h"

namespace orna {

namespace {

// The passes of CountLetterPasses over the ranges r of text, with the trie of
// their groups: hits[t] gets the hits of pass t. Skip holds the count of the
// bytes gone from a range's front: 16 bits where every range is shorter than
// that, which halves the largest arrays of a long text.
template <class Skip>
void RunLetterPasses(std::string_view text, const GroupTrie& trie, std::uint32_t passes, Ranges& r,
                     std::vector<std::int64_t>& hits, std::string* consumed, std::vector<GroupHit>* located) {
  // A word start's bytes are those of its range and of the ranges joined to
  // it, less the bytes gone from their fronts. A hit deletes the space and
  // the first of those bytes and joins what is left to the word before.
  const LargeArray<Skip> skip = NewZeroedLargeArray<Skip>(r.last + 1);
  const char* const b = text.data();
  // The first pass from `from` on whose pattern word start i now matches.
  const auto firstPass = [&](std::uint32_t i, std::uint32_t from) {
    std::uint32_t best = kNone, node = 0;
    for (std::uint32_t m = i, next = r.Next(i); m != next; ++m) {
      for (std::uint32_t at = r.begin[m] + skip[m], end = r.End(m); at < end; ++at) {
        node = trie.Step(node, b[at]);
        if (node == 0) return best;
        const std::uint32_t p = trie.FirstPass(node, from);
        if (p < best) best = p;
      }
    }
    return best;
  };

  // Word starts wait in the bucket of the first pass that takes them; a word
  // whose bytes change is looked at again and queued anew. queued[] holds
  // that pass (fewer than 60 000 of them: see OneScanFits), kNoPass for a
  // word start no pass takes any more; it is written for every word start
  // put in a bucket and read only for those.
  constexpr std::uint16_t kNoPass = 0xFFFF;
  const auto pass16 = [](std::uint32_t p) { return p == kNone ? kNoPass : static_cast<std::uint16_t>(p); };
  std::vector<std::vector<std::uint32_t>> buckets(passes);
  const LargeArray<std::uint16_t> queued = NewLargeArray<std::uint16_t>(r.last + 1);
  std::vector<std::uint8_t> unsorted(passes, 0);
  for (std::uint32_t i = 1; i <= r.last; ++i) {
    // No word has changed yet: one walk from the first byte of each.
    std::uint32_t best = kNone, node = 0;
    for (std::uint32_t at = r.begin[i], end = r.End(i); at < end; ++at) {
      node = trie.Step(node, b[at]);
      if (node == 0) break;
      best = std::min(best, trie.FirstPass(node, 0));
    }
    if (best != kNone) {
      queued[i] = static_cast<std::uint16_t>(best);
      buckets[best].push_back(i);
    }
  }
  for (std::uint32_t t = 0; t < passes; ++t) {
    std::vector<std::uint32_t>& bucket = buckets[t];
    if (unsorted[t]) std::sort(bucket.begin(), bucket.end());
    // Left to right: each hit can only make the word before it match, and
    // that one is then the leftmost occurrence, so it is taken at once.
    // The word starts of a bucket lie far apart in a long text: what a hit
    // reads of each (its range and the one before, their bytes, skip and
    // queued) is fetched a few entries ahead, the bytes once their range is in.
    const size_t count = bucket.size();
    for (size_t k = 0; k < count; ++k) {
      if (k + 16 < count) {
        const std::uint32_t ahead = bucket[k + 16];
        __builtin_prefetch(&r.begin[ahead - 1]);
        __builtin_prefetch(&skip[ahead - 1]);
        __builtin_prefetch(&queued[ahead]);
      }
      if (k + 8 < count) {
        const std::uint32_t at = r.begin[bucket[k + 8]];
        __builtin_prefetch(b + (at >= 16 ? at - 16 : 0));
      }
      const std::uint32_t start = bucket[k];
      if (!r.Alive(start) || queued[start] != t) continue;
      for (std::uint32_t j = start;;) {
        for (std::uint32_t m = j, next = r.Next(j); m != next; ++m) {
          if (skip[m] < r.Length(m)) {
            if (located) located->push_back({r.begin[m] + skip[m], t / 2});
            ++skip[m];
            break;
          }
        }
        ++hits[t];
        const std::uint32_t p = r.Prev(j);
        r.Unlink(j, j);
        if (p == 0) break;
        const std::uint32_t fp = firstPass(p, t);
        if (fp == t) {
          j = p;
          continue;
        }
        queued[p] = pass16(fp);  // an earlier bucket entry of p is stale now
        if (fp != kNone) {
          if (!buckets[fp].empty() && buckets[fp].back() > p) unsorted[fp] = 1;
          buckets[fp].push_back(p);
        }
        break;
      }
    }
    std::vector<std::uint32_t>().swap(bucket);
  }
  if (consumed) r.Write(*consumed, skip.get());
}

// The SearchLetter calls of a list one after another on text, in one scan:
// hits[k] gets the hits of pattern k. The consumed text is written back to
// *consumed when it is given. Only for patterns of one space and a group
// without spaces (see OneScanFits).
void CountLetterPasses(std::string_view text, const std::vector<std::string>& patterns,
                       std::vector<std::int32_t>& result, std::string* consumed,
                       std::vector<GroupHit>* located = nullptr, const WordStartIndex* index = nullptr) {
  // Pass 2k looks for pattern k as it is, pass 2k + 1 for its upper-case form.
  const auto passes = static_cast<std::uint32_t>(patterns.size() * 2);
  std::vector<std::string> groups;
  groups.reserve(passes);
  for (const std::string& p : patterns) {
    groups.push_back(p.substr(1));
    groups.push_back(cp1251::Upper(p).substr(1));
  }
  GroupTrie trie(std::vector<std::string_view>(groups.begin(), groups.end()));
  for (std::uint32_t t = 0; t < passes; ++t) trie.Add(groups[t], t);

  Ranges r = index ? Ranges(*index) : Ranges(text);
  std::vector<std::int64_t> hits(passes, 0);
  if (r.ShortRanges())
    RunLetterPasses<std::uint16_t>(text, trie, passes, r, hits, consumed, located);
  else
    RunLetterPasses<std::uint32_t>(text, trie, passes, r, hits, consumed, located);
  for (std::uint32_t k = 0; k < patterns.size(); ++k)
    result.push_back(static_cast<std::int32_t>(hits[2 * k] + hits[2 * k + 1]));
}

// Whether CountLetterPasses fits the list on a text of this size: every
// occurrence of a pattern of one space and a group without spaces is a word
// start whose bytes begin with the group.
bool OneScanFits(size_t textSize, const std::vector<std::string>& patterns) {
  if (textSize >= kNone / 2 || patterns.size() >= 30000) return false;
  std::array<bool, 256> used{};
  size_t bytes = 0;
  for (const std::string& p : patterns) {
    if (p.size() < 2 || p[0] != ' ' || p.find(' ', 1) != std::string::npos) return false;
    for (const char c : p + cp1251::Upper(p)) used[static_cast<unsigned char>(c)] = true;
    bytes += 2 * p.size();
  }
  // The trie's nodes hold a child for each byte class: a long list over many
  // bytes would take gigabytes so, and goes through the ordered pass instead.
  const auto classes = static_cast<size_t>(std::count(used.begin(), used.end(), true)) + 1;
  return (bytes + 1) * classes <= (size_t{16} << 20);
}

// The SearchLetter calls of a list that one scan of the word starts does not
// fit, as one ordered pass: pattern k and its upper-case form each delete two
// bytes. False, with nothing done, where that does not fit either.
struct LetterPatterns {
  explicit LetterPatterns(const std::vector<std::string>& patterns) {
    for (const std::string& p : patterns) {
      texts.push_back(p);
      texts.push_back(cp1251::Upper(p));
    }
    for (const std::string& t : texts) {
      views.push_back(t);
      counts.push_back(2);
    }
  }
  std::vector<std::string> texts;
  std::vector<std::string_view> views;
  std::vector<std::uint32_t> counts;
};

bool OrderedLetterPasses(std::string_view text, const std::vector<std::string>& patterns,
                         std::vector<std::int32_t>& result, std::string* consumed,
                         std::vector<GroupHit>* located = nullptr) {
  const LetterPatterns list(patterns);
  if (!OrderedRemoval::Fits(text.size(), list.views, list.counts)) return false;
  std::vector<OrderedHit> hits;
  const OrderedRemoval removal(text, list.views, list.counts, located ? &hits : nullptr);
  for (const OrderedHit& h : hits) located->push_back({h.second, h.pattern / 2});
  for (size_t k = 0; k < patterns.size(); ++k)
    result.push_back(static_cast<std::int32_t>(removal.Hits()[2 * k] + removal.Hits()[2 * k + 1]));
  if (consumed) removal.Write(*consumed);
  return true;
}

// The counters of the calls one by one: the group counter adds every hit,
// HitCount ends as the last call left it.
void AddGroupHits(RunState& state, const std::vector<std::int32_t>& hits, GroupCounter counter) {
  std::int32_t& group = CounterOf(state, counter);
  for (const std::int32_t h : hits) group += h;
  state.HitCount = hits.back();
}

}  // namespace

std::vector<std::int32_t> SearchLetterEach(RunState& state, const std::vector<std::string>& patterns,
                                           GroupCounter counter) {
  std::vector<std::int32_t> result;
  if (patterns.empty()) return result;
  if (!OneScanFits(state.ScanText.size(), patterns)) {
    if (OrderedLetterPasses(state.ScanText, patterns, result, &state.ScanText)) {
      AddGroupHits(state, result, counter);
      return result;
    }
    for (const std::string& p : patterns) {
      SearchLetter(state, p, counter);
      result.push_back(state.HitCount);
    }
    return result;
  }
  CountLetterPasses(state.ScanText, patterns, result, &state.ScanText);
  AddGroupHits(state, result, counter);
  return result;
}

std::vector<std::int32_t> LocateGroupsIn(std::string_view text, const std::vector<std::string>& patterns,
                                         std::vector<GroupHit>& hits) {
  std::vector<std::int32_t> result;
  if (patterns.empty()) return result;
  if (OneScanFits(text.size(), patterns)) {
    CountLetterPasses(text, patterns, result, nullptr, &hits);
    return result;
  }
  if (OrderedLetterPasses(text, patterns, result, nullptr, &hits)) return result;
  // SearchLetter call by call on a copy that carries each byte's offset in
  // text along: a hit takes the space and the letter after it.
  std::string scan(text);
  std::vector<std::uint32_t> offset(scan.size());
  for (std::uint32_t i = 0; i < offset.size(); ++i) offset[i] = i;
  for (std::uint32_t k = 0; k < patterns.size(); ++k) {
    std::int32_t count = 0;
    for (const std::string& p : {patterns[k], cp1251::Upper(patterns[k])}) {
      if (p.empty()) continue;
      // After a deletion at q only an occurrence that reaches over q is new.
      for (size_t from = 0, q; (q = scan.find(p, from)) != std::string::npos;) {
        const size_t take = std::min<size_t>(2, scan.size() - q);
        if (take == 2) hits.push_back({offset[q + 1], k});
        scan.erase(q, take);
        offset.erase(offset.begin() + static_cast<std::ptrdiff_t>(q),
                     offset.begin() + static_cast<std::ptrdiff_t>(q + take));
        ++count;
        from = q + 1 >= p.size() ? q + 1 - p.size() : 0;
      }
    }
    result.push_back(count);
  }
  return result;
}

std::vector<std::int32_t> CountGroupsIn(RunState& state, std::string_view text,
                                        const std::vector<std::string>& patterns, GroupCounter counter,
                                        const WordStartIndex* index, LocatedGroups* located) {
  std::vector<std::int32_t> result;
  if (located) *located = LocatedGroups{};
  if (patterns.empty()) {
    if (located) located->complete = true;
    return result;
  }
  if (OneScanFits(text.size(), patterns)) {
    const bool indexFits = index && index->Text().data() == text.data() && index->Text().size() == text.size();
    CountLetterPasses(text, patterns, result, nullptr, located ? &located->hits : nullptr, indexFits ? index : nullptr);
    if (located) located->complete = true;
  } else if (OrderedLetterPasses(text, patterns, result, nullptr, located ? &located->hits : nullptr)) {
    if (located) located->complete = true;
  } else {
    // The calls one by one need a buffer to consume: a copy of their own.
    RunState scratch;
    scratch.ScanText = text;
    for (const std::string& p : patterns) {
      SearchLetter(scratch, p, counter);
      result.push_back(scratch.HitCount);
    }
  }
  AddGroupHits(state, result, counter);
  return result;
}

}  // namespace orna
