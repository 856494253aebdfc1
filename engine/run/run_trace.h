// What a run keeps for the explanation of its text (Explain), so that the
// explanation needs nothing but the run and the text it got: the lists as
// the run read them, which bytes each deletion of stage 1 kept, which words
// the service-word removal took, and where the words that steps 3.1 and 3.2
// counted lie in the preprocessed text. Keeping it changes nothing in the
// run: the same passes run, and only tell what they did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/passes/kept_bytes.h"
#include "engine/passes/list_passes.h"
#include "engine/lists/word_list.h"

namespace orna {

struct RunTrace {
  // The seven lists, read once as the run began (or the run's own
  // AnalysisOptions::listBytes): every step of the run read them from here.
  RunLists lists;

  // The normalisation ran (before the input checks) and kept these bytes of
  // the text as the run got it.
  KeptBytes normalised;
  // Stage 1 ran and every pass of it told what it did: then the sets lead
  // from WorkText back to the text as the run got it. Step 1.1 keeps bytes
  // of the normalised text (its result has the two spaces in front); step
  // 1.2 of step 1.1's result; the service-word removal of step 1.2's result.
  // False when the run stopped at its input checks.
  bool preprocessed = false;
  KeptBytes withoutMarks, withoutCapitals, withoutServiceWords;
  // The service-word list as the run read it (empty when it was missing),
  // and the words it took, in the text after step 1.2: a hit's first byte
  // after the space is space + 1, its last end - 1 (see RemoveEntriesTold).
  bool serviceListRead = false;
  std::vector<std::string> serviceEntries;
  std::vector<RemovedWord> serviceWordsRemoved;

  // A group count of steps 3.1 and 3.2 with where each hit lies in WorkText.
  struct GroupPass {
    std::vector<std::string> patterns;  // " " + each entry, as counted
    LocatedGroups located;
  };
  GroupPass weak, strong;

  // WorkText after stage 1, kept when the explanation must count in it
  // itself (the reliable groups, or a group list the run did not count).
  std::string workText;
  bool hasWorkText = false;
};

}  // namespace orna
