#include "engine/passes/list_passes.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/passes/live_set.h"
#include "engine/passes/primitives.h"
#include "platform/large_buffer.h"
#include "platform/cp1251.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orna {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// The spaces of a text, sixteen bytes at a time: each block adds its matches
// to byte counters, which are summed before any of them can overflow.
size_t CountSpaces(std::string_view text) {
  const char* const b = text.data();
  const size_t n = text.size();
  size_t count = 0, i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' '), zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    __m128i counters = zero;
    for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16)
      counters =
          _mm_sub_epi8(counters, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), space));
    const __m128i sums = _mm_sad_epu8(counters, zero);
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < n; ++i) count += b[i] == ' ';
  return count;
}

// The first byte of each range of text (below): 0, the byte after each space,
// and n + 1 after the last; last gets the number of spaces.
LargeArray<std::uint32_t> FindRangeBegins(std::string_view text, std::uint32_t& last) {
  const auto n = static_cast<std::uint32_t>(text.size());
  const char* const base = text.data();
  const size_t spaces = CountSpaces(text);
  LargeArray<std::uint32_t> begin = NewLargeArray<std::uint32_t>(spaces + 2);
  begin[0] = 0;
  std::uint32_t k = 1;
  std::uint32_t i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  for (; i + 16 <= n; i += 16) {
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i)), space)));
    while (mask != 0) {
      begin[k++] = i + static_cast<std::uint32_t>(__builtin_ctz(mask)) + 1;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < n; ++i)
    if (base[i] == ' ') begin[k++] = i + 1;
  last = k - 1;
  begin[last + 1] = n + 1;
  return begin;
}

// The spaces of a text cut it into ranges: range 0 before the first space,
// range i (1..N) from the byte after the i-th space up to the next space. A
// range other than 0 with its space still there is a word start. A deletion
// that takes a range's space joins the range to the alive one before it; the
// alive ranges are those left in a LiveSet over the ranges (a bit each, so a
// long text needs little memory for them), range 0 always among them.
struct Ranges {
  explicit Ranges(std::string_view text) : n(static_cast<std::uint32_t>(text.size())), live(0) {
    own = FindRangeBegins(text, last);
    begin = own.get();
    live = LiveSet(last + 1);
  }
  // The ranges of the text the index was made for, its begins shared.
  explicit Ranges(const WordStartIndex& index)
      : n(static_cast<std::uint32_t>(index.Text().size())), begin(index.RangeBegins(last)), live(last + 1) {}

  std::uint32_t End(std::uint32_t i) const { return begin[i + 1] - 1; }
  std::uint32_t Length(std::uint32_t i) const { return End(i) - begin[i]; }
  bool Alive(std::uint32_t i) const { return live.Live(i); }
  // The alive range before i (i > 0), and the one after i or last + 1.
  [[gnu::always_inline]] std::uint32_t Prev(std::uint32_t i) const {
    return static_cast<std::uint32_t>(live.Prev(i - 1));
  }
  [[gnu::always_inline]] std::uint32_t Next(std::uint32_t i) const {
    return static_cast<std::uint32_t>(live.Next(i + 1));
  }

  // Takes the alive ranges from..to (consecutive among the alive ones) out.
  void Unlink(std::uint32_t from, std::uint32_t to) { live.Kill(from, to + 1); }

  // The text written over itself (it never grows). A range whose space is
  // gone joins the one before it, less the skip[i] bytes gone from its front;
  // with wholeWords it goes together with its space. What stays between two
  // gaps is moved in one piece.
  void Write(std::string& text, const std::uint32_t* skip, bool wholeWords = false) const {
    char* const b = text.data();
    size_t w = 0, from = 0;  // the bytes [from, gap) stay
    const auto gap = [&](size_t at, size_t length) {
      if (at > from) {
        if (w != from) std::memmove(b + w, b + from, at - from);
        w += at - from;
      }
      from = at + length;
    };
    for (std::uint32_t i = 1; i <= last; ++i) {
      const std::uint32_t cut = skip ? skip[i] : 0;
      if (Alive(i)) {
        if (cut != 0) gap(begin[i], cut);
      } else if (wholeWords) {
        gap(begin[i] - 1, End(i) - begin[i] + 1);
      } else {
        gap(begin[i] - 1, 1 + cut);
      }
    }
    gap(n, 0);
    text.resize(w);
  }

