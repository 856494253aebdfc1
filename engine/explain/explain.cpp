#include "engine/explain/explain.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/passes/capitals_pass.h"
#include "engine/passes/list_passes.h"
#include "engine/passes/normalisation.h"
#include "engine/run/preprocessing.h"
#include "engine/run/run_trace.h"
#include "engine/lists/word_list.h"
#include "platform/cp1251.h"
#include "platform/large_buffer.h"

namespace orna {

namespace {

constexpr std::uint32_t kNoSource = std::numeric_limits<std::uint32_t>::max();

bool ByStart(const ExplainMark& a, const ExplainMark& b) { return a.start < b.start; }

std::string WithoutFinalSpace(std::string entry) {
  if (!entry.empty() && entry.back() == ' ') entry.pop_back();
  return entry;
}

// The words of a text for the profile: runs of bytes between spaces, tabs and
// line breaks that hold a letter or a digit. onWord(index, start, end,
// serviceBeforeStart, serviceBeforeEnd) hears each word in turn; with a table
// of one-byte service symbols, the last two say how many of them stand before
// the word's start and end. Returns the number of words. The words are not
// kept: a text has a word every six bytes or so, and the profile needs those
// at its windows' edges only.
template <typename OnWord>
std::uint32_t ScanWords(std::string_view text, const std::array<bool, 256>* service, OnWord&& onWord) {
  const size_t n = text.size();
  std::uint32_t count = 0;
  std::array<std::uint8_t, 256> counted{};
  if (service)
    for (size_t c = 0; c < 256; ++c) counted[c] = (*service)[c];
  std::array<bool, 256> blank{};
  blank[' '] = blank['\t'] = blank['\r'] = blank['\n'] = true;

  // The run of non-blank bytes under way: where it began, the service
  // symbols before it, whether it holds a word byte.
  bool inRun = false, wordSeen = false;
  std::uint32_t runStart = 0, serviceAtStart = 0;
  std::uint32_t serviceSoFar = 0;  // before the byte or block at hand
  const auto endRun = [&](size_t end, std::uint32_t serviceAtEnd) {
    if (wordSeen) onWord(count++, runStart, static_cast<std::uint32_t>(end), serviceAtStart, serviceAtEnd);
    inRun = false;
  };
  const auto* const b = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: which are blanks and which word bytes, by
  // comparison; the service symbols, by the table; then only the bytes where
  // a run begins or ends are looked at one by one.
  const auto inRange = [](__m128i v, int low, int count) {
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(low)));
    return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(count - 1))), d);
  };
  bool lastNonBlank = false;  // the byte before the block
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i blanks =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    const __m128i wordBytes = _mm_or_si128(_mm_or_si128(_mm_or_si128(inRange(v, '0', 10), inRange(v, 'A', 26)),
                                                        _mm_or_si128(inRange(v, 'a', 26), inRange(v, 0xC0, 64))),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xA8))),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xB8)))));
    const auto blank16 = static_cast<std::uint32_t>(_mm_movemask_epi8(blanks));
    const auto word16 = static_cast<std::uint32_t>(_mm_movemask_epi8(wordBytes));
    std::uint32_t service16 = 0;
    if (service)
      for (unsigned k = 0; k < 16; ++k) service16 |= std::uint32_t{counted[b[i + k]]} << k;
    const std::uint32_t nonBlank = ~blank16 & 0xFFFFu;
    const std::uint32_t before = (nonBlank << 1) | (lastNonBlank ? 1u : 0u);
    const std::uint32_t starts = nonBlank & ~before & 0xFFFFu;
    const std::uint32_t ends = blank16 & before & 0xFFFFu;
    unsigned from = 0;  // the first byte of the block in the run under way
    for (std::uint32_t events = starts | ends; events != 0; events &= events - 1) {
      const auto k = static_cast<unsigned>(__builtin_ctz(events));
      const std::uint32_t below = (1u << k) - 1;
      if (starts >> k & 1) {
        inRun = true;
        wordSeen = false;
        runStart = static_cast<std::uint32_t>(i + k);
        serviceAtStart = serviceSoFar + static_cast<std::uint32_t>(BitCount(service16 & below));
        from = k;
      } else {
        wordSeen = wordSeen || (word16 & below & ~((1u << from) - 1)) != 0;
        endRun(i + k, serviceSoFar + static_cast<std::uint32_t>(BitCount(service16 & below)));
      }
    }
    if (inRun) wordSeen = wordSeen || (word16 >> from) != 0;
    serviceSoFar += static_cast<std::uint32_t>(BitCount(service16));
    lastNonBlank = nonBlank >> 15;
  }
