// Checking a lists folder before any run: every list read and every
// threshold parsed as a run would, so that a broken folder is refused at the
// start of a long batch instead of when some text first reaches that list.
#pragma once

#include <string>

#include "engine/lists/word_list.h"

namespace orna {

struct ListsCheck {
  enum class Problem { None, MissingFolder, MissingList, UnreadableList, BadThreshold };
  Problem problem = Problem::None;
  std::string message;  // Russian, UTF-8, naming the file (and the line of a bad threshold)
  bool ok() const { return problem == Problem::None; }
};

// folder as a run takes it (UTF-8); the messages name it as given. With
// inMemory the lists are those bytes by file name instead (a host that has no
// folder of them, such as the page), and folder only names them.
ListsCheck CheckListsFolder(const std::string& folder, const ListBytes* inMemory = nullptr);

}  // namespace orna
