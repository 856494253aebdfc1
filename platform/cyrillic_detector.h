// Which Cyrillic code page a plain text that is not UTF-8 is written in.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orna::cyrillic {

// The code pages the detector chooses among, by the names the readers use.
inline constexpr std::array<std::string_view, 5> kDetectedPages = {"windows-1251", "koi8-r", "cp866", "maccyrillic",
                                                                   "iso-8859-5"};

// The code page of bytes that are not UTF-8: "koi8-r", "cp866",
// "maccyrillic", "iso-8859-5", or "windows-1251" whenever unsure. Only the
// first 64 KiB are looked at, so a large file costs what a small one does.
std::string DetectCodePage(std::string_view bytes);

// How much better (in log-likelihood per byte that the two read differently)
// a page reads the bytes than Windows-1251 does; what DetectCodePage judges
// by, for tests and for telling two close pages apart.
double GainOverWindows1251(std::string_view bytes, std::string_view page);

}  // namespace orna::cyrillic
