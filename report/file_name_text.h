// A file's name as the file system has it (any bytes) in the text of the
// JSON and CSV reports: UTF-8 as it is, and every byte that is no part of
// valid UTF-8 as the lone surrogate U+DC80…U+DCFF that Python's
// surrogateescape (os.fsdecode) makes of it, so that two names never print
// alike and a script gets back the name it would list itself.
#pragma once

#include <string>
#include <string_view>

namespace orna::report {

// The name's text, with each undecodable byte as its surrogate written in
// the three bytes of generalised UTF-8 (ED B2 80 … ED B3 BF), which the JSON
// writer turns into \udcXX.
std::string FileNameText(std::string_view name);

// Whether text holds such a surrogate.
bool HasEscapedBytes(std::string_view text);

// The name for a cell of the CSV table: the surrogates written out as the
// text "\udcXX", and control characters (a line break in a name) as "\u00XX",
// so that a row stays one line of printable text.
std::string FileNameCell(std::string_view name);

}  // namespace orna::report
