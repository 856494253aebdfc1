// Where a run finds its seven word lists when no folder is given.
#pragma once

#include <string>

namespace orna {

// "lists" of the start folder when it exists, as the analyser has always
// looked for them; otherwise the lists installed with the program
// (<prefix>/share/orna/lists beside <prefix>/bin, or the folder the build was
// configured to install them in). An installed program started in any other
// folder still finds its lists this way. "lists" comes back as it is, to be
// resolved against the start folder (ResolvedAgainst); an empty start folder
// is the working folder.
std::string DefaultListsFolder(const std::string& startDir = {});

// A path of the run resolved against the start folder instead of the working
// folder, so that a run needs no change of the process's working directory.
// Absolute paths, and every path when the start folder is empty or no longer
// a folder (where changing to it used to fail and leave the working folder
// as it was), come back unchanged.
std::string ResolvedAgainst(const std::string& startDir, const std::string& path);

}  // namespace orna
