/*
 * Opens a zip archive from bytes in memory through libzip, records its entry names once, and
 * unpacks entries by name against one budget shared by all reads. The constructor either ends with
 * an open, consistency-checked archive or refuses, so Has and Read use the handle without testing
 * it. Read compares the claimed size with the budget first and then charges the bytes that really
 * come out, so a false size does not get past the cap.
 */
#include "documents/zip_archive.h"

#include <zip.h>

#include <algorithm>

#include "documents/read_support.h"

namespace orna::documents {

namespace {

// More entries than any document has; a central directory that claims more
// is a bomb's, and listing it would be the work the cap is there to prevent.
constexpr zip_int64_t kMaxEntries = 100000;

}  // namespace

// Closes with zip_discard, which writes nothing back. Since zip_ is built before the constructor's
// body runs, this also cleans up when a refusal leaves that body.
struct ZipArchive::Handle {
  zip_t* zip = nullptr;
  ~Handle() {
    if (zip) zip_discard(zip);
  }
};

ZipArchive::ZipArchive(std::string_view bytes, std::uint64_t budget)
    : zip_(std::make_unique<Handle>()), budget_(budget) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer; it is not copied either, so the bytes behind the
  // view must outlive this object.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    Refuse("архив документа не открывается");
  }
  zip_->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!zip_->zip) {
    // A successful open takes the source over; after a failed one it is still ours to free.
    zip_source_free(source);
    zip_error_fini(&error);
    Refuse("архив документа повреждён или обрезан");
  }
  zip_error_fini(&error);
  const zip_int64_t count = zip_get_num_entries(zip_->zip, 0);
  if (count < 0 || count > kMaxEntries) Refuse("в архиве документа слишком много частей");
  names_.reserve(static_cast<size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip_->zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    // An entry without a name still gets a slot, so positions in names_ match entry indexes.
    names_.emplace_back(name ? name : "");
  }
}

ZipArchive::~ZipArchive() = default;

bool ZipArchive::Has(const std::string& name) const {
  return zip_name_locate(zip_->zip, name.c_str(), ZIP_FL_ENC_RAW) >= 0;
}

std::string ZipArchive::Read(const std::string& name) {
  const zip_int64_t index = zip_name_locate(zip_->zip, name.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) Refuse("в архиве документа нет части " + name);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip_->zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) Refuse("архив документа повреждён");
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    Refuse("документ зашифрован (защищён паролем): снимите пароль и сохраните документ заново");
  if ((st.valid & ZIP_STAT_SIZE) && st.size > budget_) RefuseTooLarge();
  zip_file_t* file = zip_fopen_index(zip_->zip, static_cast<zip_uint64_t>(index), 0);
  if (!file) {
    const int code = zip_error_code_zip(zip_get_error(zip_->zip));
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
      Refuse("документ зашифрован (защищён паролем): снимите пароль и сохраните документ заново");
    Refuse("архив документа повреждён");
  }
  std::string out;
  if (st.valid & ZIP_STAT_SIZE) out.reserve(static_cast<size_t>(std::min<zip_uint64_t>(st.size, budget_)));
  char chunk[1 << 16];
  for (;;) {
    const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      zip_fclose(file);
      Refuse("архив документа повреждён или обрезан");
    }
    // With 100000 left, a chunk of 65536 leaves 34464 and a next one of 40000 is refused. Reading
    // an entry twice is charged twice.
    if (static_cast<std::uint64_t>(n) > budget_) {
      zip_fclose(file);
      RefuseTooLarge();
    }
    budget_ -= static_cast<std::uint64_t>(n);
    out.append(chunk, static_cast<size_t>(n));
  }
  if (zip_fclose(file) != 0) Refuse("архив документа повреждён (контрольная сумма не сходится)");
  return out;
}

}  // namespace orna::documents
