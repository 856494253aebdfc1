// Where a run finds its seven word lists when no folder is given.
#pragma once

#include <string>

namespace orna {

// "lists" of the working folder when it exists, as the analyser has always
// looked for them; otherwise the lists installed with the program
// (<prefix>/share/orna/lists beside <prefix>/bin, or the folder the build was
// configured to install them in). An installed program started in any other
// folder still finds its lists this way.
std::string DefaultListsFolder();

}  // namespace orna
