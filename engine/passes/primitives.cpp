#include "engine/passes/primitives.h"

#include <array>
#include <cstring>
#include <vector>

#include "engine/passes/pattern_find.h"
#include "platform/text_operations.h"
#include "platform/cp1251.h"

// Every primitive is defined as a loop that searches its buffer from the start
// again after each change. The versions here do the same work in one left to
// right scan. The text is kept as three parts: the finished prefix `out`, a
// short stack of bytes put back in front of the rest (the part of an
// occurrence that a deletion left, an inserted space), and the untouched rest
// of the input. The finished prefix never holds a whole occurrence, so the
// leftmost occurrence of the current text is the first one whose last byte is
// reached by the scan; after a deletion only the last m - 1 bytes of the
// prefix can start a new one, and the matcher's state is rebuilt from them.

namespace orna {

namespace {

// Knuth-Morris-Pratt matcher over one pattern.
class Matcher {
 public:
  explicit Matcher(std::string_view p) : p_(p), fail_(p.size(), 0) {
    for (size_t i = 1, k = 0; i < p.size(); ++i) {
      while (k > 0 && p[i] != p[k]) k = fail_[k - 1];
      if (p[i] == p[k]) ++k;
      fail_[i] = k;
    }
  }
  // The state after one more byte; size() means a whole occurrence ends here.
  size_t Step(size_t s, char c) const {
    if (s == p_.size()) s = fail_[s - 1];
    while (s > 0 && p_[s] != c) s = fail_[s - 1];
    if (p_[s] == c) ++s;
    return s;
  }
  // The state after the bytes of tail, starting from nothing.
  size_t StateAfter(std::string_view tail) const {
    size_t s = 0;
    for (const char c : tail) {
      s = Step(s, c);
      if (s == p_.size()) s = fail_[s - 1];
    }
    return s;
  }
  size_t size() const { return p_.size(); }