  std::uint32_t n;
  std::uint32_t last = 0;                // N, the number of spaces
  LargeArray<std::uint32_t> own;         // begin, unless an index lends it
  const std::uint32_t* begin = nullptr;  // first byte of each range; begin[N + 1] = n + 1
  LiveSet live;
};

// A trie of the groups of SearchLetter patterns (the bytes after the space),
// each node with the passes whose group ends there, in ascending order. The
// bytes that occur in no group share class 0, so a node holds a child for
// each byte class only: a list of groups over the Cyrillic letters makes
// nodes of a few hundred bytes, which stay in the cache while a whole text
// is walked through them.
class GroupTrie {
 public:
  explicit GroupTrie(const std::vector<std::string_view>& groups) {
    for (const std::string_view g : groups)
      for (const char c : g) {
        std::uint16_t& k = class_[static_cast<unsigned char>(c)];
        if (k == 0) k = static_cast<std::uint16_t>(++classes_);
      }
    width_ = classes_ + 1;
    NewNode();
  }
  void Add(std::string_view group, std::uint32_t pass) {
    std::uint32_t node = 0;
    for (const char c : group) {
      const size_t at = static_cast<size_t>(node) * width_ + class_[static_cast<unsigned char>(c)];
      if (child_[at] == 0) {
        const std::uint32_t fresh = NewNode();
        child_[at] = fresh;
      }
      node = child_[at];
    }
    passes_[node].push_back(pass);  // passes are added in ascending order
    if (first_[node] == kNone) first_[node] = pass;
  }
  // Walks one byte; 0 when no group goes on.
  std::uint32_t Step(std::uint32_t node, char c) const {
    return child_[static_cast<size_t>(node) * width_ + class_[static_cast<unsigned char>(c)]];
  }
  // The first pass from `from` on whose group ends at node, or kNone.
  std::uint32_t FirstPass(std::uint32_t node, std::uint32_t from) const {
    if (first_[node] >= from) return first_[node];  // kNone included
    const auto& p = passes_[node];
    const auto it = std::lower_bound(p.begin(), p.end(), from);
    return it == p.end() ? kNone : *it;
  }

 private:
  std::uint32_t NewNode() {
    const auto node = static_cast<std::uint32_t>(first_.size());
    child_.resize(child_.size() + width_, 0);
    first_.push_back(kNone);
    passes_.emplace_back();
    return node;
  }
  std::array<std::uint16_t, 256> class_{};
  std::uint32_t classes_ = 0, width_ = 1;
  std::vector<std::uint32_t> child_;  // width_ entries per node, by byte class
  std::vector<std::uint32_t> first_;  // the first pass of each node
  std::vector<std::vector<std::uint32_t>> passes_;
};

}  // namespace

WordStartIndex::WordStartIndex(std::string_view text) : text_(text) {}
WordStartIndex::~WordStartIndex() = default;

const std::uint32_t* WordStartIndex::RangeBegins(std::uint32_t& spaces) const {
  if (!begins_) begins_ = FindRangeBegins(text_, spaces_);
  spaces = spaces_;
  return begins_.get();
}

void SearchEach(RunState& state, const std::vector<std::string>& patterns) {
  for (size_t i = 0; i < patterns.size();) {
    if (patterns[i].size() != 1) {
      Search(state, patterns[i]);
      ++i;
      continue;
    }
    // A run of one-byte patterns: deleting a byte never forms another, so
    // each pattern counts the bytes of its kind and the run erases them all.
    std::array<bool, 256> in{};
    for (; i < patterns.size() && patterns[i].size() == 1; ++i) in[static_cast<unsigned char>(patterns[i][0])] = true;
    std::string& s = state.ScanText;
    size_t w = 0;
    std::int64_t hits = 0;
    for (const char c : s) {
      const bool hit = in[static_cast<unsigned char>(c)];
      s[w] = c;
      w += !hit;
      hits += hit;
    }
    s.resize(w);
    state.HitCount += static_cast<std::int32_t>(hits);
  }
}

