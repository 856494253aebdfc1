// Where the zip and markup readers come from: this program itself when it
// links them, else the module orna-markup-readers.so, loaded once, on the
// first document that needs it.
#include <dlfcn.h>

#include <new>
#include <string>

#include "documents/markup_readers.h"
#include "documents/read_support.h"
#include "documents/reader_process.h"

// Defined when the readers are linked in (the tests, the fuzz targets).
extern "C" int orna_read_zip_or_markup(const OrnaMarkupInput* input, OrnaMarkupOutput* output) __attribute__((weak));
extern "C" void orna_free_markup_output(OrnaMarkupOutput* output) __attribute__((weak));

namespace orna::documents {

namespace {

using Entry = int (*)(const OrnaMarkupInput*, OrnaMarkupOutput*);
using Free = void (*)(OrnaMarkupOutput*);

constexpr const char* kModuleName = "orna-markup-readers.so";

struct Loaded {
  Entry entry = nullptr;
  Free free = nullptr;
  std::string error;  // why the module could not be loaded
};

const Loaded& Module() {
  static const Loaded loaded = [] {
    Loaded l;
    if (&orna_read_zip_or_markup != nullptr) {
      l.entry = &orna_read_zip_or_markup;
      l.free = &orna_free_markup_output;
      return l;
    }
    // Found as the reader programs are, never from a path the environment gives.
    const std::string path = FindReaderModule(kModuleName);
    if (path.empty()) {
      l.error = std::string("не найден модуль чтения ") + kModuleName + ", который ставится вместе с анализатором";
      return l;
    }
    // Kept loaded to the end of the program; its symbols stay its own.
    void* const handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      l.error = std::string("модуль чтения ") + path + " не загружается" +
                (why ? std::string(" (") + why + ")" : std::string());
      return l;
    }
    l.entry = reinterpret_cast<Entry>(::dlsym(handle, "orna_read_zip_or_markup"));
    l.free = reinterpret_cast<Free>(::dlsym(handle, "orna_free_markup_output"));
    if (l.entry == nullptr || l.free == nullptr) {
      l.entry = nullptr;
      l.error = std::string("в модуле чтения ") + path + " нет его функций";
    }
    return l;
  }();
  return loaded;
}

}  // namespace

bool ReadZipOrMarkup(std::string_view bytes, const ReadOptions& options, DocumentText& result) {
  const Loaded& module = Module();
  if (module.entry == nullptr)
    Refuse("документы Word, OpenDocument, EPUB, FB2 и веб-страницы не читаются: " + module.error);
  const OrnaMarkupInput input{bytes.data(), bytes.size(), options.encoding.c_str(), options.maxBytes, &options.budgets};
  OrnaMarkupOutput output{};
  const int read = module.entry(&input, &output);
  if (read == -1) throw std::bad_alloc();
  if (read == -2) Refuse("документ не читается: его разбор завершился ошибкой");
  if (read == 0) return false;
  // Copied out, then freed by the module that allocated it, also when a copy fails.
  struct Freed {
    Free free;
    OrnaMarkupOutput& output;
    ~Freed() { free(&output); }
  } freed{module.free, output};
  DocumentText got;
  got.status = static_cast<ReadStatus>(output.status);
  got.format = output.format ? output.format : "";
  got.text.assign(output.text ? output.text : "", output.textSize);
  got.encoding = output.encoding ? output.encoding : "";
  got.error = output.error ? output.error : "";
  got.replaced = output.replaced;
  got.lostLetters = output.lostLetters;
  got.letters = output.letters;
  result = std::move(got);
  return true;
}

}  // namespace orna::documents
