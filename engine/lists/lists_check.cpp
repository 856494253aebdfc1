/*
 * Opens the lists in a fixed order and stops at the first problem, which comes back as its kind
 * with a finished message; a default result means that all passed. Only the kSure list is then
 * parsed pair by pair, for its thresholds.
 */
#include "engine/lists/lists_check.h"

#include "engine/run/run_state.h"
#include "engine/lists/word_list.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"

namespace orna {
namespace {

constexpr const char* kTail = ". Анализ не может быть выполнен надлежащим образом.";

ListsCheck Refused(ListsCheck::Problem problem, const std::string& what) {
  return {problem, "Ошибка анализатора: " + what + kTail};
}

}  // namespace

ListsCheck CheckListsFolder(const std::string& folder, const ListBytes* inMemory) {
  if (!inMemory && !fs::DirectoryExists(folder))
    return Refused(ListsCheck::Problem::MissingFolder, "не найдена папка со списками " + folder);
  static constexpr const char* kNames[] = {lists::kServiceWords, lists::kPunctuation,  lists::kLow, lists::kHigh,
                                           lists::kLowExtended,  lists::kHighExtended, lists::kSure};
  for (const char* name : kNames) {
    // OpenWordList finds a list in memory by what follows the last slash, so this path serves both
    // sources.
    const std::string path = folder + "/" + name;
    ListFile list;
    std::string error;
    switch (OpenWordList(path, list, error, inMemory)) {
      case ListOpening::Missing:
        return Refused(ListsCheck::Problem::MissingList, "не найден файл со списком " + path);
      case ListOpening::Unreadable:
        return Refused(ListsCheck::Problem::UnreadableList,
                       "не удалось прочитать файл со списком " + path + " (" + error + ")");
      case ListOpening::Opened:
        break;
    }
    if (std::string(name) != lists::kSure) continue;
    LettersSure record;
    std::string badToken;
    // A last name with no threshold after it still comes back as a pair, and the next call gives
    // Done.
    for (;;) {
      const ListFile::PairResult pair = list.NextPair(record, badToken);
      if (pair == ListFile::PairResult::Done) break;
      if (pair == ListFile::PairResult::BadThreshold)
        return Refused(ListsCheck::Problem::BadThreshold, "в файле со списком " + path + " порог словарной группы " +
                                                              cp1251::ToUtf8(record.name) +
                                                              " не является числом: " + cp1251::ToUtf8(badToken) +
                                                              " (строка " + std::to_string(list.Line()) + ")");
    }
  }
  return {};
}

}  // namespace orna
