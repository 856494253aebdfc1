// What each kind of marked word is called where the explanation of a run is
// shown (the desktop's «Разбор текста», the page's marked text): the list
// that counted it and its step, Russian UTF-8.
#pragma once

#include <string>

#include "engine/explain/explain.h"

namespace orna::report {

inline std::string MarkKindWords(MarkKind kind) {
  switch (kind) {
    case MarkKind::Weak:
      return "слабо полисемантизованная группа, шаг 3.1";
    case MarkKind::Strong:
      return "сильно полисемантизованная группа, шаг 3.2";
    case MarkKind::Service:
      return "служебное слово, удалено на этапе 1";
    case MarkKind::Reliable:
      return "надёжная группа, шаг 4.13";
  }
  return {};
}

}  // namespace orna::report
