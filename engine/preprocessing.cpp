#include "engine/preprocessing.h"

#include "engine/primitives.h"
#include "engine/word_list.h"
#include "platform/file_system.h"

namespace orna {

void RemovePunctuationAndLineBreaks(RunState& state) {
  for (const char* mark : kPunctuationMarks) RemovalS(state, mark, 1, false);
  RemovalS(state, "\r", 1, false);
  RemovalS(state, "\n", 1, true);
  RemovalS(state, "  ", 2, true);
}

void RemoveInitialsAndProperNames(RunState& state) {
  for (int code = 0xC0; code <= 0xDF; ++code) {
    const char letter = static_cast<char>(code);
    RemovalS(state, std::string{letter, '.', ' '}, 3, false);
    RemovalS(state, std::string{letter, '.'}, 2, false);
    RemovalC(state, std::string{' ', letter});
    RemovalS(state, "_", 1, false);
  }
}

ListUse RemoveServiceWords(RunState& state, const std::string& path, std::string& error) {
  if (!fs::FileExists(path)) return ListUse::Missing;
  ListFile list;
  if (!list.Open(path, error)) return ListUse::Unreadable;
  while (list.NextEntry(state.ListLine))
    RemovalS(state, " " + state.ListLine, static_cast<std::int32_t>(state.ListLine.size()), false);
  return ListUse::Done;
}

}  // namespace orna
