// What the passes tell a run that keeps its trace, where they need more than
// the whole-list passes do: the service-word removal of any list, and where
// a group list counted call by call hit. Apart from the whole-list passes,
// so that those are compiled (and inlined) as they are without a trace.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/passes/list_passes.h"

namespace orna {

namespace {

// RemovalS(" " + entry, length of entry, false) on text, each byte's offset
// before the whole removal carried along in from: the bytes that go are set
// in gone, and a hit that takes more than its space is told. After a hit at
// q only an occurrence that reaches over q is new, so the text before that
// is written out once and for all.
void RemoveEntryTold(std::string& text, std::vector<std::uint32_t>& from, const std::string& entry, std::uint32_t index,
                     std::vector<RemovedWord>& removed, std::vector<std::uint64_t>& gone) {
  const std::string pattern = " " + entry;
  const size_t m = pattern.size(), count = entry.size(), n = text.size();
  if (count == 0) return;  // RemovalS deletes nothing then
  std::string out;
  std::vector<std::uint32_t> outFrom;
  out.reserve(n);
  outFrom.reserve(n);
  // The bytes that follow out and may still be changed, each with its offset.
  std::string head;
  std::vector<std::uint32_t> headFrom;
  size_t r = 0;  // the untouched text is text[r, n)
  const auto pull = [&](size_t k) {
    head.append(text, r, k);
    headFrom.insert(headFrom.end(), from.begin() + static_cast<std::ptrdiff_t>(r),
                    from.begin() + static_cast<std::ptrdiff_t>(r + k));
    r += k;
  };
  const auto flush = [&](size_t k) {  // the first k bytes of head are final
    out.append(head, 0, k);
    outFrom.insert(outFrom.end(), headFrom.begin(), headFrom.begin() + static_cast<std::ptrdiff_t>(k));
    head.erase(0, k);
    headFrom.erase(headFrom.begin(), headFrom.begin() + static_cast<std::ptrdiff_t>(k));
  };
  for (;;) {
    if (head.empty()) {
      const size_t j = text.find(pattern, r);
      const size_t upTo = j == std::string::npos ? n : j;
      out.append(text, r, upTo - r);
      outFrom.insert(outFrom.end(), from.begin() + static_cast<std::ptrdiff_t>(r),
                     from.begin() + static_cast<std::ptrdiff_t>(upTo));
      r = upTo;
      if (j == std::string::npos) break;
      pull(m);
      continue;
    }
    // Enough of the text that an occurrence beginning in head lies in it whole.
    const size_t h = head.size();
    const size_t pulled = std::min(m - 1, n - r);
    pull(pulled);
    const size_t j = head.find(pattern);
    if (j == std::string::npos || j >= h) {
      // None begins in head: the bytes pulled go back to the untouched text.
      head.resize(h);
      headFrom.resize(h);
      r -= pulled;
      flush(h);
      continue;
    }
    for (size_t k = j; k < j + count; ++k) gone[headFrom[k] / 64] |= std::uint64_t{1} << (headFrom[k] % 64);
    if (count >= 2) removed.push_back({headFrom[j + 1] - 1, headFrom[j + count - 1] + 1, index});
    head.erase(j, count);
    headFrom.erase(headFrom.begin() + static_cast<std::ptrdiff_t>(j),
                   headFrom.begin() + static_cast<std::ptrdiff_t>(j + count));
    // The next occurrence begins at j - (m - 1) or later.
    if (j >= m - 1) {
      flush(j - (m - 1));
    } else {
      const size_t back = std::min(m - 1 - j, out.size());
      head.insert(0, out, out.size() - back, back);
      headFrom.insert(headFrom.begin(), outFrom.end() - static_cast<std::ptrdiff_t>(back), outFrom.end());
      out.resize(out.size() - back);
      outFrom.resize(outFrom.size() - back);
    }
  }
  text.swap(out);
  from.swap(outFrom);
}

}  // namespace

namespace {

// A service-word entry that removes whole words (see RemoveEntries).
bool RemovesWholeWords(const std::string& entry) { return !entry.empty() && entry.back() == ' '; }

}  // namespace

bool RemoveEntriesTold(std::string& text, const std::vector<std::string>& entries, std::vector<RemovedWord>& removed,
                       KeptBytes& kept) {
  removed.clear();
  const size_t before = text.size();
  bool whole = true;
  for (const std::string& e : entries) whole = whole && RemovesWholeWords(e);
  if (whole) {
    // Through RemoveEntries, as an untraced run goes: one way into the pass.
    RunState state;
    state.WorkText = std::move(text);
    RemoveEntries(state, entries, &removed);
    text = std::move(state.WorkText);
    kept.Reset(before);
    for (const RemovedWord& r : removed) kept.DropRange(r.space, r.end);
    return true;
  }
  if (before >= std::numeric_limits<std::uint32_t>::max() / 2) {
    RunState state;
    state.WorkText = std::move(text);
    RemoveEntries(state, entries);
    text = std::move(state.WorkText);
    return false;
  }
  // Call by call, every entry, each hit told as the one RemovalS it is (an
  // entry of several words is one hit); every byte's offset before the
  // removal carried along.
  std::vector<std::uint32_t> from(before);
  for (std::uint32_t i = 0; i < from.size(); ++i) from[i] = i;
  std::vector<std::uint64_t> gone((before + 63) / 64, 0);
  for (size_t i = 0; i < entries.size(); ++i)
    RemoveEntryTold(text, from, entries[i], static_cast<std::uint32_t>(i), removed, gone);
  kept.ResetFromGone(gone, before);
  return true;
}

bool LocateCountedGroups(std::string_view text, const std::vector<std::string>& patterns,
                         const std::vector<std::int32_t>& counts, std::vector<GroupHit>& hits) {
  return LocateGroupsIn(text, patterns, hits) == counts;
}

}  // namespace orna
