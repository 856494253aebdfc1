// Runs the files of one command line, on one thread or on several, and
// writes their output in the order of the files.
#pragma once

#include <string>
#include <vector>

#include "batch/name_list.h"
#include "cli/options.h"
#include "engine/run/analysis.h"

namespace orna::cli {

// Analyses files in order and returns the exit status. What a file's run
// gives is written as soon as it and the files before it are done and then
// forgotten: the memory of a series does not grow with its files. The series stops after
// the first file that cannot be read or whose word list cannot be read, as one
// thread would stop there; the files after it are not written.
int RunFiles(const Options& options, const batch::NameList& files, const AnalysisOptions& analysisOptions);

}  // namespace orna::cli
