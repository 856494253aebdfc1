/*
 * Compares each list's stat data with the entry kept from the last call, rereads only those that
 * differ, and hands out a shared snapshot that is replaced, never edited, when something changed.
 */
#include "engine/lists/lists_cache.h"

#include <sys/stat.h>

#include "platform/file_system.h"

namespace orna {

std::shared_ptr<const ListBytes> ListsCache::Refresh(const std::string& folder) {
  bool changed = !current_;
  for (const char* name : lists::kAll) {
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      // Only a list that was cached counts as a change here, so one that stays absent causes no
      // new snapshot.
      changed |= lists_.erase(name) > 0;
      continue;
    }
    const auto found = lists_.find(name);
    const bool same = found != lists_.end() && found->second.device == st.st_dev && found->second.inode == st.st_ino &&
                      found->second.size == st.st_size && found->second.modified.tv_sec == st.st_mtim.tv_sec &&
                      found->second.modified.tv_nsec == st.st_mtim.tv_nsec;
    if (same) continue;
    // A list past the limit is left to the run, which says so.
    fs::ReadResult read = fs::ReadWholeFile(path, kMaxListBytes);
    if (read.status != fs::ReadStatus::Ok) {
      // With both caches emptied, the next call reads every list afresh and builds a new snapshot.
      lists_.clear();
      current_.reset();
      return nullptr;
    }
    lists_[name] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, std::move(read.bytes)};
    changed = true;
  }
  if (changed) {
    auto bytes = std::make_shared<ListBytes>();
    for (const auto& [name, list] : lists_) (*bytes)[name] = list.bytes;
    current_ = std::move(bytes);
  }
  return current_;
}

}  // namespace orna