void CountEach(RunState& state, std::string_view text, const std::vector<std::string>& patterns) {
  // Deleting one byte never forms another, so a list of one-byte patterns
  // counts the bytes of its kinds; any other list needs its copy to consume.
  std::array<bool, 256> in{};
  for (const std::string& p : patterns) {
    if (p.size() != 1) {
      RunState scratch;
      scratch.ScanText = text;
      SearchEach(scratch, patterns);
      state.HitCount += scratch.HitCount;
      return;
    }
    in[static_cast<unsigned char>(p[0])] = true;
  }
  std::int64_t hits = 0;
  size_t i = 0;
  const char* const b = text.data();
  const size_t n = text.size();
#if defined(__SSE2__)
  // Most bytes of a text are letters from 0xC0 on, and most others spaces:
  // when no pattern is a letter of those, the spaces are counted sixteen at
  // a time and only the other bytes looked up one by one.
  bool noLetters = true;
  for (int c = 0xC0; c < 256; ++c) noLetters = noLetters && !in[static_cast<size_t>(c)];
  if (noLetters) {
    const __m128i high = _mm_set1_epi8(static_cast<char>(0xC0)), space = _mm_set1_epi8(' '), zero = _mm_setzero_si128();
    const int spaceCounts = in[' '] ? 1 : 0;
    while (i + 16 <= n) {
      __m128i spaces = zero;
      for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i isSpace = _mm_cmpeq_epi8(v, space);
        spaces = _mm_sub_epi8(spaces, isSpace);
        unsigned rest = ~static_cast<unsigned>(
                            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(v, high), high), isSpace))) &
                        0xFFFFu;
        while (rest != 0) {
          hits += in[static_cast<unsigned char>(b[i + static_cast<size_t>(__builtin_ctz(rest))])];
          rest &= rest - 1;
        }
      }
      const __m128i sums = _mm_sad_epu8(spaces, zero);
      hits += spaceCounts * (static_cast<std::int64_t>(_mm_cvtsi128_si32(sums)) + _mm_extract_epi16(sums, 4));
    }
  }
#endif
  for (; i < n; ++i) hits += in[static_cast<unsigned char>(b[i])];
  state.HitCount += static_cast<std::int32_t>(hits);
}

namespace {

// One SearchWord call with a one-byte separator, fed the bytes of its text one
// by one: each separator is judged by the byte after it, and the bytes that
// are not separators go on to the next call.
struct WordStage {
  char separator;
  std::int64_t words = 0;
  bool judging = false;  // the byte before was a separator
  int first = -1;        // the first byte left once every separator is gone

  // Returns whether c goes on.
  bool Feed(char c) {
    if (judging) words += c != separator && !StartsNoWord(static_cast<unsigned char>(c));
    judging = c == separator;
    if (judging) return false;
    if (first < 0) first = static_cast<unsigned char>(c);
    return true;
  }
  // The end of the text (a separator there meets byte 0) and the last,
  // empty-handed iteration with the first byte left, less the one taken back.
  std::int64_t Finish() {
    if (judging) ++words;  // byte 0 is never a separator here and may start a word
    const auto e = static_cast<unsigned char>(first < 0 ? 0 : first);
    return words + (StartsNoWord(e) ? 0 : 1) - 1;
  }
};

}  // namespace

