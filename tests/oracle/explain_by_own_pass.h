// The explanation of a text by a pass of its own over it, with the lists a
// run read: the reference that the explanation from the run's trace
// (Explain) must give mark for mark and window for window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/explain/explain.h"
#include "engine/lists/word_list.h"

namespace orna {

Explanation ExplainByOwnPass(std::string_view text, const std::vector<std::string>& reliableGroups,
                             const RunLists& lists, const ExplainSettings& settings = {});

}  // namespace orna
