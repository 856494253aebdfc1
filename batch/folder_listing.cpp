#include "batch/folder_listing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "platform/cp1251.h"

namespace orna::batch {
namespace {

// A file name (UTF-8) as the file list sorts it: its characters with the
// capitals made small letters, the way the code page pairs them. A byte that
// is not part of valid UTF-8 sorts by itself, as a code point that no
// character has. The key's code points are appended to keys in UTF-8 form
// (surrogates too), whose byte order is the order of the code points: one
// buffer holds the keys of a whole folder.
void AppendCaseFoldedKey(const std::string& name, std::string& keys) {
  const auto put = [&keys](char32_t cp) {
    if (cp < 0x80) {
      keys.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      keys.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      keys.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      keys.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      keys.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      keys.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      keys.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      keys.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      keys.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      keys.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  };
  for (size_t i = 0; i < name.size();) {
    char32_t cp = 0;
    const size_t len = cp1251::DecodeUtf8(name, i, cp);
    if (len == 0) {
      put(0xDC00 + static_cast<unsigned char>(name[i]));
      ++i;
      continue;
    }
    const char byte = cp1251::FromUnicode(cp);
    if (byte != '?' || cp == U'?') cp = cp1251::ToUnicode(cp1251::LowerByte(static_cast<unsigned char>(byte)));
    put(cp);
    i += len;
  }
}

bool HasTextExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".txt";
}

}  // namespace

std::optional<NameList> ListBatchFolderNames(const std::string& folder,
                                             const std::function<bool(const std::string&)>& alsoTake) {
  namespace stdfs = std::filesystem;
  std::error_code ec;
  if (!stdfs::is_directory(folder, ec)) return std::nullopt;
  // Keys and names each in one buffer, the entries only their places.
  struct Entry {
    size_t keyAt, keyEnd, nameAt, nameEnd;
  };
  std::string keys, names;
  std::vector<Entry> entries;
  for (auto it = stdfs::directory_iterator(folder, ec); !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !(HasTextExtension(name) || (alsoTake && alsoTake(name)))) continue;
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    Entry e{keys.size(), 0, names.size(), 0};
    AppendCaseFoldedKey(name, keys);
    names += name;
    e.keyEnd = keys.size();
    e.nameEnd = names.size();
    entries.push_back(e);
  }
  const auto view = [](const std::string& s, size_t from, size_t to) {
    return std::string_view(s.data() + from, to - from);
  };
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    const std::string_view ka = view(keys, a.keyAt, a.keyEnd), kb = view(keys, b.keyAt, b.keyEnd);
    return ka != kb ? ka < kb : view(names, a.nameAt, a.nameEnd) < view(names, b.nameAt, b.nameEnd);
  });
  NameList sorted;
  for (const Entry& e : entries) sorted.Add(view(names, e.nameAt, e.nameEnd));
  return sorted;
}

std::optional<std::vector<std::string>> ListBatchFolder(const std::string& folder,
                                                        const std::function<bool(const std::string&)>& alsoTake) {
  const std::optional<NameList> listed = ListBatchFolderNames(folder, alsoTake);
  if (!listed) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(listed->size());
  for (size_t i = 0; i < listed->size(); ++i) names.emplace_back((*listed)[i]);
  return names;
}

std::string EmptyFolderMessage(const std::string& folder) {
  return "Вы выбрали папку " + folder +
         ". В этом каталоге нет файлов, которые анализатор может обработать. Пожалуйста, назначьте другую папку.";
}

}  // namespace orna::batch