// The word count counts bits sixteen at a time: with the processor's popcnt
// where it has one, chosen when the program starts, and libgcc's routine on
// the x86-64 processors without it. ThreadSanitizer's builds take the plain
// one: the clones' resolver runs while the program is being linked, before
// the sanitizer's runtime is up, and its instrumented entry crashes there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("popcnt", "default")))
#endif
std::int32_t
CountWordStarts(std::string_view text) {
  // The CR LF call deletes every CR LF, and the pairs a deletion brings
  // together: what it leaves is the text with matched CR LF pairs taken out
  // as brackets are, and each pair taken out counts (the byte examined is the
  // LF). Of what is left only a run of CRs at its end can still lose a CR to
  // a later LF; it waits, and the rest goes on to the LF call, whose leftover
  // goes on to the space call.
  std::int64_t pairs = 0;
  size_t waitingCr = 0;
  int first = -1;  // the first byte the CR LF call leaves
  WordStage lf{'\n'}, space{' '};
  const auto pass = [&](char c) {
    if (first < 0) first = static_cast<unsigned char>(c);
    if (lf.Feed(c)) space.Feed(c);
  };
  const auto feed = [&](char c) {
    if (c == '\r') {
      ++waitingCr;
    } else if (c == '\n' && waitingCr > 0) {
      --waitingCr;
      ++pairs;
    } else {
      for (; waitingCr > 0; --waitingCr) pass('\r');
      pass(c);
    }
  };
  const char* const b = text.data();
  const size_t n = text.size();
  size_t i = 0;
#if defined(__SSE2__)
  // Between line breaks, with no CR waiting and the LF call not judging a
  // byte, every byte goes through the CR LF and LF calls unchanged and the
  // space call counts each space followed by a byte that starts a word:
  // sixteen bytes at a time, the line breaks and the first bytes of each
  // call one by one as above.
  const __m128i spaceByte = _mm_set1_epi8(' '), cr = _mm_set1_epi8('\r'), lfByte = _mm_set1_epi8('\n');
  const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9), hyphen = _mm_set1_epi8('-');
  const __m128i enDash = _mm_set1_epi8(static_cast<char>(0x96)), emDash = _mm_set1_epi8(static_cast<char>(0x97));
  const __m128i softHyphen = _mm_set1_epi8(static_cast<char>(0xAD));
  while (i + 16 <= n) {
    if (waitingCr != 0 || lf.judging || first < 0 || lf.first < 0 || space.first < 0) {
      feed(b[i++]);
      continue;
    }
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const unsigned breaks =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lfByte))));
    const __m128i digit = _mm_sub_epi8(v, zero);
    const __m128i noWord =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(digit, nine), digit), _mm_cmpeq_epi8(v, hyphen)),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, enDash), _mm_cmpeq_epi8(v, emDash)),
                                  _mm_cmpeq_epi8(v, softHyphen)));
    const __m128i isSpace = _mm_cmpeq_epi8(v, spaceByte);
    const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(isSpace));
    const unsigned starts = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(noWord, isSpace))) & 0xFFFFu;
    // The bytes before the first line break, or all sixteen.
    const size_t plain = breaks == 0 ? 16 : static_cast<size_t>(__builtin_ctz(breaks));
    const unsigned keep = plain == 16 ? 0xFFFFu : (1u << plain) - 1;
    const unsigned judged = ((spaces << 1) | (space.judging ? 1u : 0u)) & keep;
    space.words += __builtin_popcount(judged & starts);
    if (plain > 0) space.judging = (spaces >> (plain - 1)) & 1;
    i += plain;
    if (plain < 16) feed(b[i++]);
  }
#endif
  for (; i < n; ++i) feed(b[i]);
  for (; waitingCr > 0; --waitingCr) pass('\r');
  const auto e = static_cast<unsigned char>(first < 0 ? 0 : first);
  const std::int64_t crLf = pairs + (StartsNoWord(e) ? 0 : 1) - 1;
  return static_cast<std::int32_t>(crLf + lf.Finish() + space.Finish());
}

void RemoveBytes(RunState& state, const std::vector<std::string>& bytes) {
  std::array<bool, 256> in{};
  bool any = false;
  for (const std::string& b : bytes) {
    if (b.size() != 1) {
      // Not a one-byte list: do it call by call.
      for (const std::string& p : bytes) RemovalS(state, p, 1, false);
      return;
    }
    in[static_cast<unsigned char>(b[0])] = any = true;
  }
  if (!any) return;
  std::string& s = state.WorkText;
  size_t w = 0;
  for (const char c : s) {
    s[w] = c;
    w += !in[static_cast<unsigned char>(c)];
  }
  s.resize(w);
}

