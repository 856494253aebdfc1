// What the document readers' fuzz targets share: a check that survives
// NDEBUG, the properties every text a reader gives must have, and a zip
// written in memory, so that a target can fuzz the XML inside a container
// rather than the container's checksums.
#pragma once

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "documents/document_text.h"
#include "fuzz/fuzz_check.h"

namespace orna::fuzz {

// A small limit, so that inputs of a few KiB reach it.
inline constexpr std::uint64_t kFuzzMaxBytes = 1 << 16;

// What every reader promises: CR LF line breaks only, no NUL, and no more
// than the limit; a document (not plain text) also has no empty line and no
// line break at either end. A refusal always says why.
inline void CheckResult(const documents::DocumentText& r, bool document) {
  using documents::ReadStatus;
  if (r.status == ReadStatus::Refused) ORNA_FUZZ_CHECK(!r.error.empty());
  if (r.status != ReadStatus::Ok) {
    ORNA_FUZZ_CHECK(r.text.empty());
    ORNA_FUZZ_CHECK(!documents::DocumentReadFailure("f", r).empty());
    return;
  }
  const std::string& t = r.text;
  ORNA_FUZZ_CHECK(t.size() <= kFuzzMaxBytes * 2 + 2);
  ORNA_FUZZ_CHECK(t.find('\0') == std::string::npos);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') ORNA_FUZZ_CHECK(i + 1 < t.size() && t[i + 1] == '\n');
    if (t[i] == '\n') ORNA_FUZZ_CHECK(i > 0 && t[i - 1] == '\r');
  }
  ORNA_FUZZ_CHECK(r.lostLetters <= r.replaced && r.lostLetters <= r.letters);
  if (document) {
    ORNA_FUZZ_CHECK(t.size() <= kFuzzMaxBytes);
    ORNA_FUZZ_CHECK(t.find("\r\n\r\n") == std::string::npos);
    ORNA_FUZZ_CHECK(t.rfind("\r\n", 0) != 0);
    ORNA_FUZZ_CHECK(t.size() < 2 || t.compare(t.size() - 2, 2, "\r\n") != 0);
  }
}

// A zip of stored (uncompressed) entries, with true checksums.
inline std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!source) std::abort();
  zip_source_keep(source);
  zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  if (!zip) std::abort();
  for (const auto& [name, data] : entries) {
    zip_source_t* part = zip_source_buffer(zip, data.data(), data.size(), 0);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), part, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) std::abort();
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(zip) != 0) std::abort();
  std::string out;
  if (zip_source_open(source) != 0) std::abort();
  char chunk[4096];
  for (zip_int64_t n; (n = zip_source_read(source, chunk, sizeof chunk)) > 0;)
    out.append(chunk, static_cast<size_t>(n));
  zip_source_close(source);
  zip_source_free(source);
  zip_error_fini(&error);
  return out;
}

inline documents::ReadOptions FuzzOptions() {
  documents::ReadOptions options;
  options.maxBytes = kFuzzMaxBytes;
  return options;
}

}  // namespace orna::fuzz
