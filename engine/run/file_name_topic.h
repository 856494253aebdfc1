// The topic line the folder batch run makes of a file's name.
#pragma once

#include <string>
#include <string_view>

#include "engine/run/run_state.h"

namespace orna {

// Cleans the file name (Windows-1251, without folder) in KeywordText: the
// punctuation deleted, double spaces merged, ".txt" deleted and every "_"
// made a space. The two replacing calls each add a space at the start. The
// topic line lower-cases the result when it is set.
std::string CleanFileNameTopic(RunState& state, std::string_view fileName);

// The topic line, lower case, that the name of the file at path (UTF-8, with
// or without folders) gives.
std::string FileNameTopicLine(RunState& state, std::string_view path);

}  // namespace orna
