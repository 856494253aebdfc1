/*
 * Counts how often a string occurs in a text, or what share of the text's words begins with a
 * given letter, and builds the result label. Both functions check their inputs first, and a
 * lacking one ends the call with a dialog, a protocol line and nullopt. After that they fill
 * ScanText, zero a counter, run an engine pass and read the counter back from the same RunState.
 * One RunState therefore serves one call at a time, and its earlier ScanText and counters are
 * overwritten.
 */
#include "search/search.h"

#include "engine/run/dialog_texts.h"
#include "engine/lists/lists_folder.h"
#include "engine/passes/normalisation.h"
#include "engine/run/preprocessing.h"
#include "engine/lists/word_list.h"
#include "engine/passes/primitives.h"
#include "platform/cp1251.h"
#include "platform/large_buffer.h"

namespace orna {

using cp1251::W;

namespace {

using texts::kCaptionError;
using texts::kCaptionWarning;

// The dialog is modal, so the protocol gets its line only after the user has closed it.
void Warn(Protocol& protocol, const ShowMessageFunction& dialog, const char* text, const char* line) {
  dialog(W(kCaptionWarning), W(text));
  protocol.AddProtocolLine(W(line));
}

// True means the warning has been given and the caller must stop.
bool WarnEmptyText(Protocol& protocol, const ShowMessageFunction& dialog, const std::string& text) {
  if (!text.empty()) return false;
  Warn(protocol, dialog, "Предупреждение поиска: вы не ввели текст для поиска.", "  Не задан текст для поиска");
  return true;
}

}  // namespace

std::optional<std::string> CountString(RunState& state, Protocol& protocol, const ShowMessageFunction& dialog,
                                       const std::string& pattern, const std::string& text) {
  if (pattern.empty()) {
    Warn(protocol, dialog, "Предупреждение поиска: вы не ввели поисковый образец.", "  Не задан образец для поиска");
    return std::nullopt;
  }
  if (WarnEmptyText(protocol, dialog, text)) return std::nullopt;

  // CleanText changes its argument in place, so it gets the state's copy and the caller's text
  // stays whole.
  state.ScanText = text;
  CleanText(state.ScanText);
  state.HitCount = 0;
  Search(state, pattern);

  const std::string count = std::to_string(state.HitCount);
  // The pattern is Windows-1251 already; only the literals pass through W.
  protocol.AddProtocolLine(W("  Инструмент поиска обрабатывал образец \"") + pattern + W("\". Обнаружено ") + count +
                           W(" совпадений"));
  return W("В исследуемом тексте найдено ") + count + W(" совпадений");
}

std::optional<GroupShareResult> GroupShare(RunState& state, Protocol& protocol, const ShowMessageFunction& dialog,
                                           GroupVariant variant, const std::string& letter, const std::string& text,
                                           const std::string& serviceWordsFile) {
  // The path is kept in UTF-8 for opening the file and converted only where a message quotes it.
  const std::string serviceWordsPath =
      serviceWordsFile.empty() ? DefaultListsFolder() + "/" + lists::kServiceWords : serviceWordsFile;
  switch (variant) {
    case GroupVariant::Typed:
      if (letter.empty()) {
        Warn(protocol, dialog, "Предупреждение поиска: вы не ввели поисковый образец.",
             "  Не задан образец для поиска");
        return std::nullopt;
      }
      break;
    case GroupVariant::Listed:
      if (letter.empty()) {
        Warn(protocol, dialog, "Предупреждение поиска: вы не выбрали поисковый образец.",
             "  Не выбран образец для поиска");
        return std::nullopt;
      }
      break;
    case GroupVariant::None:
      Warn(protocol, dialog,
           "Предупреждение поиска: вы не выбрали ни один вариант поиска. Отметьте интересующий вас вариант и "
           "назначьте словарную группу, прежде чем запускать поиск.",
           "  Не выбран вариант поиска словарной группы");
      return std::nullopt;
  }
  // The letter is checked before the text, so with both lacking the user sees only the warning
  // about the letter. Returns up to here leave the scratch alone; those below release it through
  // the destructor.
  if (WarnEmptyText(protocol, dialog, text)) return std::nullopt;
  // The scratch the passes keep between them goes when the share is known.
  struct ReleaseScratchAtEnd {
    ~ReleaseScratchAtEnd() { ReleaseLargeScratch(); }
  } releaseScratch;

  // Stage 1 of a run, silently, on WorkText; SourceText stays as it is.
  std::string normalised = text;
  NormaliseText(normalised);
  state.HitCount = 0;
  state.ToolGroupCount = 0;
  const Stage1Result stage = Stage1(state, normalised, [&serviceWordsPath](ListFile& list, std::string& error) {
    return OpenWordList(serviceWordsPath, list, error);
  });
  // Swapping with an empty string gives the memory back now, where clear() could keep it until the
  // function ends.
  std::string().swap(normalised);
  const std::string& error = stage.error;
  switch (stage.serviceWords) {
    case ListUse::Done:
      break;
    // A missing list is reported but does not end the search: the share is still computed, from a
    // text cleaned without that list.
    case ListUse::Missing:
      dialog(W(kCaptionError), W("Ошибка поиска: не найден файл со списком служебных слов. Очистка не может быть "
                                 "выполнена надлежащим образом."));
      protocol.AddProtocolLine(
          W("  Поиск не выполнен: не найден список служебных слов для очистки. При анализе "
            "возможны погрешности"));
      break;
    case ListUse::Unreadable:
      // A list that is there but cannot be read stops the search, as it
      // stops an analysis run.
      dialog(W(kCaptionError), W("Ошибка поиска: не удалось прочитать файл со списком служебных слов ") +
                                   cp1251::FromUtf8(serviceWordsPath) + " (" + W(error) + W("). Поиск не выполнен."));
      protocol.AddProtocolLine(W("  Поиск не выполнен: не удалось прочитать список служебных слов ") +
                               cp1251::FromUtf8(serviceWordsPath));
      return std::nullopt;
  }

  // The group is counted in WorkText as Stage1 left it, while the words are counted further down
  // in the cleaned source text. The two counts of the share thus come from different texts. The
  // space before the letter ties a match to the start of a word.
  state.ScanText = state.WorkText;
  SearchLetter(state, " " + letter, GroupCounter::Tool);

  state.ScanText = text;
  CleanText(state.ScanText);
  state.WordCount = 0;
  // One is taken off after each separator's pass, three in all, so the total is not simply what
  // the SearchWord calls leave in WordCount.
  for (const char* separator : {"\r\n", "\n", " "}) {
    SearchWord(state, separator);
    --state.WordCount;
  }
  // This also protects the division: from here on the divisor of Fixed4Share is at least 2, never
  // zero or negative.
  if (state.WordCount < 2) {
    dialog(W(kCaptionError),
           W("Ошибка анализатора: количество слов в тексте слишком мало. Возможно, введенный текст "
             "характеризуется некорректным оформлением. Убедитесь, что слова в тексте отделены друг от "
             "друга корректно."));
    return std::nullopt;
  }

  GroupShareResult result;
  result.groupCount = state.ToolGroupCount;
  result.wordCount = state.WordCount;
  result.share = Fixed4Share(state.ToolGroupCount, state.WordCount);
  result.label = W("В исследуемом тексте найдено ") + std::to_string(result.groupCount) + " (" +
                 Fixed4ToText(result.share, protocol.Settings().decimalSeparator) +
                 W("%) слов, принадлежащих к заданной группе");
  return result;
}

}  // namespace orna
