#include "engine/preprocessing.h"

#include "engine/capitals_pass.h"
#include "engine/list_passes.h"
#include "engine/primitives.h"
#include "engine/word_list.h"
#include "platform/file_system.h"

namespace orna {

void RemovePunctuationAndLineBreaks(RunState& state) {
  // The 17 marks and CR, then LF to a space and runs of spaces to one.
  std::vector<std::string> bytes(std::begin(kPunctuationMarks), std::end(kPunctuationMarks));
  bytes.push_back("\r");
  RemoveMarksAndLineBreaks(state, bytes);
}

void RemovePunctuationAndLineBreaks(RunState& state, std::string_view source) {
  std::vector<std::string> bytes(std::begin(kPunctuationMarks), std::end(kPunctuationMarks));
  bytes.push_back("\r");
  RemoveMarksAndLineBreaks(state, source, bytes);
}

void RemoveInitialsAndProperNames(RunState& state) {
  // For each capital L from А to Я: RemovalS(L + ". ", 3), RemovalS(L + ".", 2),
  // RemovalC(" " + L), RemovalS("_", 1), done in one pass.
  RemoveCapitalisedWords(state.WorkText);
}

ListUse RemoveServiceWords(RunState& state, const std::string& path, std::string& error,
                           const ListBytes* inMemory) {
  ListFile list;
  switch (OpenWordList(path, list, error, inMemory)) {
    case ListOpening::Missing: return ListUse::Missing;
    case ListOpening::Unreadable: return ListUse::Unreadable;
    case ListOpening::Opened: break;
  }
  // RemovalS with " " + entry and the entry's length, for every entry in
  // order, done as one pass over the words.
  std::vector<std::string> entries;
  while (list.NextEntry(state.ListLine)) entries.push_back(state.ListLine);
  RemoveEntries(state, entries);
  return ListUse::Done;
}

}  // namespace orna
