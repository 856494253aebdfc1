#include "engine/explain.h"

#include <algorithm>
#include <array>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/capitals_pass.h"
#include "engine/list_passes.h"
#include "engine/lists_folder.h"
#include "engine/preprocessing.h"
#include "engine/run_trace.h"
#include "engine/word_list.h"
#include "platform/cp1251.h"
#include "platform/large_buffer.h"

namespace orna {

namespace {

constexpr std::uint32_t kNoSource = std::numeric_limits<std::uint32_t>::max();

// A buffer of the run with, for every byte, its offset in the loaded text.
struct Tracked {
  std::string text;
  std::vector<std::uint32_t> from;
};

std::string ListPathFor(const AnalysisOptions& options, const std::string& startDir, const char* name) {
  const std::string folder = options.listsDir.empty() ? DefaultListsFolder(startDir) : options.listsDir;
  return ResolvedAgainst(startDir, folder + "/" + name);
}

// The entries of a list in file order, as every step reads them; false when
// the list is missing or cannot be read.
bool ReadEntries(const AnalysisOptions& options, const std::string& startDir, const char* name,
                 std::vector<std::string>& entries) {
  ListFile list;
  std::string error;
  if (OpenWordList(ListPathFor(options, startDir, name), list, error, options.listBytes.get()) != ListOpening::Opened)
    return false;
  std::string entry;
  while (list.NextEntry(entry)) entries.push_back(entry);
  return true;
}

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

char NormalisedByte(char c) { return c == '\xB8' ? '\xE5' : c == '\xA8' ? '\xC5' : c; }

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
      t.from.erase(t.from.begin() + static_cast<std::ptrdiff_t>(q), t.from.begin() + static_cast<std::ptrdiff_t>(q + count));
      from = q + 1 >= pattern.size() ? q + 1 - pattern.size() : 0;
    }
  }
}

bool ByStart(const ExplainMark& a, const ExplainMark& b) { return a.start < b.start; }

std::string WithoutFinalSpace(std::string entry) {
  if (!entry.empty() && entry.back() == ' ') entry.pop_back();
  return entry;
}

// The words of a text for the profile: runs of bytes between spaces, tabs and
// line breaks that hold a letter or a digit. With a table of one-byte service
// symbols, also how many of them stand before each word's start and end.
struct Words {
  std::vector<std::uint32_t> starts, ends;
  std::vector<std::uint32_t> serviceBeforeStart, serviceBeforeEnd;
};

Words WordsOf(std::string_view text, const std::array<bool, 256>* service) {
  Words words;
  const size_t n = text.size();
  // A word every six bytes or so.
  words.starts.reserve(n / 5 + 1);
  words.ends.reserve(n / 5 + 1);
  if (service) {
    words.serviceBeforeStart.reserve(n / 5 + 1);
    words.serviceBeforeEnd.reserve(n / 5 + 1);
  }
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
    if (wordSeen) {
      words.starts.push_back(runStart);
      words.ends.push_back(static_cast<std::uint32_t>(end));
      if (service) {
        words.serviceBeforeStart.push_back(serviceAtStart);
        words.serviceBeforeEnd.push_back(serviceAtEnd);
      }
    }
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
    const __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                                        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    const __m128i wordBytes = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(inRange(v, '0', 10), inRange(v, 'A', 26)), _mm_or_si128(inRange(v, 'a', 26), inRange(v, 0xC0, 64))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xA8))), _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xB8)))));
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
  return words;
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
    case MarkKind::Weak: return "weak";
    case MarkKind::Strong: return "strong";
    case MarkKind::Service: return "service";
    case MarkKind::Reliable: return "reliable";
  }
  return "";
}