void RemoveMarksAndLineBreaks(RunState& state, const std::vector<std::string>& marks) {
  // What each byte does: 0 stays, 1 a space (a space, or an LF that becomes
  // one), 2 goes. One left-to-right pass gives what the three steps give one
  // after another: the marks go first, so the spaces that an LF makes meet
  // across them; a run of spaces ends as one space; and the two steps with
  // replace each put a space at the very start, which with the text's own
  // leading spaces shrinks to the two spaces that begin the result.
  std::array<std::uint8_t, 256> kind{};
  kind[' '] = kind['\n'] = 1;
  for (const std::string& m : marks) {
    if (m.size() != 1) {
      for (const std::string& p : marks) RemovalS(state, p, 1, false);
      RemovalS(state, "\n", 1, true);
      RemovalS(state, "  ", 2, true);
      return;
    }
    kind[static_cast<unsigned char>(m[0])] = 2;
  }
  std::string& text = state.WorkText;
  char* const b = text.data();
  const size_t n = text.size();
  size_t w = 0;
  bool afterSpace = true;  // the result starts with the two spaces
  for (size_t r = 0; r < n; ++r) {
    const char c = b[r];
    const std::uint8_t k = kind[static_cast<unsigned char>(c)];
    b[w] = k == 1 ? ' ' : c;
    const bool keep = k == 0 || (k == 1 && !afterSpace);
    w += keep;
    if (k != 2) afterSpace = k == 1;
  }
  text.resize(w);
  text.insert(0, "  ");
}

namespace {

// Step 1.1's one pass from source into text behind the two leading spaces;
// with Track, kept learns which bytes of source stayed.
template <bool Track>
void MarksAndLineBreaksFrom(std::string& text, std::string_view source, const std::array<std::uint8_t, 256>& kind,
                            KeptBytes* kept) {
  const size_t n = source.size();
  if constexpr (Track) kept->Reset(n);
  text.resize(n + 2);
  char* const out = text.data();
  const char* const in = source.data();
  out[0] = out[1] = ' ';
  size_t w = 2, r = 0;
  bool afterSpace = true;
  const auto one = [&](char c) {
    const std::uint8_t k = kind[static_cast<unsigned char>(c)];
    out[w] = k == 1 ? ' ' : c;
    const bool keep = k == 0 || (k == 1 && !afterSpace);
    w += keep;
    if constexpr (Track)
      if (!keep) kept->Drop(r);
    if (k != 2) afterSpace = k == 1;
  };
#if defined(__SSE2__)
  // Most of a text is words of letters from 0xC0 on, each after one space,
  // and what else there is mostly stays (full stops, digits): a block of
  // sixteen bytes is looked at byte by byte only where it holds a mark, a
  // line break, or a space after a space or a mark, and what lies between
  // those goes over in one piece. The pieces are copied sixteen bytes at a
  // time (what lands past a piece is written over by the next), so a block
  // needs sixteen more readable bytes after it.
  bool lettersStay = kind[' '] == 1;
  for (int c = 0xC0; c < 256; ++c) lettersStay = lettersStay && kind[static_cast<size_t>(c)] == 0;
  if (lettersStay) {
    const __m128i high = _mm_set1_epi8(static_cast<char>(0xC0)), space = _mm_set1_epi8(' ');
    const auto copy = [&](size_t from, size_t to) {
      if (to == from) return;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from)));
      w += to - from;
      afterSpace = in[to - 1] == ' ';
    };
    while (r + 32 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + r));
      const __m128i isSpace = _mm_cmpeq_epi8(v, space);
      const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(isSpace));
      unsigned special = 0;  // the marks and line breaks
      for (unsigned odd = ~static_cast<unsigned>(
                              _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(v, high), high), isSpace))) &
                          0xFFFFu;
           odd != 0; odd &= odd - 1) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctz(odd));
        if (kind[static_cast<unsigned char>(in[r + bit])] != 0) special |= 1u << bit;
      }
      // A space may go when the byte before it is a space, a mark or a line
      // break, or, for the first, when the text so far ends with a space.
      const unsigned events = special | (spaces & ((spaces << 1) | (special << 1) | (afterSpace ? 1u : 0u)));
      if (events == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), v);
        w += 16;
        r += 16;
        afterSpace = (spaces >> 15) & 1;
        continue;
      }
      size_t from = r;
      for (unsigned e = events; e != 0; e &= e - 1) {
        const size_t at = r + static_cast<size_t>(__builtin_ctz(e));
        copy(from, at);
        const size_t keepR = r;
        r = at;
        one(in[at]);
        r = keepR;
        from = at + 1;
      }
      copy(from, r + 16);
      r += 16;
    }
  }
