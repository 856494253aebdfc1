// The texts the benchmarks run on: the corpus texts joined one after another
// up to the size wanted, or, without a corpus, generated Russian-like text.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp1251.h"

namespace orna::bench {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// ORNA_CORPUS, else ../shared/corpus beside the source tree.
inline std::filesystem::path CorpusDir() {
  if (const char* dir = std::getenv("ORNA_CORPUS")) return dir;
  return std::filesystem::path(ORNA_SOURCE_DIR) / ".." / "shared" / "corpus";
}

// ORNA_BENCH_LISTS, else the shipped lists, else the test fixtures.
inline std::string ListsDir() {
  if (const char* dir = std::getenv("ORNA_BENCH_LISTS")) return dir;
  const std::filesystem::path shipped = std::filesystem::path(ORNA_SOURCE_DIR) / "lists";
  if (std::filesystem::exists(shipped / "srv.qlv")) return shipped.string();
  return (std::filesystem::path(ORNA_SOURCE_DIR) / "tests" / "fixtures" / "lists").string();
}

inline std::vector<std::string> CorpusTexts() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(CorpusDir(), ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".txt") files.push_back(it->path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> texts;
  for (const auto& f : files) texts.push_back(ReadFile(f));
  return texts;
}

// Words of a Russian-looking text when there is no corpus.
inline std::string GeneratedText(size_t size) {
  static const char* const kWords[] = {
      "система",   "управления", "в",     "и",      "на",   "процесс",     "информация", "который", "сказал",
      "ходил",     "дело",       "видно", "мир",    "свой", "жизнь",       "говорить",   "знать",   "был",
      "дом",       "рука",       "глаз",  "Москва", "Иван", "организация", "регион",     "техника", "функция",
      "состояние", "предмет",    "не",    "что",    "как",  "по",          "А."};
  std::mt19937 rng(7);
  std::string out;
  while (out.size() < size) {
    const int words = 5 + static_cast<int>(rng() % 15);
    for (int i = 0; i < words; ++i) {
      out += cp1251::W(kWords[rng() % (sizeof kWords / sizeof kWords[0])]);
      out += i + 1 < words ? (rng() % 9 == 0 ? ", " : " ") : ".\r\n";
    }
  }
  out.resize(size);
  return out;
}

// The text of exactly size bytes.
inline const std::string& BenchText(size_t size) {
  static std::map<size_t, std::string> cache;
  auto it = cache.find(size);
  if (it != cache.end()) return it->second;
  static const std::vector<std::string> corpus = CorpusTexts();
  std::string text;
  if (corpus.empty()) {
    text = GeneratedText(size);
  } else {
    for (size_t i = 0; text.size() < size; ++i) text += corpus[i % corpus.size()] + "\r\n";
    text.resize(size);
  }
  return cache.emplace(size, std::move(text)).first->second;
}

}  // namespace orna::bench
