// The explanation of a text by a pass of its own, the reference the
// explanation from a run's trace (Explain) is checked against: the
// normalisation and step 1.1 in one loop of its own, step 1.2 and the
// service-word removal with an offset in the loaded text carried along for
// every byte, the service entries that are not whole words removed call by
// call, and the group passes located on the result. It shares with the
// engine only the passes that carry offsets and what a mark at a place covers
// (WordLengthAt, BeginsWithGroup), so that a fault in leading the trace back
// does not hide behind the same code.

#include "tests/oracle/explain_by_own_pass.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/explain/explain.h"
#include "engine/passes/capitals_pass.h"
#include "engine/passes/list_passes.h"
#include "engine/run/preprocessing.h"
#include "platform/cp1251.h"

namespace orna {

namespace {

constexpr std::uint32_t kNoSource = std::numeric_limits<std::uint32_t>::max();

// A buffer of the run with, for every byte, its offset in the loaded text.
struct Tracked {
  std::string text;
  std::vector<std::uint32_t> from;
};

// The normalisation of a run (NormaliseText) and then the removal of
// punctuation and line breaks (step 1.1), byte by byte. The normalisation:
// "¬" and tabs go, a CR after a hyphen takes the hyphen, itself and the next
// byte that stays, and ё, Ё and "…" become е, Е and ".". Step 1.1: the marks
// and CR go, an LF becomes a space, a run of spaces one space, and two spaces
// lead.
Tracked WithoutMarks(std::string_view text) {
  std::array<std::uint8_t, 256> kind{};  // 0 stays, 1 a space, 2 goes
  kind[' '] = kind['\n'] = 1;
  for (const char* mark : kPunctuationMarks) kind[static_cast<unsigned char>(mark[0])] = 2;
  kind['\r'] = 2;
  // The hyphen a CR takes back is one step 1.1 deletes anyway, and it
  // changes nothing there: the two steps run as one pass if the hyphens at
  // the end of the normalised text are counted.
  static_assert(std::string_view(kPunctuationMarks[8]) == "-");
  const size_t n = text.size();
  Tracked out;
  out.text.resize(n + 2);
  out.from.resize(n + 2);
  char* const t = out.text.data();
  std::uint32_t* const f = out.from.data();
  t[0] = t[1] = ' ';
  f[0] = f[1] = kNoSource;
  size_t o = 2;
  bool afterSpace = true, skipNext = false;
  size_t trailingHyphens = 0;  // at the end of the normalised text
  for (size_t r = 0; r < n; ++r) {
    char c = text[r];
    if (c == '\xAC' || c == '\t') continue;
    if (skipNext) {
      skipNext = false;
      continue;
    }
    if (c == '\r' && trailingHyphens > 0) {
      --trailingHyphens;
      skipNext = true;
      continue;
    }
    c = c == '\xB8' ? '\xE5' : c == '\xA8' ? '\xC5' : c == '\x85' ? '.' : c;
    trailingHyphens = c == '-' ? trailingHyphens + 1 : 0;
    const std::uint8_t k = kind[static_cast<unsigned char>(c)];
    t[o] = k == 1 ? ' ' : c;
    f[o] = static_cast<std::uint32_t>(r);
    o += k == 0 || (k == 1 && !afterSpace);
    if (k != 2) afterSpace = k == 1;
  }
  out.text.resize(o);
  out.from.resize(o);
  return out;
}

// RemovalS with " " + E and the length of E, call by call, for a service list
// with entries that do not end with a space, which the one-pass removal does
// not take: the deleted bytes but the space are the service word's.
void RemoveEntriesCallByCall(Tracked& t, const std::vector<std::string>& entries, std::uint32_t firstGroup,
                             std::vector<ExplainMark>& marks) {
  for (std::uint32_t k = 0; k < entries.size(); ++k) {
    const std::string& e = entries[k];
    const std::string pattern = " " + e;
    for (size_t from = 0, q; (q = t.text.find(pattern, from)) != std::string::npos;) {
      const size_t count = std::min(e.size(), t.text.size() - q);
      if (count >= 2 && t.from[q + 1] != kNoSource) {
        const std::uint32_t first = t.from[q + 1], last = t.from[q + count - 1];
        marks.push_back({first, last - first + 1, MarkKind::Service, false, firstGroup + k});
      }
      t.text.erase(q, count);
      t.from.erase(t.from.begin() + static_cast<std::ptrdiff_t>(q),
                   t.from.begin() + static_cast<std::ptrdiff_t>(q + count));
      from = q + 1 >= pattern.size() ? q + 1 - pattern.size() : 0;
    }
  }
}

bool ByStart(const ExplainMark& a, const ExplainMark& b) { return a.start < b.start; }

std::string WithoutFinalSpace(std::string entry) {
  if (!entry.empty() && entry.back() == ' ') entry.pop_back();
  return entry;
}

}  // namespace

Explanation ExplainByOwnPass(std::string_view text, const std::vector<std::string>& reliableGroups,
                             const RunLists& lists, const ExplainSettings& settings) {
  Explanation result;
  std::vector<ExplainMark>& marks = result.marks;
  // Each kind's marks are found apart and sorted by start, then merged.
  std::vector<size_t> runs{0};
  const auto closeRun = [&] {
    std::sort(marks.begin() + static_cast<std::ptrdiff_t>(runs.back()), marks.end(), ByStart);
    runs.push_back(marks.size());
  };

  // The preprocessing as a run does it, each byte's offset carried along.
  Tracked work = WithoutMarks(text);
  RemoveCapitalisedWords(work.text, work.from);
  std::vector<std::string> serviceEntries;
  if (lists.Entries(lists::kServiceWords, serviceEntries)) {
    const auto firstGroup = static_cast<std::uint32_t>(result.groups.size());
    for (const std::string& e : serviceEntries) result.groups.push_back(WithoutFinalSpace(e));
    std::vector<RemovedWord> removed;
    const size_t before = work.text.size();
    if (RemoveEntriesLocated(work.text, serviceEntries, removed)) {
      std::vector<std::uint8_t> gone(before, 0);
      for (const RemovedWord& r : removed) {
        std::fill(gone.begin() + r.space, gone.begin() + r.end, 1);
        if (r.end > r.space + 1 && work.from[r.space + 1] != kNoSource) {
          const std::uint32_t first = work.from[r.space + 1], last = work.from[r.end - 1];
          marks.push_back({first, last - first + 1, MarkKind::Service, false, firstGroup + r.entry});
        }
      }
      size_t w = 0;
      for (size_t i = 0; i < before; ++i) {
        work.from[w] = work.from[i];
        w += !gone[i];
      }
      work.from.resize(w);
    } else {
      RemoveEntriesCallByCall(work, serviceEntries, firstGroup, marks);
    }
  }
  closeRun();

  // The group passes on the preprocessed text: 3.1, 3.2, and the reliable
  // groups of 4.13, each list on a fresh copy as the run counts them.
  const auto locate = [&](const std::vector<std::string>& groups, MarkKind kind) {
    const auto firstGroup = static_cast<std::uint32_t>(result.groups.size());
    std::vector<std::string> patterns, upper;
    for (const std::string& g : groups) {
      patterns.push_back(" " + g);
      upper.push_back(cp1251::Upper(g));
      result.groups.push_back(g);
    }
    std::vector<GroupHit> hits;
    LocateGroupsIn(work.text, patterns, hits);
    // In text order, so that the offsets and the text are read in one sweep.
    std::sort(hits.begin(), hits.end(), [](const GroupHit& a, const GroupHit& b) { return a.at < b.at; });
    std::int32_t joinedHere = 0;
    for (const GroupHit& h : hits) {
      const std::uint32_t at = work.from[h.at];
      if (at == kNoSource) continue;  // never: a hit takes a letter of the text
      const bool joined = !BeginsWithGroup(text, at, groups[h.pattern], upper[h.pattern]);
      marks.push_back({at, WordLengthAt(text, at), kind, joined, firstGroup + h.pattern});
      joinedHere += joined;
    }
    runs.push_back(marks.size());
    if (kind == MarkKind::Weak || kind == MarkKind::Strong) result.joined += joinedHere;
    return static_cast<std::int32_t>(hits.size());
  };
  std::vector<std::string> low, high;
  if (lists.Entries(lists::kLow, low)) result.weak = locate(low, MarkKind::Weak);
  if (lists.Entries(lists::kHigh, high)) result.strong = locate(high, MarkKind::Strong);
  if (!reliableGroups.empty()) locate(reliableGroups, MarkKind::Reliable);

  // Merged by start; on one start the kinds keep the order above (weak,
  // strong, reliable: a service word is never counted), as the merge is stable.
  for (size_t k = 2; k < runs.size(); ++k)
    std::inplace_merge(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(runs[k - 1]),
                       marks.begin() + static_cast<std::ptrdiff_t>(runs[k]), ByStart);
  result.profile = ProfileOf(text, result.marks, PunctuationEntries(lists), settings, &result.words);
  return result;
}

}  // namespace orna
