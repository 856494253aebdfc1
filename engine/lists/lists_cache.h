// The seven word lists of a folder kept in memory between runs, for a host
// that runs many texts (a batch, one thread of --jobs): each list is read
// again only when its file changed (device, inode, size, modification time),
// instead of being opened and read at every step of every run.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <string>

#include <sys/types.h>

#include "engine/lists/word_list.h"

namespace orna {

class ListsCache {
 public:
  // Brings the lists of folder up to date and returns their bytes, for
  // AnalysisOptions::listBytes. A list that is not a regular file is absent,
  // as a run's own lookup has it. When a list cannot be read, nothing: the
  // run then goes to the folder itself and reports the failure as it always
  // has.
  std::shared_ptr<const ListBytes> Refresh(const std::string& folder);

 private:
  struct CachedList {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    std::string bytes;
  };
  std::map<std::string, CachedList> lists_;
  std::shared_ptr<const ListBytes> current_;
};

}  // namespace orna
