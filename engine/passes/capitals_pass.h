// Step 1.2 of the preprocessing in one pass: initials, proper names and
// abbreviations out of the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/passes/kept_bytes.h"

namespace orna {

// Leaves text exactly as this loop over the capitals А..Я (0xC0..0xDF) does:
//   RemovalS(L + ". ", 3, false); RemovalS(L + ".", 2, false);
//   RemovalC(" " + L); RemovalS("_", 1, false);
void RemoveCapitalisedWords(std::string& text);
// The same, with carried (one value per byte of text) keeping step with the
// bytes: what stays of it belongs to the bytes that stay.
void RemoveCapitalisedWords(std::string& text, std::vector<std::uint32_t>& carried);
// The same; kept learns which bytes stayed. False when it could not tell.
bool RemoveCapitalisedWords(std::string& text, KeptBytes& kept);

}  // namespace orna
