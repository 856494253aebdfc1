#include "batch/folder_listing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/cp1251.h"

namespace orna::batch {
namespace {

// A file name (UTF-8) as the file list sorts it: its characters with the
// capitals made small letters, the way the code page pairs them. A byte that
// is not part of valid UTF-8 sorts by itself, as a code point that no
// character has.
std::u32string CaseFoldedKey(const std::string& name) {
  std::u32string key;
  for (size_t i = 0; i < name.size();) {
    char32_t cp = 0;
    const size_t len = cp1251::DecodeUtf8(name, i, cp);
    if (len == 0) {
      key.push_back(0xDC00 + static_cast<unsigned char>(name[i]));
      ++i;
      continue;
    }
    const char byte = cp1251::FromUnicode(cp);
    if (byte != '?' || cp == U'?') cp = cp1251::ToUnicode(cp1251::LowerByte(static_cast<unsigned char>(byte)));
    key.push_back(cp);
    i += len;
  }
  return key;
}

bool HasTextExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".txt";
}

}  // namespace

std::optional<std::vector<std::string>> ListBatchFolder(const std::string& folder,
                                                       const std::function<bool(const std::string&)>& alsoTake) {
  namespace stdfs = std::filesystem;
  std::error_code ec;
  if (!stdfs::is_directory(folder, ec)) return std::nullopt;
  struct Named {
    std::u32string key;
    std::string name;
  };
  std::vector<Named> named;
  for (auto it = stdfs::directory_iterator(folder, ec); !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !(HasTextExtension(name) || (alsoTake && alsoTake(name)))) continue;
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    named.push_back({CaseFoldedKey(name), name});
  }
  std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
    return a.key != b.key ? a.key < b.key : a.name < b.name;
  });
  std::vector<std::string> names;
  names.reserve(named.size());
  for (Named& n : named) names.push_back(std::move(n.name));
  return names;
}

std::string EmptyFolderMessage(const std::string& folder) {
  return "Вы выбрали папку " + folder +
         ". В этом каталоге нет файлов, которые анализатор может обработать. Пожалуйста, назначьте другую папку.";
}

}  // namespace orna::batch
