// A few helpers for writing one JSON object per line.
#pragma once

#include <string>
#include <string_view>

namespace orna::json {

// A JSON string literal of UTF-8 text, quotes included.
std::string Quote(std::string_view utf8);

}  // namespace orna::json