 private:
  std::string_view p_;
  std::vector<size_t> fail_;
};

}  // namespace

std::int64_t RemoveAll(std::string& buf, std::string_view pattern, std::int64_t count, bool replace) {
  const size_t m = pattern.size();
  std::int64_t hits = 0;
  // An empty pattern or an empty buffer is never found: only the last
  // iteration's space goes in.
  if (m == 0 || buf.empty() || count < 1) {
    // count < 1 would delete nothing and never end; the callers never pass it.
    if (replace) buf.insert(buf.begin(), ' ');
    return 0;
  }
  const Matcher matcher(pattern);
  const size_t n = buf.size();
  char* const b = buf.data();
  size_t w = 0;  // out is b[0, w)
  size_t r = 0;  // the untouched input is b[r, n)
  // Bytes put back in front of the input, the next one last. The text never
  // grows (every hit deletes at least one byte and inserts at most one), so
  // w + pending.size() <= r and writing at w never overtakes the input.
  std::string pending;
  size_t s = 0;  // matcher state over out

  // Deletes count bytes at the occurrence that ends out (already taken off
  // out), puts back what the occurrence leaves and the replacing space.
  const auto apply = [&] {
    ++hits;
    const auto count64 = static_cast<std::uint64_t>(count);
    if (count64 < m) {
      for (size_t i = m; i-- > static_cast<size_t>(count64);) pending.push_back(pattern[i]);
    } else {
      std::uint64_t extra = count64 - m;
      while (extra > 0 && !pending.empty()) pending.pop_back(), --extra;
      const std::uint64_t left = n - r;
      r += static_cast<size_t>(extra < left ? extra : left);
    }
    if (replace) pending.push_back(' ');
    const size_t keep = w < m - 1 ? w : m - 1;
    s = matcher.StateAfter(std::string_view(b + w - keep, keep));
  };

  for (;;) {
    if (pending.empty() && s == 0) {
      // No occurrence can start inside out: jump to the next one in the input.
      const size_t j = FindPattern(b + r, n - r, pattern);
      if (j == kNotFound) {
        if (w != r) std::memmove(b + w, b + r, n - r);
        w += n - r;
        r = n;
        break;
      }
      if (w != r && j > 0) std::memmove(b + w, b + r, j);
      w += j;
      r += j + m;
      apply();
      continue;
    }
    char c;
    if (!pending.empty()) {
      c = pending.back();
      pending.pop_back();
    } else if (r < n) {
      c = b[r++];
    } else {
      break;
    }
    b[w++] = c;
    s = matcher.Step(s, c);
    if (s == m) {
      w -= m;
      apply();
    }
  }
  buf.resize(w);
  // The last iteration finds nothing and inserts its space at the start.
  if (replace) buf.insert(buf.begin(), ' ');
  return hits;
}

void RemoveOccurrences(std::string& buffer, std::string_view pattern, std::int32_t count, bool replace) {
  RemoveAll(buffer, pattern, count, replace);
}

void RemovalS(RunState& state, std::string_view pattern, std::int32_t count, bool replace) {
  RemoveAll(state.WorkText, pattern, count, replace);
}

void RemovalSKW(RunState& state, std::string_view pattern, std::int32_t count, bool replace) {
  RemoveAll(state.KeywordText, pattern, count, replace);
}

namespace {

bool IsSentenceEnd(char c) { return c == '.' || c == '?' || c == '!'; }

// The loop exactly as described, for patterns outside the one shape the
// callers use (one space and a letter).
void RemovalCAsDescribed(std::string& w, std::string_view pattern) {
  using textop::Copy;
  using textop::Delete;
  using textop::Find;
  for (;;) {
    const std::int64_t a = Find(pattern, w);
    if (a == 0) break;
    const char before = a > 1 ? w[static_cast<size_t>(a - 2)] : '\0';
    if (IsSentenceEnd(before)) {
      w.insert(static_cast<size_t>(a), 1, '_');  // at position a + 1
      continue;
    }
    const std::string window = Copy(w, a + 1, kRemovalCWindow);
    const size_t space = window.find(' ');
    Delete(w, a, static_cast<std::int64_t>(space != std::string::npos ? space : window.size()) + 1);
  }
}

}  // namespace

void RemovalC(RunState& state, std::string_view pattern) {
  std::string& text = state.WorkText;
  if (pattern.size() != 2 || pattern[0] != ' ' || pattern[1] == ' ' || pattern[1] == '_') {
    RemovalCAsDescribed(text, pattern);
    return;
  }
  const char letter = pattern[1];
  const std::string_view in = text;
  const size_t n = in.size();
  std::string out;
  out.reserve(n + n / 64 + 16);
  size_t r = 0;
  for (;;) {
    // The leftmost hit: a space ending out followed by the letter, or the
    // next one of the input.
    if (!(r < n && in[r] == letter && !out.empty() && out.back() == ' ')) {
      const size_t j = FindPattern(in.data() + r, n - r, pattern);
      if (j == kNotFound) {
        out.append(in.substr(r));
        break;
      }
      out.append(in.substr(r, j + 1));  // up to and with the hit's space
      r += j + 1;
    }
    // out ends with the hit's space and in[r] is its letter.
    const char before = out.size() >= 2 ? out[out.size() - 2] : '\0';
    if (IsSentenceEnd(before)) {
      out.push_back('_');
      out.push_back(letter);
      ++r;
      continue;
    }
    // The window starts at the letter; the deletion takes the hit's space and
    // the window up to its first space, or the whole window when it has none.
    const size_t window = n - r < kRemovalCWindow ? n - r : kRemovalCWindow;
    const void* space = std::memchr(in.data() + r, ' ', window);
    out.pop_back();
    r += space ? static_cast<size_t>(static_cast<const char*>(space) - (in.data() + r)) : window;
  }
  text = std::move(out);
}

void Search(RunState& state, std::string_view pattern) {
  if (pattern.empty()) return;
  state.HitCount +=
      static_cast<std::int32_t>(RemoveAll(state.ScanText, pattern, static_cast<std::int64_t>(pattern.size()), false));
}

bool StartsNoWord(unsigned char e) {
  return (e >= '0' && e <= '9') || e == 0x2D || e == 0x96 || e == 0x97 || e == 0xAD;
}

void SearchWord(RunState& state, std::string_view separator) {
  std::string& s = state.ScanText;
  const size_t m = separator.size();
  std::int64_t words = 0;
  if (m == 1) {
    // Deleting one byte never forms another: each separator is judged by the
    // byte that follows it in the input, and all of them go.
    const char sep = separator[0];
    // starts[e]: a separator followed by e counts.
    std::array<bool, 256> starts{};
    for (int e = 0; e < 256; ++e)
      starts[static_cast<size_t>(e)] =
          e != static_cast<unsigned char>(sep) && !StartsNoWord(static_cast<unsigned char>(e));
    const size_t n = s.size();
    size_t w = 0;
    char* const b = s.data();
    for (size_t i = 0; i < n; ++i) {
      const char c = b[i];
      const bool isSep = c == sep;
      const unsigned char e = i + 1 < n ? static_cast<unsigned char>(b[i + 1]) : 0;
      words += isSep & starts[e];
      b[w] = c;
      w += !isSep;
    }
    s.resize(w);
  } else if (m >= 2) {
    // The examined byte of a hit is the separator's own second byte.
    const std::int64_t hits = RemoveAll(s, separator, static_cast<std::int64_t>(m), false);
    if (!StartsNoWord(static_cast<unsigned char>(separator[1]))) words += hits;
  }
  // The last iteration finds nothing and judges the first byte left.
  const unsigned char e = s.empty() ? 0 : static_cast<unsigned char>(s[0]);
  const bool equalsSeparator = m == 1 && static_cast<unsigned char>(separator[0]) == e;
  if (!equalsSeparator && !StartsNoWord(e)) ++words;
  state.WordCount += static_cast<std::int32_t>(words);
}

std::int32_t& CounterOf(RunState& state, GroupCounter counter) {
  switch (counter) {
    case GroupCounter::Low:
      return state.LowGroupCount;
    case GroupCounter::High:
      return state.HighGroupCount;
    case GroupCounter::Tool:
      break;
  }
  return state.ToolGroupCount;
}

void SearchLetter(RunState& state, std::string_view pattern, GroupCounter counter) {
  std::int32_t& group = CounterOf(state, counter);
  state.HitCount = 0;
  const std::string upper = cp1251::Upper(pattern);
  for (const std::string_view p : {pattern, std::string_view(upper)}) {
    const auto hits = static_cast<std::int32_t>(RemoveAll(state.ScanText, p, 2, false));
    state.HitCount += hits;
    group += hits;
  }
}

}  // namespace orna
