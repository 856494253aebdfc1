// LanguageTool's HTTP API as editors speak it (POST /v2/check, GET
// /v2/languages): the form body, the annotated "data" field, and the answer
// with the marks of the analyser as style matches. Offsets and lengths are
// in UTF-16 code units of the text as it was sent, as LanguageTool counts
// them; no HTTP here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/analysis.h"

namespace orna::server {

// The fields of an application/x-www-form-urlencoded body or query string.
// A body that cannot have been percent-encoded (it holds bytes beyond
// ASCII, spaces or a '%' without two hex digits) is taken as LibreOffice
// sends it, unencoded: the fields are split only where '&' is followed by
// the name of a field LanguageTool knows and '=', and the values are taken
// as they stand.
using FormFields = std::map<std::string, std::string>;
FormFields ParseFormFields(std::string_view body);

// What a target style asks to change: for a text meant to be formal, the
// words of the strongly polysemantic groups, which bring a text closer to the
// free styles; for a free one, the words of the weakly polysemantic groups.
enum class TargetStyle { Formal, Free };
std::optional<TargetStyle> TargetStyleNamed(std::string_view name);  // "formal", "free"

// A text to check as the request gave it: the text itself (UTF-8), or the
// text parts of "data" with markup, and for every UTF-16 unit of the plain
// text, where it lies in what was sent.
struct CheckText {
  std::string plain;                  // UTF-8: the text parts, and interpretAs of markup
  std::vector<std::uint32_t> sentAt;  // per UTF-16 unit of plain, and one past its end
};

// The text of "text" (valid UTF-8 required) or of "data" (LanguageTool's
// {"annotation":[{"text": ...}, {"markup": ..., "interpretAs": ...}]}).
// False with the reason, Russian UTF-8, when it is neither.
bool CheckTextOfText(std::string_view text, CheckText& out, std::string& error);
bool CheckTextOfData(std::string_view data, CheckText& out, std::string& error);

// Whether a language code names Russian ("ru", "ru-RU", "auto", any case).
bool IsRussianLanguage(std::string_view code);

// The answer of /v2/check: the marks of the text's words that a run's group
// counts take (MarkPassage), of the kind the target style asks to change.
// lists: the run's options for the lists.
std::string CheckResponse(const CheckText& text, TargetStyle target, const AnalysisOptions& lists,
                          const std::string& startDir);

// The answer of /v2/languages.
std::string LanguagesResponse();

}  // namespace orna::server
