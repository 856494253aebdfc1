// What a run keeps of its own preprocessing and first group counts for the
// explanation of its text (Explain), so that the explanation need not do
// them a second time: which bytes each deletion of stage 1 kept, which words
// the service-word removal took, and where the words that steps 3.1 and 3.2
// counted lie in the preprocessed text. Keeping it changes nothing in the
// run: the same passes run, and only tell what they did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/kept_bytes.h"
#include "engine/list_passes.h"

namespace orna {

struct RunTrace {
  // Stage 1 ran and every pass of it told what it did: then the four sets
  // lead from WorkText back to the text as the run got it. The normalisation
  // keeps bytes of that text; step 1.1 of the normalised one (its result has
  // the two spaces in front); step 1.2 of step 1.1's result; the service-word
  // removal of step 1.2's result.
  bool preprocessed = false;
  KeptBytes normalised, withoutMarks, withoutCapitals, withoutServiceWords;
  // The service-word list as the run read it (empty when it was missing),
  // and the words it took, in the text after step 1.2.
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
  // itself (the reliable groups, or a group count the run did not locate).
  std::string workText;
  bool hasWorkText = false;
};

}  // namespace orna
