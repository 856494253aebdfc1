// The words of a passage that the group counts of a run would take: the
// marks an editor shows in a paragraph, which is far shorter than a text a
// run accepts. The passage goes through the run's own preprocessing (the
// normalisation, step 1.1, step 1.2 and the service words of step 1.3) with
// a trace, and the explanation leads the weak and strong hits of steps 3.1
// and 3.2 back to the passage, exactly as it explains a whole run.
#pragma once

#include <string>
#include <string_view>

#include "engine/run/analysis.h"
#include "engine/explain/explain.h"

namespace orna::service {

// The explanation of passage (Windows-1251, CR LF line breaks) as if it
// stood in a text as a paragraph of its own, after the end of a sentence and
// followed by a line break: a paragraph that opens with a capitalised word
// keeps it as a sentence start, as step 1.2 keeps it in the middle of a
// whole text, instead of taking it for a proper name as it takes the first
// word of a text; a service word that ends the paragraph goes, as it goes
// before the next paragraph of a text. Marks of every kind but reliable, by start, in
// bytes of passage; no profile. options give the lists (listsDir, listBytes)
// as a run's options do.
Explanation MarkPassage(std::string_view passage, const AnalysisOptions& options, const std::string& startDir);

}  // namespace orna::service
