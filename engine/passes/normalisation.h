// Cleaning of an input text before it is analysed or searched.
#pragma once

#include <string>

#include "engine/passes/kept_bytes.h"

namespace orna {

// The first three steps: delete every "¬" (0xAC) and every tab, and join
// words hyphenated at a line end by deleting hyphen, CR and the byte after it.
void CleanText(std::string& text);

// The whole normalisation of a run: CleanText, then ё to е, Ё to Е and the
// single-byte "…" to ".". kept, when given, learns which bytes stayed.
void NormaliseText(std::string& text, KeptBytes* kept = nullptr);

}  // namespace orna
