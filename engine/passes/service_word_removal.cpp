// The service-word removal of step 1.3: the RemovalS calls of the entries of
// a list one after another.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/passes/list_passes.h"
#include "engine/passes/ordered_removal.h"
#include "engine/passes/primitives.h"
#include "engine/passes/word_ranges.h"

namespace orna {

namespace {

// A service-word entry that removes whole words: it ends with a space, so the
// pattern is a space and words each followed by a space, and the deletion
// takes the first space and the words and leaves the last space.
bool RemovesWholeWords(const std::string& entry) { return !entry.empty() && entry.back() == ' '; }

// The words of the service-word entries, numbered from 1, in a small open
// hash table. It is sized by the words it can hold, not by the entries: one
// entry may hold any number of words, and a full table would never end a
// lookup of a word it lacks. At most half its slots are ever taken.
class ServiceWordTable {
 public:
  explicit ServiceWordTable(size_t capacity) {
    while (slots_ < capacity * 2) slots_ *= 2;
    table_.assign(slots_, 0);
    words_.reserve(capacity + 1);
    words_.emplace_back();
  }
  // The number of w, which gets the next one if it has none yet.
  std::uint32_t Add(std::string_view w) {
    size_t at = Slot(w, w.data() + w.size());
    for (;; at = (at + 1) & (slots_ - 1)) {
      const std::uint32_t id = table_[at];
      if (id == 0) break;
      if (words_[id] == w) return id;
    }
    assert(words_.size() * 2 <= slots_);  // a free slot stays for every lookup
    words_.push_back(w);
    return table_[at] = static_cast<std::uint32_t>(words_.size() - 1);
  }
  // The number of w, or 0 when no entry holds it; the bytes up to bound may
  // be read.
  std::uint32_t Find(std::string_view w, const char* bound) const {
    for (size_t at = Slot(w, bound);; at = (at + 1) & (slots_ - 1)) {
      const std::uint32_t id = table_[at];
      if (id == 0 || words_[id] == w) return id;
    }
  }
  // The numbers given so far, 0 included.
  size_t Count() const { return words_.size(); }

 private:
  // Service words are short: the first eight bytes and the last eight (the
  // same ones for a word of eight or fewer) with the length, in one multiply,
  // instead of a multiply per byte. bound is where the readable bytes end,
  // so that a word near the end of the text is read byte by byte.
  static std::uint64_t EightBytes(const char* p, size_t n, const char* bound) {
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
  }
  size_t Slot(std::string_view w, const char* bound) const {
    std::uint64_t h = EightBytes(w.data(), w.size(), bound);
    if (w.size() > 8) {
      std::uint64_t tail;
      std::memcpy(&tail, w.data() + w.size() - 8, 8);
      h ^= (tail << 23 | tail >> 41) * 0x9E3779B97F4A7C15ull;
    }
    h = (h ^ w.size()) * 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(h ^ (h >> 31)) & (slots_ - 1);
  }