#endif
  for (; r < n; ++r) one(in[r]);
  text.resize(w);
}

}  // namespace

bool RemoveMarksAndLineBreaks(RunState& state, std::string_view source, const std::vector<std::string>& marks,
                              KeptBytes* kept) {
  // The same table and the same pass as above, from source into WorkText
  // behind the two leading spaces: no copy first and no move of the whole
  // text to make room for them.
  std::array<std::uint8_t, 256> kind{};
  kind[' '] = kind['\n'] = 1;
  for (const std::string& m : marks) {
    if (m.size() != 1) {
      state.WorkText = source;
      RemoveMarksAndLineBreaks(state, marks);
      return false;
    }
    kind[static_cast<unsigned char>(m[0])] = 2;
  }
  if (kept)
    MarksAndLineBreaksFrom<true>(state.WorkText, source, kind, kept);
  else
    MarksAndLineBreaksFrom<false>(state.WorkText, source, kind, nullptr);
  return true;
}

namespace {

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

  // A word start's bytes are those of its range and of the ranges joined to
  // it, less the bytes gone from their fronts. A hit deletes the space and
  // the first of those bytes and joins what is left to the word before.
  Ranges r = index ? Ranges(*index) : Ranges(text);
  const LargeArray<std::uint32_t> skip = NewZeroedLargeArray<std::uint32_t>(r.last + 1);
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
  // whose bytes change is looked at again and queued anew. queued[] is
  // written for every word start put in a bucket and read only for those.
  std::vector<std::vector<std::uint32_t>> buckets(passes);
  const LargeArray<std::uint32_t> queued = NewLargeArray<std::uint32_t>(r.last + 1);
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
      queued[i] = best;
      buckets[best].push_back(i);
    }
  }
  std::vector<std::int64_t> hits(passes, 0);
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
        queued[p] = fp;  // an earlier bucket entry of p is stale now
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
  for (std::uint32_t k = 0; k < patterns.size(); ++k)
    result.push_back(static_cast<std::int32_t>(hits[2 * k] + hits[2 * k + 1]));
}

// Whether CountLetterPasses fits the list on a text of this size: every
// occurrence of a pattern of one space and a group without spaces is a word
// start whose bytes begin with the group.
bool OneScanFits(size_t textSize, const std::vector<std::string>& patterns) {
  if (textSize >= kNone / 2 || patterns.size() >= 30000) return false;
  for (const std::string& p : patterns)
    if (p.size() < 2 || p[0] != ' ' || p.find(' ', 1) != std::string::npos) return false;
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
  if (!OneScanFits(text.size(), patterns)) {
    // The calls one by one need a buffer to consume: a copy of their own.
    RunState scratch;
    scratch.ScanText = text;
    for (const std::string& p : patterns) {
      SearchLetter(scratch, p, counter);
      result.push_back(scratch.HitCount);
    }
  } else {
    const bool indexFits = index && index->Text().data() == text.data() && index->Text().size() == text.size();
    CountLetterPasses(text, patterns, result, nullptr, located ? &located->hits : nullptr, indexFits ? index : nullptr);
    if (located) located->complete = true;
  }
  AddGroupHits(state, result, counter);
  return result;
}

