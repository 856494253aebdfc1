#include "engine/list_passes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/primitives.h"
#include "platform/cp1251.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orna {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// The spaces of a text cut it into ranges: range 0 before the first space,
// range i (1..N) from the byte after the i-th space up to the next space. A
// range other than 0 with its space still there is a word start. A deletion
// that takes a range's space joins the range to the alive one before it; the
// alive ranges form a doubly linked list with range 0 always at its head.
struct Ranges {
  // The arrays are kept from call to call on each thread: a long text needs
  // some megabytes of them, and fresh pages every call cost more than the
  // work itself.
  struct Storage {
    std::vector<std::uint32_t> begin, prev, next, skip, queued;
    std::vector<std::uint8_t> alive;
  };
  static Storage& Scratch() {
    thread_local Storage storage;
    return storage;
  }

  explicit Ranges(std::string_view text)
      : n(static_cast<std::uint32_t>(text.size())),
        begin(Scratch().begin),
        prev(Scratch().prev),
        next(Scratch().next),
        alive(Scratch().alive) {
    const char* const base = text.data();
    const size_t spaces = static_cast<size_t>(std::count(text.begin(), text.end(), ' '));
    begin.resize(spaces + 2);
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
    prev.resize(last + 1);
    next.resize(last + 1);
    alive.assign(last + 1, 1);
    for (std::uint32_t i = 0; i <= last; ++i) {
      prev[i] = i == 0 ? kNone : i - 1;
      next[i] = i + 1;  // last + 1 is the end
    }
  }

  std::uint32_t End(std::uint32_t i) const { return begin[i + 1] - 1; }
  std::uint32_t Length(std::uint32_t i) const { return End(i) - begin[i]; }

  // Takes the alive ranges from..to (consecutive in the list) out of it.
  void Unlink(std::uint32_t from, std::uint32_t to) {
    const std::uint32_t p = prev[from], x = next[to];
    for (std::uint32_t i = from;; i = next[i]) {
      alive[i] = 0;
      if (i == to) break;
    }
    next[p] = x;
    if (x <= last) prev[x] = p;
  }

