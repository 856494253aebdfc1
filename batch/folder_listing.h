// Which files of a folder the folder batch run analyses, and in which order.
// The folder batch window and orna-cli --batch both list a folder with it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/name_list.h"

namespace orna::batch {

// The names (UTF-8, without the folder) of the folder's texts: the regular
// files, or links to them, whose names end in ".txt" in any case, without
// the hidden (dot) files, sorted by name without regard to case, the way the
// code page pairs capitals and small letters. Nothing when the folder does
// not exist or cannot be listed.
// alsoTake, when given, admits other names besides ("--documents": the
// documents the reader layer opens); the rest of the rules stay.
std::optional<std::vector<std::string>> ListBatchFolder(
    const std::string& folder, const std::function<bool(const std::string&)>& alsoTake = nullptr);
// The same names in one buffer, for a caller that may list a huge folder.
std::optional<NameList> ListBatchFolderNames(const std::string& folder,
                                             const std::function<bool(const std::string&)>& alsoTake = nullptr);

// The folder batch run's message for a folder without texts (UTF-8); folder
// as the user sees it.
std::string EmptyFolderMessage(const std::string& folder);

}  // namespace orna::batch