namespace {

// A service-word entry that removes whole words: it ends with a space, so the
// pattern is a space and words each followed by a space, and the deletion
// takes the first space and the words and leaves the last space.
bool RemovesWholeWords(const std::string& entry) { return !entry.empty() && entry.back() == ' '; }

// Entries that remove whole words, on the words of WorkText: no word's bytes
// ever change, words only go, so every entry looks only at the words equal to
// its first word. Words are compared by number: every word that occurs in an
// entry gets one, every word of the text the number of its equal or 0.
void RemoveWholeWords(std::string& text, const std::vector<const std::string*>& entries,
                      std::vector<RemovedWord>* removed = nullptr) {
  if (text.size() >= kNone / 2) {
    for (const std::string* e : entries) RemoveAll(text, " " + *e, static_cast<std::int64_t>(e->size()), false);
    return;
  }

  // The words of the entries, numbered from 1, in a small open hash table.
  // It is sized by the words it can hold, not by the entries: one entry may
  // hold any number of words, and a full table would never end a lookup of a
  // word it lacks. At most half its slots are ever taken.
  size_t wordsInEntries = 0;
  for (const std::string* e : entries)
    wordsInEntries += static_cast<size_t>(std::count(e->begin(), e->end() - 1, ' ')) + 1;
  std::vector<std::string_view> words{std::string_view()};
  words.reserve(wordsInEntries + 1);
  std::vector<std::vector<std::uint32_t>> list;  // each entry as word numbers
  size_t slots = 64;
  while (slots < wordsInEntries * 2) slots *= 2;
  std::vector<std::uint32_t> table(slots, 0);
  // Service words are short: the first eight bytes and the last eight (the
  // same ones for a word of eight or fewer) with the length, in one multiply,
  // instead of a multiply per byte. bound is where the readable bytes end,
  // so that a word near the end of the text is read byte by byte.
  const auto eightBytes = [](const char* p, size_t n, const char* bound) {
    std::uint64_t v = 0;
    if (n >= 8) {
      std::memcpy(&v, p, 8);
    } else if (p + 8 <= bound) {
      std::memcpy(&v, p, 8);
      v &= (std::uint64_t{1} << (8 * n)) - 1;
    } else {
      for (size_t k = 0; k < n; ++k) v |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
    }
    return v;
  };
  const auto hash = [&](std::string_view w, const char* bound) {
    std::uint64_t h = eightBytes(w.data(), w.size(), bound);
    if (w.size() > 8) {
      std::uint64_t tail;
      std::memcpy(&tail, w.data() + w.size() - 8, 8);
      h ^= (tail << 23 | tail >> 41) * 0x9E3779B97F4A7C15ull;
    }
    h = (h ^ w.size()) * 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(h ^ (h >> 31));
  };
  const auto lookup = [&](std::string_view w, bool add, const char* bound) -> std::uint32_t {
    for (size_t at = hash(w, bound) & (slots - 1);; at = (at + 1) & (slots - 1)) {
      const std::uint32_t id = table[at];
      if (id == 0) {
        if (!add) return 0;
        assert(words.size() * 2 <= slots);  // a free slot stays for every lookup
        words.push_back(w);
        return table[at] = static_cast<std::uint32_t>(words.size() - 1);
      }
      if (words[id] == w) return id;
    }
  };
  std::array<bool, 256> firstByte{};
  bool emptyWord = false;
  size_t longest = 0;
  for (const std::string* e : entries) {
    std::vector<std::uint32_t> ids;
    std::string_view rest(*e);
    rest.remove_suffix(1);
    for (;;) {
      const size_t space = rest.find(' ');
      const std::string_view w = rest.substr(0, space);
      ids.push_back(lookup(w, true, w.data() + w.size()));
      longest = std::max(longest, w.size());
      if (w.empty())
        emptyWord = true;
      else
        firstByte[static_cast<unsigned char>(w[0])] = true;
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
    list.push_back(std::move(ids));
  }

  Ranges r(text);
  // Service words are about a third of the words of a Russian text.
  if (removed) removed->reserve(removed->size() + r.last / 2);
  const char* const b = text.data();
  const LargeArray<std::uint32_t> id = NewZeroedLargeArray<std::uint32_t>(r.last + 1);
  std::vector<std::uint32_t> firstCount(words.size() + 1, 0);
  std::vector<bool> isFirst(words.size(), false);
  for (const auto& ids : list) isFirst[ids[0]] = true;
  for (std::uint32_t i = 1; i <= r.last; ++i) {
    const std::uint32_t len = r.Length(i);
    if (len > longest || (len == 0 ? !emptyWord : !firstByte[static_cast<unsigned char>(b[r.begin[i]])])) continue;
    id[i] = lookup(std::string_view(b + r.begin[i], len), false, b + text.size());
    if (isFirst[id[i]]) ++firstCount[id[i] + 1];
  }
  // The word starts of each first word, in text order, one after another.
  for (size_t k = 1; k < firstCount.size(); ++k) firstCount[k] += firstCount[k - 1];
  const LargeArray<std::uint32_t> at = NewLargeArray<std::uint32_t>(firstCount.back());
  {
    std::vector<std::uint32_t> fill(firstCount.begin(), firstCount.end() - 1);
    for (std::uint32_t i = 1; i <= r.last; ++i)
      if (id[i] != 0 && isFirst[id[i]]) at[fill[id[i]]++] = i;
  }

  // Whether entry e occurs at word start i: its words are the next alive
  // words from i on, and another word follows them. Gives the last one.
  // from is 1 where i is known to hold the first word: the word starts of a
  // first word are read from at[], and the id of a word never changes, so
  // a one-word entry is then decided by the alive set alone.
  const auto match = [&](const std::vector<std::uint32_t>& e, std::uint32_t i, size_t from = 0) {
    std::uint32_t j = i;
    for (size_t k = 0;; ++k) {
      if (k >= from && (j > r.last || id[j] != e[k])) return kNone;
      if (k + 1 == e.size()) break;
      j = r.Next(j);
    }
    return r.Next(j) <= r.last ? j : kNone;
  };
  for (std::uint32_t entry = 0; entry < list.size(); ++entry) {
    const std::vector<std::uint32_t>& e = list[entry];
    const size_t back = e.size() - 1;
    for (std::uint32_t p = firstCount[e[0]]; p < firstCount[e[0] + 1]; ++p) {
      const std::uint32_t i = at[p];
      if (!r.Alive(i)) continue;
      std::uint32_t to = match(e, i, 1);
      if (to == kNone) continue;
      std::uint32_t from = i;
      for (;;) {
        const std::uint32_t junction = r.Prev(from);
        if (removed)
          for (std::uint32_t w = from; w <= to; w = r.Next(w)) removed->push_back({r.begin[w] - 1, r.End(w), entry});
        r.Unlink(from, to);
        // A one-word entry forms no new occurrence: the junction is a word
        // start passed already, and it had a word after it then as now.
        if (junction == 0 || back == 0) break;
        // The deletion brought two words together; an occurrence across them
        // starts at most back words before the junction and is the leftmost.
        std::uint32_t c = junction;
        for (size_t k = 0; k < back && c != 0; ++k) c = r.Prev(c);
        if (c == 0) c = r.Next(0);
        std::uint32_t found = kNone;
        for (std::uint32_t s = c; s <= r.last; s = r.Next(s)) {
          if ((to = match(e, s)) != kNone) {
            found = s;
            break;
          }
          if (s == junction) break;
        }
        if (found == kNone) break;
        from = found;
      }
    }
  }
  r.Write(text, nullptr, true);
}

}  // namespace

bool RemoveEntries(RunState& state, const std::vector<std::string>& entries, std::vector<RemovedWord>* removed) {
  if (removed) {
    // Told word by word only when every entry removes whole words; the
    // entries of a run of them are numbered from 0, as in the list.
    removed->clear();
    if (RemoveEntriesLocated(state.WorkText, entries, *removed)) return true;
    removed->clear();
  }
  for (size_t i = 0; i < entries.size();) {
    if (!RemovesWholeWords(entries[i])) {
      RemovalS(state, " " + entries[i], static_cast<std::int32_t>(entries[i].size()), false);
      ++i;
      continue;
    }
    std::vector<const std::string*> run;
    for (; i < entries.size() && RemovesWholeWords(entries[i]); ++i) run.push_back(&entries[i]);
    RemoveWholeWords(state.WorkText, run);
  }
  return false;
}

bool RemoveEntriesLocated(std::string& text, const std::vector<std::string>& entries,
                          std::vector<RemovedWord>& removed) {
  for (const std::string& e : entries)
    if (!RemovesWholeWords(e)) return false;
  std::vector<const std::string*> all;
  for (const std::string& e : entries) all.push_back(&e);
  RemoveWholeWords(text, all, &removed);
  return true;
}

}  // namespace orna
