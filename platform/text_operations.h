// The four byte-string operations the primitives are defined with, with their
// edge rules. Positions are 1-based; 0 means "not found".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orna::textop {

// Leftmost byte-exact occurrence of p in s; 0 when there is none, when p is
// empty and when s is empty.
inline std::int64_t Find(std::string_view p, std::string_view s) {
  if (p.empty() || s.empty()) return 0;
  const size_t at = s.find(p);
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

// Nothing happens when i < 1, i > length or n <= 0; n is cut to what remains.
inline void Delete(std::string& s, std::int64_t i, std::int64_t n) {
  const auto len = static_cast<std::int64_t>(s.size());
  if (i < 1 || i > len || n <= 0) return;
  if (n > len - i + 1) n = len - i + 1;
  s.erase(static_cast<size_t>(i - 1), static_cast<size_t>(n));
}

// t then starts at position i; i < 1 inserts at the start, i > length appends.
inline void Insert(std::string& s, std::string_view t, std::int64_t i) {
  const auto len = static_cast<std::int64_t>(s.size());
  if (i < 1) i = 1;
  if (i > len) i = len + 1;
  s.insert(static_cast<size_t>(i - 1), t);
}

// i < 1 is taken as 1 with n unchanged; empty when i > length or n < 0;
// n is cut to the bytes available.
inline std::string Copy(std::string_view s, std::int64_t i, std::int64_t n) {
  const auto len = static_cast<std::int64_t>(s.size());
  if (i < 1) i = 1;
  if (i > len || n < 0) return {};
  if (n > len - i + 1) n = len - i + 1;
  return std::string(s.substr(static_cast<size_t>(i - 1), static_cast<size_t>(n)));
}

}  // namespace orna::textop