  // The text written over itself (it never grows). A range whose space is
  // gone joins the one before it, less the skip[i] bytes gone from its front;
  // with wholeWords it goes together with its space. What stays between two
  // gaps is moved in one piece.
  void Write(std::string& text, const std::vector<std::uint32_t>* skip, bool wholeWords = false) const {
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
      const std::uint32_t cut = skip ? (*skip)[i] : 0;
      if (alive[i]) {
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
  std::uint32_t last;  // N, the number of spaces
  std::vector<std::uint32_t>& begin;  // first byte of each range; begin[N + 1] = n + 1
  std::vector<std::uint32_t>& prev;
  std::vector<std::uint32_t>& next;
  std::vector<std::uint8_t>& alive;
};

// A trie of the groups of SearchLetter patterns (the bytes after the space),
// each node with the passes whose group ends there, in ascending order.
class GroupTrie {
 public:
  // The nodes are kept from call to call on each thread (a node is 1 KB, a
  // list a few hundred nodes): fresh pages for them every call cost more
  // than a whole pass over a short text.
  GroupTrie() : nodes_(Storage()) {
    nodes_.clear();
    nodes_.emplace_back();
  }
  void Add(std::string_view group, std::uint32_t pass) {
    std::uint32_t node = 0;
    for (const char c : group) {
      std::uint32_t& child = nodes_[node].child[static_cast<unsigned char>(c)];
      if (child == 0) {
        child = static_cast<std::uint32_t>(nodes_.size());
        nodes_.emplace_back();
      }
      node = nodes_[node].child[static_cast<unsigned char>(c)];
    }
    nodes_[node].passes.push_back(pass);  // passes are added in ascending order
  }
  // Walks one byte; 0 when no group goes on.
  std::uint32_t Step(std::uint32_t node, char c) const { return nodes_[node].child[static_cast<unsigned char>(c)]; }
  // The first pass from `from` on whose group ends at node, or kNone.
  std::uint32_t FirstPass(std::uint32_t node, std::uint32_t from) const {
    const auto& p = nodes_[node].passes;
    const auto it = std::lower_bound(p.begin(), p.end(), from);
    return it == p.end() ? kNone : *it;
  }

 private:
  struct Node {
    std::array<std::uint32_t, 256> child{};
    std::vector<std::uint32_t> passes;
  };
  static std::vector<Node>& Storage() {
    thread_local std::vector<Node> storage;
    return storage;
  }
  std::vector<Node>& nodes_;
};

}  // namespace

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

std::vector<std::int32_t> SearchLetterEach(RunState& state, const std::vector<std::string>& patterns, std::int32_t mode) {
  std::vector<std::int32_t> result;
  if (patterns.empty()) return result;
  std::string& text = state.ScanText;
  // One scan fits patterns made of a space and a group without spaces: every
  // occurrence is then a word start whose bytes begin with the group.
  bool oneScan = text.size() < kNone / 2 && patterns.size() < 30000;
  for (const std::string& p : patterns)
    if (p.size() < 2 || p[0] != ' ' || p.find(' ', 1) != std::string::npos) oneScan = false;
  if (!oneScan) {
    for (const std::string& p : patterns) {
      SearchLetter(state, p, mode);
      result.push_back(state.HitCount);
    }
    return result;
  }

  // Pass 2k looks for pattern k as it is, pass 2k + 1 for its upper-case form.
  const auto passes = static_cast<std::uint32_t>(patterns.size() * 2);
  GroupTrie trie;
  for (std::uint32_t k = 0; k < patterns.size(); ++k) {
    trie.Add(std::string_view(patterns[k]).substr(1), 2 * k);
    trie.Add(std::string_view(cp1251::Upper(patterns[k])).substr(1), 2 * k + 1);
  }

  // A word start's bytes are those of its range and of the ranges joined to
  // it, less the bytes gone from their fronts. A hit deletes the space and
  // the first of those bytes and joins what is left to the word before.
  Ranges r(text);
  std::vector<std::uint32_t>& skip = Ranges::Scratch().skip;
  skip.assign(r.last + 1, 0);
  const char* const b = text.data();
  // The first pass from `from` on whose pattern word start i now matches.
  const auto firstPass = [&](std::uint32_t i, std::uint32_t from) {
    std::uint32_t best = kNone, node = 0;
    for (std::uint32_t m = i; m != r.next[i]; ++m) {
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
  // whose bytes change is looked at again and queued anew.
  std::vector<std::vector<std::uint32_t>> buckets(passes);
  std::vector<std::uint32_t>& queued = Ranges::Scratch().queued;
  queued.assign(r.last + 1, kNone);
  std::vector<std::uint8_t> unsorted(passes, 0);
  for (std::uint32_t i = 1; i <= r.last; ++i) {
    const std::uint32_t p = firstPass(i, 0);
    queued[i] = p;
    if (p != kNone) buckets[p].push_back(i);
  }
  std::vector<std::int64_t> hits(passes, 0);
  for (std::uint32_t t = 0; t < passes; ++t) {
    std::vector<std::uint32_t>& bucket = buckets[t];
    if (unsorted[t]) std::sort(bucket.begin(), bucket.end());
    // Left to right: each hit can only make the word before it match, and
    // that one is then the leftmost occurrence, so it is taken at once.
    for (const std::uint32_t start : bucket) {
      if (!r.alive[start] || queued[start] != t) continue;
      for (std::uint32_t j = start;;) {
        for (std::uint32_t m = j; m != r.next[j]; ++m) {
          if (skip[m] < r.Length(m)) {
            ++skip[m];
            break;
          }
        }
        ++hits[t];
        const std::uint32_t p = r.prev[j];
        r.Unlink(j, j);
        if (p == 0) break;
        const std::uint32_t fp = firstPass(p, t);
        if (fp == t) {
          j = p;
          continue;
        }
        queued[p] = fp;
        if (fp != kNone) {
          if (!buckets[fp].empty() && buckets[fp].back() > p) unsorted[fp] = 1;
          buckets[fp].push_back(p);
        }
        break;
      }
    }
    std::vector<std::uint32_t>().swap(bucket);
  }
  r.Write(text, &skip);

  std::int32_t& group = GroupCounter(state, mode);
  for (std::uint32_t k = 0; k < patterns.size(); ++k) {
    const auto h = static_cast<std::int32_t>(hits[2 * k] + hits[2 * k + 1]);
    result.push_back(h);
    group += h;
  }
  state.HitCount = result.back();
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
void RemoveWholeWords(std::string& text, const std::vector<const std::string*>& entries) {
  if (text.size() >= kNone / 2) {
    for (const std::string* e : entries) RemoveAll(text, " " + *e, static_cast<std::int64_t>(e->size()), false);
    return;
  }

  // The words of the entries, numbered from 1, in a small open hash table.
  std::vector<std::string_view> words{std::string_view()};
  std::vector<std::vector<std::uint32_t>> list;  // each entry as word numbers
  size_t slots = 64;
  while (slots < entries.size() * 8) slots *= 2;
  std::vector<std::uint32_t> table(slots, 0);
  const auto hash = [](std::string_view w) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : w) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  };
  const auto lookup = [&](std::string_view w, bool add) -> std::uint32_t {
    for (size_t at = hash(w) & (slots - 1);; at = (at + 1) & (slots - 1)) {
      const std::uint32_t id = table[at];
      if (id == 0) {
        if (!add) return 0;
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
      ids.push_back(lookup(w, true));
      longest = std::max(longest, w.size());
      if (w.empty()) emptyWord = true;
      else firstByte[static_cast<unsigned char>(w[0])] = true;
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
    list.push_back(std::move(ids));
  }

  Ranges r(text);
  const char* const b = text.data();
  std::vector<std::uint32_t>& id = Ranges::Scratch().queued;
  id.assign(r.last + 1, 0);
  std::vector<std::uint32_t> firstCount(words.size() + 1, 0);
  std::vector<bool> isFirst(words.size(), false);
  for (const auto& ids : list) isFirst[ids[0]] = true;
  for (std::uint32_t i = 1; i <= r.last; ++i) {
    const std::uint32_t len = r.Length(i);
    if (len > longest || (len == 0 ? !emptyWord : !firstByte[static_cast<unsigned char>(b[r.begin[i]])])) continue;
    id[i] = lookup(std::string_view(b + r.begin[i], len), false);
    if (isFirst[id[i]]) ++firstCount[id[i] + 1];
  }
  // The word starts of each first word, in text order, one after another.
  for (size_t k = 1; k < firstCount.size(); ++k) firstCount[k] += firstCount[k - 1];
  std::vector<std::uint32_t>& at = Ranges::Scratch().skip;
  at.resize(firstCount.back());
  {
    std::vector<std::uint32_t> fill(firstCount.begin(), firstCount.end() - 1);
    for (std::uint32_t i = 1; i <= r.last; ++i)
      if (id[i] != 0 && isFirst[id[i]]) at[fill[id[i]]++] = i;
  }

  // Whether entry e occurs at word start i: its words are the next alive
  // words from i on, and another word follows them. Gives the last one.
  const auto match = [&](const std::vector<std::uint32_t>& e, std::uint32_t i) {
    std::uint32_t j = i;
    for (size_t k = 0;; ++k) {
      if (j > r.last || id[j] != e[k]) return kNone;
      if (k + 1 == e.size()) break;
      j = r.next[j];
    }
    return r.next[j] <= r.last ? j : kNone;
  };
  for (const std::vector<std::uint32_t>& e : list) {
    const size_t back = e.size() - 1;
    for (std::uint32_t p = firstCount[e[0]]; p < firstCount[e[0] + 1]; ++p) {
      const std::uint32_t i = at[p];
      if (!r.alive[i]) continue;
      std::uint32_t to = match(e, i);
      if (to == kNone) continue;
      std::uint32_t from = i;
      for (;;) {
        const std::uint32_t junction = r.prev[from];
        r.Unlink(from, to);
        if (junction == 0) break;
        // The deletion brought two words together; an occurrence across them
        // starts at most back words before the junction and is the leftmost.
        std::uint32_t c = junction;
        for (size_t k = 0; k < back && c != 0; ++k) c = r.prev[c];
        if (c == 0) c = r.next[0];
        std::uint32_t found = kNone;
        for (std::uint32_t s = c; s <= r.last; s = r.next[s]) {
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

void RemoveEntries(RunState& state, const std::vector<std::string>& entries) {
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
}

}  // namespace orna