  size_t slots_ = 64;
  std::vector<std::uint32_t> table_;
  std::vector<std::string_view> words_;  // words_[0] stands for no word
};

// The whole-word removal of the entries of list (each as word numbers of
// words) in text; Id holds a word number.
template <class Id>
void RemoveListedWords(std::string& text, const ServiceWordTable& words,
                       const std::vector<std::vector<std::uint32_t>>& list, const std::array<bool, 256>& firstByte,
                       bool emptyWord, size_t longest, std::vector<RemovedWord>* removed) {
  Ranges r(text);
  // Service words are about a third of the words of a Russian text.
  if (removed) removed->reserve(removed->size() + r.last / 2);
  const char* const b = text.data();
  const LargeArray<Id> id = NewZeroedLargeArray<Id>(r.last + 1);
  std::vector<std::uint32_t> firstCount(words.Count() + 1, 0);
  std::vector<bool> isFirst(words.Count(), false);
  for (const auto& ids : list) isFirst[ids[0]] = true;
  for (std::uint32_t i = 1; i <= r.last; ++i) {
    const std::uint32_t len = r.Length(i);
    if (len > longest || (len == 0 ? !emptyWord : !firstByte[static_cast<unsigned char>(b[r.begin[i]])])) continue;
    id[i] = static_cast<Id>(words.Find(std::string_view(b + r.begin[i], len), b + text.size()));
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
  r.Write(text, static_cast<const std::uint32_t*>(nullptr), true);
}

// Entries that remove whole words, on the words of WorkText: no word's bytes
// ever change, words only go, so every entry looks only at the words equal to
// its first word. Words are compared by number: every word that occurs in an
// entry gets one, every word of the text the number of its equal or 0.
// Compiled twice, so that the run that tells nothing carries no test of it.
// The entries of a list of whole-word entries as the removal takes them: the
// table of their words, each entry as word numbers. The table's words are
// views of the entries kept here, so a list is made in place and never
// moved.
struct ListedWords {
  explicit ListedWords(const std::vector<const std::string*>& of) : words(WordsIn(of)) {
    entries.reserve(of.size());
    for (const std::string* e : of) entries.push_back(*e);
    for (const std::string& e : entries) {
      std::vector<std::uint32_t> ids;
      std::string_view rest(e);
      rest.remove_suffix(1);
      for (;;) {
        const size_t space = rest.find(' ');
        const std::string_view w = rest.substr(0, space);
        ids.push_back(words.Add(w));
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
  }
  ListedWords(const ListedWords&) = delete;
  ListedWords& operator=(const ListedWords&) = delete;

  bool Of(const std::vector<const std::string*>& of) const {
    if (of.size() != entries.size()) return false;
    for (size_t k = 0; k < of.size(); ++k)
      if (*of[k] != entries[k]) return false;
    return true;
  }

  static size_t WordsIn(const std::vector<const std::string*>& of) {
    size_t count = 0;
    for (const std::string* e : of) count += static_cast<size_t>(std::count(e->begin(), e->end() - 1, ' ')) + 1;
    return count;
  }

  std::vector<std::string> entries;
  ServiceWordTable words;
  std::vector<std::vector<std::uint32_t>> list;  // each entry as word numbers
  std::array<bool, 256> firstByte{};
  bool emptyWord = false;
  size_t longest = 0;
};

// The list of the last removal on this thread: a host that runs text after
// text removes the same service words from each.
const ListedWords& ListedWordsOf(const std::vector<const std::string*>& entries) {
  thread_local std::unique_ptr<ListedWords> last;
  if (!last || !last->Of(entries)) {
    last.reset();
    last = std::make_unique<ListedWords>(entries);
  }
  return *last;
}

template <bool Tell>
void RemoveWholeWords(std::string& text, const std::vector<const std::string*>& entries,
                      std::vector<RemovedWord>* toldTo) {
  std::vector<RemovedWord>* const removed = Tell ? toldTo : nullptr;
  if (text.size() >= kNone / 2) {
    for (const std::string* e : entries) RemoveAll(text, " " + *e, static_cast<std::int64_t>(e->size()), false);
    return;
  }
  const ListedWords& listed = ListedWordsOf(entries);
  const ServiceWordTable& words = listed.words;
  const auto& list = listed.list;
  const auto& firstByte = listed.firstByte;
  const bool emptyWord = listed.emptyWord;
  const size_t longest = listed.longest;

  // The number of each word start's word in the table: 16 bits where the
  // table allows it, which halves the largest array of a long text.
  if (words.Count() <= 0xFFFF)
    RemoveListedWords<std::uint16_t>(text, words, list, firstByte, emptyWord, longest, removed);
  else
    RemoveListedWords<std::uint32_t>(text, words, list, firstByte, emptyWord, longest, removed);
}

}  // namespace

ServiceWordPatterns::ServiceWordPatterns(const std::vector<std::string>& entries) {
  texts.reserve(entries.size());
  for (const std::string& e : entries) {
    // An empty entry deletes nothing (a count of 0), as an empty pattern.
    texts.push_back(e.empty() ? std::string() : " " + e);
    counts.push_back(static_cast<std::uint32_t>(e.size()));
  }
  for (const std::string& t : texts) patterns.push_back(t);
}

bool RemoveEntries(RunState& state, const std::vector<std::string>& entries, std::vector<RemovedWord>* removed) {
  if (removed) {
    // Told word by word only when every entry removes whole words; the
    // entries of a run of them are numbered from 0, as in the list.
    removed->clear();
    if (RemoveEntriesLocated(state.WorkText, entries, *removed)) return true;
    removed->clear();
  }
  bool whole = true;
  for (const std::string& e : entries) whole = whole && RemovesWholeWords(e);
  if (whole) {
    std::vector<const std::string*> all;
    for (const std::string& e : entries) all.push_back(&e);
    RemoveWholeWords<false>(state.WorkText, all, nullptr);
    return false;
  }
  // Entries of other shapes change the bytes of words: all of them in one
  // ordered pass, whatever the list holds.
  const ServiceWordPatterns list(entries);
  RemoveEachInOrder(state.WorkText, list.patterns, list.counts);
  return false;
}

bool RemoveEntriesLocated(std::string& text, const std::vector<std::string>& entries,
                          std::vector<RemovedWord>& removed) {
  for (const std::string& e : entries)
    if (!RemovesWholeWords(e)) return false;
  std::vector<const std::string*> all;
  for (const std::string& e : entries) all.push_back(&e);
  RemoveWholeWords<true>(text, all, &removed);
  return true;
}

}  // namespace orna
