/*
 * Turns a file's name into a lower-case topic line, with the run state's KeywordText as the
 * working buffer, so each call overwrites what it held.
 */
#include "engine/run/file_name_topic.h"

#include "engine/run/preprocessing.h"
#include "engine/passes/primitives.h"
#include "platform/cp1251.h"

namespace orna {

std::string CleanFileNameTopic(RunState& state, std::string_view fileName) {
  state.KeywordText = std::string(fileName);
  for (const char* mark : kPunctuationMarks) RemovalSKW(state, mark, 1, false);
  RemovalSKW(state, "  ", 2, true);
  RemovalSKW(state, ".txt", 4, false);
  RemovalSKW(state, "_", 1, true);
  return state.KeywordText;
}

std::string FileNameTopicLine(RunState& state, std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Only the returned copy is lower-cased; KeywordText keeps the cleaned name in its original
  // case.
  return cp1251::Lower(CleanFileNameTopic(state, cp1251::FromUtf8(name)));
}

}  // namespace orna