std::vector<std::string> PunctuationEntries(const AnalysisOptions& options, const std::string& startDir) {
  std::vector<std::string> entries;
  ReadEntries(options, startDir, lists::kPunctuation, entries);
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
    if (p.size() == 1) serviceBytes[static_cast<unsigned char>(p[0])] = true;
    else oneByte = false;
  }
  const Words words = WordsOf(text, oneByte ? &serviceBytes : nullptr);
  std::vector<ProfileWindow> profile;
  const auto total = static_cast<std::uint32_t>(words.starts.size());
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
  for (const std::uint32_t first : firsts) {
    const std::uint32_t last = first + size - 1;
    ProfileWindow w;
    w.firstWord = first;
    w.words = size;
    w.start = words.starts[first];
    w.end = words.ends[last];
    std::int64_t serviceSymbols = 0;
    if (oneByte) {
      serviceSymbols = words.serviceBeforeEnd[last] - words.serviceBeforeStart[first];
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

// The explanation from a pass of its own over the text: for a run that kept
// no trace, or one whose passes could not tell what they did.
Explanation ExplainByOwnPass(std::string_view text, const std::vector<std::string>& reliableGroups,
                             const AnalysisOptions& options, const std::string& startDir) {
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
  if (ReadEntries(options, startDir, lists::kServiceWords, serviceEntries)) {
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
  if (ReadEntries(options, startDir, lists::kLow, low)) result.weak = locate(low, MarkKind::Weak);
  if (ReadEntries(options, startDir, lists::kHigh, high)) result.strong = locate(high, MarkKind::Strong);
  if (!reliableGroups.empty()) locate(reliableGroups, MarkKind::Reliable);

  // Merged by start; on one start the kinds keep the order above (weak,
  // strong, reliable: a service word is never counted), as the merge is stable.
  for (size_t k = 2; k < runs.size(); ++k)
    std::inplace_merge(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(runs[k - 1]),
                       marks.begin() + static_cast<std::ptrdiff_t>(runs[k]), ByStart);
  return result;
}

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

// The explanation from what the run's own passes told its trace: the words
// the service-word removal took and where steps 3.1 and 3.2 hit, led back
// through the sets of bytes each deletion kept to the text as loaded.
Explanation ExplainFromTrace(std::string_view text, const std::vector<std::string>& reliableGroups,
                             const AnalysisOptions& options, const std::string& startDir, const RunTrace& trace) {
  Explanation result;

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
  const auto locate = [&](const std::vector<std::string>& groups, MarkKind kind) {
    std::vector<std::string> patterns;
    for (const std::string& g : groups) patterns.push_back(" " + g);
    std::vector<GroupHit> found;
    if (trace.hasWorkText) LocateGroupsIn(trace.workText, patterns, found);
    return addHits(groups, found, kind);
  };
  const auto pass = [&](const RunTrace::GroupPass& p, const char* list, MarkKind kind, std::int32_t& count) {
    if (p.located.complete) {
      std::vector<std::string> groups;
      for (const std::string& pattern : p.patterns) groups.push_back(pattern.substr(1));
      count = addHits(groups, p.located.hits, kind);
      return;
    }
    std::vector<std::string> groups;
    if (ReadEntries(options, startDir, list, groups)) count = locate(groups, kind);
  };

  if (trace.serviceListRead)
    for (const std::string& e : trace.serviceEntries) result.groups.push_back(WithoutFinalSpace(e));
  pass(trace.weak, lists::kLow, MarkKind::Weak, result.weak);
  pass(trace.strong, lists::kHigh, MarkKind::Strong, result.strong);
  if (!reliableGroups.empty()) locate(reliableGroups, MarkKind::Reliable);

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
  std::vector<ExplainMark> service;
  for (const RemovedWord& r : trace.serviceWordsRemoved)
    if (r.end > r.space + 1) service.push_back({r.space + 1, r.end - 1, MarkKind::Service, false, r.entry});
  SortByStart(service);
  std::vector<ExplainMark>& marks = result.marks;
  marks.resize(hits.size() + service.size());
  std::merge(service.begin(), service.end(), hits.begin(), hits.end(), marks.begin(), ByStart);
  std::vector<ExplainMark>().swap(hits);
  std::vector<ExplainMark>().swap(service);

  // Every byte a mark names, in text order (a service word's last byte
  // comes before the next mark's first), back through steps 1.2 and 1.1
  // and the normalisation.
  std::vector<std::uint32_t> at;
  at.reserve(marks.size() * 2);
  for (const ExplainMark& m : marks) {
    at.push_back(m.start);
    if (m.kind == MarkKind::Service) at.push_back(m.length);
  }
  trace.withoutCapitals.MapBack(at.data(), at.size());
  // Step 1.1's result begins with two spaces of its own.
  size_t firstReal = 0;
  while (firstReal < at.size() && at[firstReal] < 2) at[firstReal++] = kNoSource;
  for (size_t i = firstReal; i < at.size(); ++i) at[i] -= at[i] == kNoSource ? 0 : 2;
  trace.withoutMarks.MapBack(at.data() + firstReal, at.size() - firstReal);
  trace.normalised.MapBack(at.data() + firstReal, at.size() - firstReal);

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

}  // namespace

Explanation Explain(std::string_view text, const std::vector<std::string>& reliableGroups,
                    const AnalysisOptions& options, const std::string& startDir, const ExplainSettings& settings,
                    const RunTrace* trace) {
  Explanation result = trace && trace->preprocessed
                           ? ExplainFromTrace(text, reliableGroups, options, startDir, *trace)
                           : ExplainByOwnPass(text, reliableGroups, options, startDir);
  result.profile = ProfileOf(text, result.marks, PunctuationEntries(options, startDir), settings, &result.words);
  // The passes keep their large blocks for the next pass of a run; the
  // window's thread runs no analysis that would give them back.
  ReleaseLargeScratch();
  return result;
}

}  // namespace orna
