// The single-byte code pages the readers decode, as tables made from the C
// library's iconv (tools/code_pages/generate.py), so that no build needs
// iconv at run time and every build decodes alike.
#pragma once

#include <array>
#include <string_view>

namespace orna::code_pages {

// The code point of every byte in the page, U+FFFD where the page maps
// nothing; nullptr for a name that is no single-byte page of ours. Names are
// the readers' canonical ones: windows-1251, koi8-r, cp866, maccyrillic,
// iso-8859-5, koi8-u, windows-1252, iso-8859-1, windows-1250.
const std::array<char32_t, 256>* Table(std::string_view name);

}  // namespace orna::code_pages