#endif
  for (; i < n; ++i) {
    const unsigned char c = b[i];
    if (blank[c]) {
      if (inRun) endRun(i, serviceSoFar);
    } else {
      if (!inRun) {
        inRun = true;
        wordSeen = false;
        runStart = static_cast<std::uint32_t>(i);
        serviceAtStart = serviceSoFar;
      }
      wordSeen = wordSeen || IsWordByte(c);
    }
    serviceSoFar += counted[c];
  }
  if (inRun) endRun(n, serviceSoFar);
  return count;
}

}  // namespace

bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 || c == 0xA8 ||
         c == 0xB8;
}

std::vector<std::string> ReliableGroupsOf(const StepFigures& steps) {
  std::vector<std::string> groups;
  if (steps.reachedSureGroups)
    for (const SureGroupFigure& g : steps.sureGroups) groups.push_back(g.name);
  return groups;
}

const char* MarkKindName(MarkKind kind) {
  switch (kind) {
    case MarkKind::Weak:
      return "weak";
    case MarkKind::Strong:
      return "strong";
    case MarkKind::Service:
      return "service";
    case MarkKind::Reliable:
      return "reliable";
  }
  return "";
}

std::vector<std::string> PunctuationEntries(const RunLists& lists) {
  std::vector<std::string> entries;
  lists.Entries(lists::kPunctuation, entries);
  return entries;
}

