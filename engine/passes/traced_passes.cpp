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
#include "engine/passes/ordered_removal.h"

namespace orna {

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
  const ServiceWordPatterns list(entries);
  if (!OrderedRemoval::Fits(before, list.patterns, list.counts)) {
    RunState state;
    state.WorkText = std::move(text);
    RemoveEntries(state, entries);
    text = std::move(state.WorkText);
    return false;
  }
  // All the calls in one ordered pass, each hit told as the one RemovalS it
  // is (an entry of several words is one hit).
  std::vector<OrderedHit> hits;
  const OrderedRemoval removal(text, list.patterns, list.counts, &hits);
  for (const OrderedHit& h : hits)
    if (list.counts[h.pattern] >= 2) removed.push_back({h.second - 1, h.last + 1, h.pattern});
  kept.ResetFromGone(removal.Left().DeletedBits(), before);
  removal.Write(text);
  return true;
}

bool LocateCountedGroups(std::string_view text, const std::vector<std::string>& patterns,
                         const std::vector<std::int32_t>& counts, std::vector<GroupHit>& hits) {
  return LocateGroupsIn(text, patterns, hits) == counts;
}

}  // namespace orna
