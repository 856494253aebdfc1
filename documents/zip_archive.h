// A zip container held in memory (Word, OpenDocument, EPUB, zipped FB2),
// read with what it may expand to capped: an entry is read only as far as the
// budget of the whole document allows, whatever size it claims.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orna::documents {

class ZipArchive {
 public:
  // Refuses (ReadFailure) a file that is not a readable zip: truncated or
  // otherwise damaged.
  ZipArchive(std::string_view bytes, std::uint64_t budget);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool Has(const std::string& name) const;
  const std::vector<std::string>& Names() const { return names_; }

  // The entry's bytes. Refuses an encrypted entry, a damaged one, and one
  // that would take the expanded bytes of the document past the budget.
  std::string Read(const std::string& name);

 private:
  struct Handle;
  std::unique_ptr<Handle> zip_;
  std::vector<std::string> names_;
  std::uint64_t budget_;
};

}  // namespace orna::documents