std::vector<ProfileWindow> ProfileOf(std::string_view text, const std::vector<ExplainMark>& marks,
                                     const std::vector<std::string>& punctuation, const ExplainSettings& settings,
                                     std::uint32_t* wordsOut) {
  // The service symbols of the first criterion: the punctuation list, then
  // spaces and line-break bytes. A list of single bytes is counted along the
  // words in one sweep; another needs Search's count window by window.
  std::vector<std::string> service = punctuation;
  for (const char* s : {" ", "\r", "\n"}) service.emplace_back(s);
  std::array<bool, 256> serviceBytes{};
  bool oneByte = true;
  for (const std::string& p : service) {
    if (p.size() == 1)
      serviceBytes[static_cast<unsigned char>(p[0])] = true;
    else
      oneByte = false;
  }
  const std::array<bool, 256>* const serviceTable = oneByte ? &serviceBytes : nullptr;
  const std::uint32_t total = ScanWords(text, serviceTable, [](auto...) {});
  std::vector<ProfileWindow> profile;
  if (wordsOut) *wordsOut = total;
  if (total <= settings.minimumWords || settings.windowWords < kMinimumWindowWords) return profile;

  std::vector<std::uint32_t> weakAt, strongAt;
  for (const ExplainMark& m : marks) {
    if (m.kind == MarkKind::Weak) weakAt.push_back(m.start);
    if (m.kind == MarkKind::Strong) strongAt.push_back(m.start);
  }
  std::sort(weakAt.begin(), weakAt.end());
  std::sort(strongAt.begin(), strongAt.end());
  const auto inside = [](const std::vector<std::uint32_t>& at, std::uint32_t from, std::uint32_t to) {
    return static_cast<std::int32_t>(std::lower_bound(at.begin(), at.end(), to) -
                                     std::lower_bound(at.begin(), at.end(), from));
  };

  const std::uint32_t size = std::min(settings.windowWords, total);
  const std::uint32_t step = std::max<std::uint32_t>(1, size / 2);
  std::vector<std::uint32_t> firsts;
  for (std::uint32_t s = 0; s + size <= total; s += step) firsts.push_back(s);
  // The last window ends with the text, so that no word is left out.
  if (firsts.back() + size < total) firsts.push_back(total - size);
  // A second sweep keeps the words at the windows' edges: each window's
  // first word (its start and the service symbols before it) and last word
  // (its end and the service symbols before that). Both go up with the
  // windows.
  struct Edge {
    std::uint32_t at = 0, serviceBefore = 0;
  };
  std::vector<Edge> firstEdges(firsts.size()), lastEdges(firsts.size());
  size_t nextFirst = 0, nextLast = 0;
  ScanWords(text, serviceTable,
            [&](std::uint32_t index, std::uint32_t start, std::uint32_t end, std::uint32_t serviceAtStart,
                std::uint32_t serviceAtEnd) {
              if (nextFirst < firsts.size() && firsts[nextFirst] == index)
                firstEdges[nextFirst++] = {start, serviceAtStart};
              if (nextLast < firsts.size() && firsts[nextLast] + size - 1 == index)
                lastEdges[nextLast++] = {end, serviceAtEnd};
            });
  for (size_t k = 0; k < firsts.size(); ++k) {
    const std::uint32_t first = firsts[k];
    ProfileWindow w;
    w.firstWord = first;
    w.words = size;
    w.start = firstEdges[k].at;
    w.end = lastEdges[k].at;
    std::int64_t serviceSymbols = 0;
    if (oneByte) {
      serviceSymbols = std::int64_t{lastEdges[k].serviceBefore} - firstEdges[k].serviceBefore;
    } else {
      RunState scratch;
      CountEach(scratch, text.substr(w.start, w.end - w.start), service);
      serviceSymbols = scratch.HitCount;
    }
    // Divided by the word starts as the run counts them (a "word" that
    // begins with a digit or a dash is none), so that a window of a text
    // shows what the run would show for that passage alone. The space in
    // front makes the window's first word count as the run's first word
    // would not.
    std::int64_t starts = 0;
    if (w.start > 0 && text[w.start - 1] == ' ') {
      starts = CountWordStarts(text.substr(w.start - 1, w.end - w.start + 1));  // the text's own space in front
    } else {
      std::string piece(1, ' ');
      piece.append(text.substr(w.start, w.end - w.start));
      starts = CountWordStarts(piece);
    }
    starts = std::max<std::int64_t>(1, starts);
    w.avgWordLength = Fixed4Quotient(static_cast<std::int64_t>(w.end - w.start) - serviceSymbols, starts);
    w.weak = inside(weakAt, w.start, w.end);
    w.strong = inside(strongAt, w.start, w.end);
    w.lowShare = Fixed4Share(w.weak, starts);
    w.highShare = Fixed4Share(w.strong, starts);
    w.shareDifference = w.lowShare - w.highShare;
    profile.push_back(w);
  }
  return profile;
}

