// Texts that the run and the windows around it both show. They are UTF-8
// here; the run turns them into Windows-1251 with cp1251::W, the windows into
// QString.
#pragma once

#include <string_view>

namespace orna::texts {

inline constexpr std::string_view kCaptionWarning = "Предупреждение";
inline constexpr std::string_view kCaptionError = "Ошибка";
inline constexpr std::string_view kCaptionResult = "Результат";

// The first label of the unclassified-result dialog; the headless hosts show
// this one label in its place.
inline constexpr std::string_view kUnclassifiedFirstLabel =
    "Результат анализа: однозначно отнести текст к свободным или формальным книжным стилям не удалось. Возможные "
    "причины: ";

}  // namespace orna::texts
