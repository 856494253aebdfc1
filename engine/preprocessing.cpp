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

bool RemovePunctuationAndLineBreaks(RunState& state, std::string_view source, RunTrace* trace) {
  std::vector<std::string> bytes(std::begin(kPunctuationMarks), std::end(kPunctuationMarks));
  bytes.push_back("\r");
  return RemoveMarksAndLineBreaks(state, source, bytes, trace ? &trace->withoutMarks : nullptr);
}

bool RemoveInitialsAndProperNames(RunState& state, RunTrace* trace) {
  // For each capital L from А to Я: RemovalS(L + ". ", 3), RemovalS(L + ".", 2),
  // RemovalC(" " + L), RemovalS("_", 1), done in one pass.
  if (trace) return RemoveCapitalisedWords(state.WorkText, trace->withoutCapitals);
  RemoveCapitalisedWords(state.WorkText);
  return true;
}

ListUse RemoveServiceWords(RunState& state, const std::string& path, std::string& error,
                           const ListBytes* inMemory, RunTrace* trace, bool* traced) {
  if (traced) *traced = true;
  ListFile list;
  switch (OpenWordList(path, list, error, inMemory)) {
    case ListOpening::Missing:
      if (trace) trace->withoutServiceWords.Reset(state.WorkText.size());
      return ListUse::Missing;
    case ListOpening::Unreadable:
      if (trace) trace->withoutServiceWords.Reset(state.WorkText.size());
      return ListUse::Unreadable;
    case ListOpening::Opened: break;
  }
  // RemovalS with " " + entry and the entry's length, for every entry in
  // order, done as one pass over the words.
  std::vector<std::string> entries;
  while (list.NextEntry(state.ListLine)) entries.push_back(state.ListLine);
  if (!trace) {
    RemoveEntries(state, entries);
    return ListUse::Done;
  }
  const size_t before = state.WorkText.size();
  const bool told = RemoveEntries(state, entries, &trace->serviceWordsRemoved);
  if (traced) *traced = told;
  KeptBytes& kept = trace->withoutServiceWords;
  kept.Reset(before);
  for (const RemovedWord& r : trace->serviceWordsRemoved) kept.DropRange(r.space, r.end);
  trace->serviceListRead = true;
  trace->serviceEntries = std::move(entries);
  return ListUse::Done;
}

}  // namespace orna