namespace {

// Marks stably in order of start, eleven bits at a time: a long text has
// hundreds of thousands of them.
void SortByStart(std::vector<ExplainMark>& marks) {
  if (marks.size() < 256) {
    std::stable_sort(marks.begin(), marks.end(), ByStart);
    return;
  }
  std::uint32_t highest = 0;
  for (const ExplainMark& m : marks) highest = std::max(highest, m.start);
  std::vector<ExplainMark> other(marks.size());
  for (unsigned shift = 0; shift < 32 && (highest >> shift) != 0; shift += 11) {
    std::array<size_t, 2049> at{};
    for (const ExplainMark& m : marks) ++at[((m.start >> shift) & 2047) + 1];
    for (size_t k = 1; k < at.size(); ++k) at[k] += at[k - 1];
    for (const ExplainMark& m : marks) other[at[(m.start >> shift) & 2047]++] = m;
    marks.swap(other);
  }
}

// Indices stably in order of their places (placeOf), eleven bits at a time.
template <typename PlaceOf>
void SortByPlace(std::vector<std::uint32_t>& indices, PlaceOf&& placeOf) {
  std::uint32_t highest = 0;
  for (const std::uint32_t k : indices) highest = std::max(highest, placeOf(k));
  std::vector<std::uint32_t> other(indices.size());
  for (unsigned shift = 0; shift < 32 && (highest >> shift) != 0; shift += 11) {
    std::array<size_t, 2049> at{};
    for (const std::uint32_t k : indices) ++at[((placeOf(k) >> shift) & 2047) + 1];
    for (size_t d = 1; d < at.size(); ++d) at[d] += at[d - 1];
    for (const std::uint32_t k : indices) other[at[(placeOf(k) >> shift) & 2047]++] = k;
    indices.swap(other);
  }
}

// Gives a part of the trace back, for a host that is done with the trace.
template <typename Part>
void GiveBack(Part& part) {
  Part().swap(part);
}
void GiveBack(KeptBytes& kept) { kept = KeptBytes(); }
void GiveBack(RunTrace::GroupPass& pass) {
  GiveBack(pass.patterns);
  GiveBack(pass.located.hits);
}

// The explanation from what the run's own passes told its trace: the words
// the service-word removal took and where steps 3.1 and 3.2 hit, led back
// through the sets of bytes each deletion kept to the text as loaded.
// With spent (the trace itself, which its host is done with) each part of
// the trace is given back once it has been used, and the text is asked for
// only after the last of them, so that its copy may take their memory.
Explanation ExplainFromTrace(const std::function<std::string_view()>& textOf,
                             const std::vector<std::string>& reliableGroups, const RunTrace& trace, RunTrace* spent) {
  Explanation result;
  const auto giveBack = [spent](auto member) {
    if (spent) GiveBack(spent->*member);
  };

  // The group hits, at their places in WorkText, weak before strong before
  // reliable, as the runs of the marks are merged.
  std::vector<ExplainMark> hits;
  const auto addHits = [&](const std::vector<std::string>& groups, const std::vector<GroupHit>& found, MarkKind kind) {
    const auto firstGroup = static_cast<std::uint32_t>(result.groups.size());
    for (const std::string& g : groups) result.groups.push_back(g);
    for (const GroupHit& h : found) hits.push_back({h.at, 0, kind, false, firstGroup + h.pattern});
    return static_cast<std::int32_t>(found.size());
  };
  // A list the run did not locate: counted here in WorkText as the run left it.
  const auto locate = [&](const std::vector<std::string>& groups, std::vector<GroupHit>& found) {
    std::vector<std::string> patterns;
    for (const std::string& g : groups) patterns.push_back(" " + g);
    if (trace.hasWorkText) LocateGroupsIn(trace.workText, patterns, found);
  };
  std::vector<GroupHit> foundWeak, foundStrong, foundReliable;
  std::vector<std::string> groupsWeak, groupsStrong;
  const auto pass = [&](const RunTrace::GroupPass& p, const char* list, std::vector<std::string>& groups,
                        std::vector<GroupHit>& found) -> const std::vector<GroupHit>& {
    if (p.located.complete) {
      for (const std::string& pattern : p.patterns) groups.push_back(pattern.substr(1));
      return p.located.hits;
    }
    // Not counted by the run, which stopped before: the list as the run read it.
    if (trace.lists.Entries(list, groups)) locate(groups, found);
    return found;
  };
  const std::vector<GroupHit>& weak = pass(trace.weak, lists::kLow, groupsWeak, foundWeak);
  const std::vector<GroupHit>& strong = pass(trace.strong, lists::kHigh, groupsStrong, foundStrong);
  if (!reliableGroups.empty()) locate(reliableGroups, foundReliable);
  giveBack(&RunTrace::workText);
  hits.reserve(weak.size() + strong.size() + foundReliable.size());

  if (trace.serviceListRead)
    for (const std::string& e : trace.serviceEntries) result.groups.push_back(WithoutFinalSpace(e));
  const bool weakRead = trace.weak.located.complete || !groupsWeak.empty();
  const bool strongRead = trace.strong.located.complete || !groupsStrong.empty();
  if (weakRead) result.weak = addHits(groupsWeak, weak, MarkKind::Weak);
  giveBack(&RunTrace::weak);
  if (strongRead) result.strong = addHits(groupsStrong, strong, MarkKind::Strong);
  giveBack(&RunTrace::strong);
  if (!reliableGroups.empty()) addHits(reliableGroups, foundReliable, MarkKind::Reliable);
  std::vector<GroupHit>().swap(foundWeak);
  std::vector<GroupHit>().swap(foundStrong);
  std::vector<GroupHit>().swap(foundReliable);

  // Back to the text before the service-word removal, where the service
  // words' first and last bytes are; a service mark holds its last byte in
  // length until the end.
  SortByStart(hits);
  {
    std::vector<std::uint32_t> at(hits.size());
    for (size_t i = 0; i < hits.size(); ++i) at[i] = hits[i].start;
    trace.withoutServiceWords.MapBack(at.data(), at.size());
    for (size_t i = 0; i < hits.size(); ++i) hits[i].start = at[i];
  }
  giveBack(&RunTrace::withoutServiceWords);
  // The hits and the service words' marks in one array, reserved once for
  // both, the service words merged in from its end; on one byte a service
  // word comes first. The removal tells its words entry by entry, not in
  // text order: they are put in order by their places alone, which take a
  // fifth of the marks' room.
  const std::vector<RemovedWord>& removed = trace.serviceWordsRemoved;
  size_t serviceWords = 0;
  for (const RemovedWord& r : removed) serviceWords += r.end > r.space + 1;
  std::vector<std::uint32_t> order;
  order.reserve(serviceWords);
  for (size_t k = 0; k < removed.size(); ++k)
    if (removed[k].end > removed[k].space + 1) order.push_back(static_cast<std::uint32_t>(k));
  SortByPlace(order, [&removed](std::uint32_t k) { return removed[k].space + 1; });
  const size_t serviceMarks = order.size();
  std::vector<ExplainMark>& marks = result.marks;
  marks.reserve(hits.size() + serviceMarks);
  marks.assign(hits.begin(), hits.end());
  const size_t hitCount = hits.size();
  std::vector<ExplainMark>().swap(hits);
  marks.resize(hitCount + serviceMarks);
  {
    size_t h = hitCount, out = hitCount + serviceMarks;
    for (size_t k = serviceMarks; k-- > 0;) {
      const RemovedWord& r = removed[order[k]];
      const ExplainMark m{r.space + 1, r.end - 1, MarkKind::Service, false, r.entry};
      while (h > 0 && marks[h - 1].start >= m.start) marks[--out] = marks[--h];
      marks[--out] = m;
    }
  }
  std::vector<std::uint32_t>().swap(order);
  giveBack(&RunTrace::serviceWordsRemoved);

  // Every byte a mark names, in text order (a service word's last byte
  // comes before the next mark's first), back through steps 1.2 and 1.1
  // and the normalisation.
  std::vector<std::uint32_t> at;
  at.reserve(hitCount + 2 * serviceMarks);
  for (const ExplainMark& m : marks) {
    at.push_back(m.start);
    if (m.kind == MarkKind::Service) at.push_back(m.length);
  }
  trace.withoutCapitals.MapBack(at.data(), at.size());
  giveBack(&RunTrace::withoutCapitals);
  // Step 1.1's result begins with two spaces of its own.
  size_t firstReal = 0;
  while (firstReal < at.size() && at[firstReal] < 2) at[firstReal++] = kNoSource;
  for (size_t i = firstReal; i < at.size(); ++i) at[i] -= at[i] == kNoSource ? 0 : 2;
  trace.withoutMarks.MapBack(at.data() + firstReal, at.size() - firstReal);
  giveBack(&RunTrace::withoutMarks);
  trace.normalised.MapBack(at.data() + firstReal, at.size() - firstReal);
  giveBack(&RunTrace::normalised);

  const std::string_view text = textOf();
  std::vector<std::string> upper(result.groups.size());
  size_t next = 0, kept = 0;
  for (ExplainMark m : marks) {
    const std::uint32_t first = at[next++];
    if (m.kind == MarkKind::Service) {
      const std::uint32_t last = at[next++];
      if (first == kNoSource || last == kNoSource) continue;
      m.start = first;
      m.length = last - first + 1;
    } else {
      if (first == kNoSource) continue;  // never: a hit takes a letter of the text
      const std::string& group = result.groups[m.group];
      std::string& groupUpper = upper[m.group];
      if (groupUpper.empty()) groupUpper = cp1251::Upper(group);
      m.start = first;
      m.length = WordLengthAt(text, first);
      m.joined = !BeginsWithGroup(text, first, group, groupUpper);
      if (m.joined && m.kind != MarkKind::Reliable) ++result.joined;
    }
    marks[kept++] = m;
  }
  marks.resize(kept);
  return result;
}

// The trace of stage 1 done here on the text as the run got it, by the
// run's own normalisation and stage 1 with the run's lists, for a run that
// stopped at its input checks before it did that stage.
RunTrace TraceOfStage1(std::string_view text, const RunLists& lists) {
  RunTrace trace;
  trace.lists = lists;
  std::string normalised(text);
  NormaliseText(normalised, &trace.normalised);
  RunState state;
  Stage1(
      state, normalised,
      [&lists](ListFile& list, std::string& error) { return lists.Open(lists::kServiceWords, list, error); }, &trace);
  trace.workText = std::move(state.WorkText);
  trace.hasWorkText = true;
  return trace;
}

}  // namespace

