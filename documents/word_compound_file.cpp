// The compound file (OLE2) of a Word 97–2003 document through libgsf: the
// streams the text needs, each no larger than the file that holds it. Runs
// in the reader process orna-doc-reader (documents/doc_reader_process.cpp)
// and in the fuzz target of the .doc reader, never in a program that reads
// files on several threads.
#include <algorithm>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include "documents/word_binary.h"

namespace orna::documents {

namespace {

template <class T>
struct Owned {
  T* object = nullptr;
  ~Owned() {
    if (object) g_object_unref(object);
  }
};

// Reads a stream whole; false when it claims more than limit or a read fails.
bool ReadStream(GsfInput* input, std::uint64_t limit, std::string& out) {
  const gsf_off_t size = gsf_input_size(input);
  if (size < 0 || static_cast<std::uint64_t>(size) > limit) return false;
  out.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < out.size()) {
    const size_t chunk = std::min<size_t>(out.size() - done, 1 << 16);
    if (!gsf_input_read(input, chunk, reinterpret_cast<guint8*>(out.data() + done))) return false;
    done += chunk;
  }
  return true;
}

}  // namespace

std::string ExtractWordStreams(std::string_view bytes, std::uint64_t maxBytes, WordStreams& streams) {
  gsf_init();
  Owned<GsfInput> input{
      gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()), static_cast<gsf_off_t>(bytes.size()), FALSE)};
  if (!input.object) return "open";
  GError* error = nullptr;
  Owned<GsfInfile> ole{gsf_infile_msole_new(input.object, &error)};
  if (error) g_error_free(error);
  if (!ole.object) return "open";
  const auto child = [&](const char* name) { return gsf_infile_child_by_name(ole.object, name); };
  // A password-protected .docx, .xlsx or .pptx is a compound file holding
  // the encrypted package.
  if (Owned<GsfInput> encrypted{child("EncryptedPackage")}; encrypted.object) return "locked";
  Owned<GsfInput> word{child("WordDocument")};
  if (!word.object) return "notword";
  // A stream is never larger than the file in a sound compound file; the
  // text limit bounds all three together.
  const std::uint64_t limit = std::min<std::uint64_t>(bytes.size(), maxBytes);
  if (!ReadStream(word.object, limit, streams.wordDocument)) return "damaged";
  for (auto [name, out] : {std::pair{"0Table", &streams.table0}, std::pair{"1Table", &streams.table1}}) {
    Owned<GsfInput> table{child(name)};
    if (table.object && !ReadStream(table.object, limit, *out)) return "damaged";
  }
  return {};
}

}  // namespace orna::documents
