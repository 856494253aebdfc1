#include "engine/run/preprocessing.h"

#include "engine/passes/capitals_pass.h"
#include "engine/passes/list_passes.h"
#include "engine/passes/primitives.h"
#include "engine/lists/word_list.h"
#include "platform/large_buffer.h"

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
  const bool told = trace ? RemoveCapitalisedWords(state.WorkText, trace->withoutCapitals)
                          : (RemoveCapitalisedWords(state.WorkText), true);
  // The pass's arrays of a long text are free now; the service words' come next.
  if (state.WorkText.size() >= kLargeBufferBytes) ReturnFreeHeap();
  return told;
}

Stage1Result Stage1(RunState& state, std::string_view source, const ListOpener& openServiceWords, RunTrace* trace,
                    const std::function<void(Stage1Step, bool done)>& step) {
  const auto tell = [&](Stage1Step s, bool done) {
    if (step) step(s, done);
  };
  Stage1Result result;
  tell(Stage1Step::Punctuation, false);
  bool told = RemovePunctuationAndLineBreaks(state, source, trace);
  tell(Stage1Step::Punctuation, true);

  tell(Stage1Step::Capitals, false);
  told = RemoveInitialsAndProperNames(state, trace) && told;
  tell(Stage1Step::Capitals, true);

  tell(Stage1Step::ServiceWords, false);
  ListFile list;
  switch (openServiceWords(list, result.error)) {
    case ListOpening::Missing:
      result.serviceWords = ListUse::Missing;
      break;
    case ListOpening::Unreadable:
      result.serviceWords = ListUse::Unreadable;
      break;
    case ListOpening::Opened:
      break;
  }
  if (result.serviceWords != ListUse::Done) {
    if (trace) {
      trace->withoutServiceWords.Reset(state.WorkText.size());
      trace->preprocessed = told;
    }
    return result;
  }
  // RemovalS with " " + entry and the entry's length, for every entry in
  // order, done as one pass over the words where the list allows it.
  const auto entries = list.Entries();
  if (!entries->empty()) state.ListLine = entries->back();  // the entry last read, as reading the list leaves it
  if (!trace) {
    RemoveEntries(state, *entries);
    return result;
  }
  told = RemoveEntriesTold(state.WorkText, *entries, trace->serviceWordsRemoved, trace->withoutServiceWords) && told;
  trace->serviceListRead = true;
  trace->serviceEntries = *entries;
  trace->preprocessed = told;
  return result;
}

}  // namespace orna