namespace {

Explanation ExplainRun(const std::function<std::string_view()>& textOf, const RunTrace& trace, RunTrace* spent,
                       const std::vector<std::string>& reliableGroups, const ExplainSettings& settings) {
  Explanation result;
  if (trace.preprocessed) {
    result = ExplainFromTrace(textOf, reliableGroups, trace, spent);
  } else {
    RunTrace stage1 = TraceOfStage1(textOf(), trace.lists);
    result = ExplainFromTrace(textOf, reliableGroups, stage1, &stage1);
  }
  result.profile = ProfileOf(textOf(), result.marks, PunctuationEntries(trace.lists), settings, &result.words);
  // The passes keep their large blocks for the next pass of a run; no run
  // may follow on this thread to give them back.
  ReleaseLargeScratch();
  return result;
}

}  // namespace

Explanation Explain(std::string_view text, const RunTrace& trace, const std::vector<std::string>& reliableGroups,
                    const ExplainSettings& settings) {
  return ExplainRun([text] { return text; }, trace, nullptr, reliableGroups, settings);
}

Explanation ExplainSpending(const std::function<std::string_view()>& text, RunTrace& trace,
                            const std::vector<std::string>& reliableGroups, const ExplainSettings& settings) {
  return ExplainRun(text, trace, &trace, reliableGroups, settings);
}

