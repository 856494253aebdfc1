// The command line of orna-cli: its options, its usage text and its exit
// statuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orna::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitUnreadableFile = 3;
inline constexpr int kExitListError = 4;
// The output could not be written (a full disk, /dev/full): nothing after
// the failed write is analysed.
inline constexpr int kExitWriteFailed = 5;
// A file did not fit in memory: it is skipped, the files after it are
// analysed, and the series ends with this status unless a worse one stops it.
inline constexpr int kExitOutOfMemory = 6;

struct Options {
  std::optional<std::string> topic;  // UTF-8, as given
  std::string listsDir;              // empty: the default lookup
  bool noStamp = false;
  bool quiet = false;
  bool json = false;
  bool csv = false;
  bool explain = false;                // with json: which words decided
  std::uint32_t explainWindow = 1000;  // the profile's window, in words
  int jobs = 1;
  std::optional<std::string> batchDir;
  bool documents = false;  // --batch takes documents besides *.txt
  std::string encoding;    // canonical name of --encoding, empty: detected
  std::vector<std::string> files;
  // --check-lists: only check the lists of this folder (empty: the default
  // lookup's) and stop.
  std::optional<std::string> checkLists;
};

// Reads the command line into options. Returns the exit status when the
// program is done already (the usage text was asked for, or the command line
// is wrong, which it reports on standard error), nothing when the runs should
// go ahead.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& options);

}  // namespace orna::cli
