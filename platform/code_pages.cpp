/*
 * Widens the table of bytes 0x80..0xFF that each page stores to all 256 bytes, once, on the first
 * lookup, and finds a page by exact, case-sensitive name.
 */
#include "platform/code_pages.h"

namespace orna::code_pages {

namespace {

struct NamedPage {
  std::string_view name;
  std::array<char32_t, 128> high;  // bytes 0x80..0xFF
};

const NamedPage kPages[] = {
#include "platform/code_pages.inc"
};

struct Tables {
  std::array<std::array<char32_t, 256>, std::size(kPages)> full;
  Tables() {
    for (size_t p = 0; p < std::size(kPages); ++p) {
      for (int b = 0; b < 0x80; ++b) full[p][b] = static_cast<char32_t>(b);
      for (int b = 0x80; b < 0x100; ++b) full[p][b] = kPages[p].high[b - 0x80];
    }
  }
};

}  // namespace

// The result points into a static table, so callers may keep it and must not free it.
const std::array<char32_t, 256>* Table(std::string_view name) {
  static const Tables tables;
  for (size_t p = 0; p < std::size(kPages); ++p)
    if (kPages[p].name == name) return &tables.full[p];
  return nullptr;
}

}  // namespace orna::code_pages