std::uint32_t WordLengthAt(std::string_view text, std::uint32_t start) {
  // Letters and digits, and a hyphen between two of them (по-русски).
  size_t end = start;
  while (end < text.size()) {
    const auto c = static_cast<unsigned char>(text[end]);
    if (IsWordByte(c)) {
      ++end;
    } else if ((c == '-' || c == 0xAD) && end > start && end + 1 < text.size() &&
               IsWordByte(static_cast<unsigned char>(text[end + 1]))) {
      ++end;
    } else {
      break;
    }
  }
  return static_cast<std::uint32_t>(std::max<size_t>(end - start, 1));
}

namespace {

char NormalisedByte(char c) { return c == '\xB8' ? '\xE5' : c == '\xA8' ? '\xC5' : c; }

}  // namespace

// Whether the loaded text at start begins with the group as one of the two
// passes of a group count matches it: unchanged, or all in capitals.
bool BeginsWithGroup(std::string_view text, std::uint32_t start, const std::string& group, const std::string& upper) {
  if (start + group.size() > text.size()) return false;
  bool plain = true, capitals = true;
  for (size_t i = 0; i < group.size(); ++i) {
    const char c = NormalisedByte(text[start + i]);
    plain = plain && c == group[i];
    capitals = capitals && c == upper[i];
  }
  return plain || capitals;
}

}  // namespace orna
