// Whole analysis runs with the fast engine and with the literal one, behind
// an interface of plain standard types, so that one program can call both.
#pragma once

#include <string>
#include <vector>

namespace orna_oracle {

struct RunInput {
  std::string text;   // Windows-1251, as the text box holds it
  std::string topic;  // the topic line
  std::string listsDir;
  bool quiet = true;
};

// What a series of runs on one run state left: every protocol line with its
// stamp, every dialog, and every member of the run state after each run.
struct RunRecord {
  std::vector<std::string> events;
};

RunRecord RunFast(const std::vector<RunInput>& runs);
RunRecord RunLiteral(const std::vector<RunInput>& runs);

}  // namespace orna_oracle
