// Step 1.2 of the preprocessing in one pass: initials, proper names and
// abbreviations out of the text.
#pragma once

#include <string>

namespace orna {

// Leaves text exactly as this loop over the capitals А..Я (0xC0..0xDF) does:
//   RemovalS(L + ". ", 3, false); RemovalS(L + ".", 2, false);
//   RemovalC(" " + L); RemovalS("_", 1, false);
void RemoveCapitalisedWords(std::string& text);

}  // namespace orna
