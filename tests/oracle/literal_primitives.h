// The six text primitives written exactly as the analyser describes them:
// every loop searches its buffer from the start again after each change.
// They are slow on purpose and live only in the test tree, as the oracle the
// engine's fast primitives are checked against.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run/run_state.h"

namespace orna::literal {

void RemoveOccurrences(std::string& buffer, std::string_view pattern, std::int32_t count, bool replace);
void RemovalS(RunState& state, std::string_view pattern, std::int32_t count, bool replace);
void RemovalSKW(RunState& state, std::string_view pattern, std::int32_t count, bool replace);
void RemovalC(RunState& state, std::string_view pattern);
void Search(RunState& state, std::string_view pattern);
void SearchWord(RunState& state, std::string_view separator);
void SearchLetter(RunState& state, std::string_view pattern, std::int32_t mode);

// The cleaning and the normalisation of an input text, step by step, each
// step searching from the start again after every change.
void CleanText(std::string& text);
void NormaliseText(std::string& text);

}  // namespace orna::literal
