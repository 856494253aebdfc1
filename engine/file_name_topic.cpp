/*
 * Cleans a file name by successive RemovalSKW passes over state.KeywordText, which loses its
 * former content and still holds the result after return.
 */
#include "engine/file_name_topic.h"

#include "engine/preprocessing.h"
#include "engine/primitives.h"

namespace orna {

std::string CleanFileNameTopic(RunState& state, std::string_view fileName) {
  state.KeywordText = std::string(fileName);
  for (const char* mark : kPunctuationMarks) RemovalSKW(state, mark, 1, false);
  RemovalSKW(state, "  ", 2, true);
  RemovalSKW(state, ".txt", 4, false);
  RemovalSKW(state, "_", 1, true);
  return state.KeywordText;
}

}  // namespace orna
