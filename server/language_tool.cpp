#include "server/language_tool.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "platform/cp1251.h"
#include "platform/version.h"
#include "service/passage_marks.h"

namespace orna::server {
namespace {

using nlohmann::ordered_json;

// The fields LanguageTool's /v2/check documents; in an unencoded body only
// these begin a new field.
constexpr std::array<std::string_view, 22> kKnownFields = {
    "text", "data", "language", "motherTongue", "preferredVariants", "enabledRules", "disabledRules",
    "enabledCategories", "disabledCategories", "enabledOnly", "level", "username", "apiKey", "tokenV2", "mode",
    "allowIncompleteResults", "useragent", "noopLanguages", "abtest", "dicts", "ruleValues",
    // ours: the target style of the marks
    "target"};

bool IsKnownField(std::string_view name) {
  return std::find(kKnownFields.begin(), kKnownFields.end(), name) != kKnownFields.end();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether an encoder could have written body: only the bytes a form encoder
// leaves as they are, and every '%' with two hex digits.
bool LooksPercentEncoded(std::string_view body) {
  for (size_t i = 0; i < body.size(); ++i) {
    const auto c = static_cast<unsigned char>(body[i]);
    if (c == '%') {
      if (i + 2 >= body.size() || HexValue(body[i + 1]) < 0 || HexValue(body[i + 2]) < 0) return false;
      i += 2;
      continue;
    }
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~!$'()*+,;=:@/?&").find(static_cast<char>(c)) != std::string_view::npos;
    if (!plain) return false;
  }
  return true;
}

std::string PercentDecoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A field "name=value" as it stands; a piece without '=' is a name with an
// empty value.
void AddField(FormFields& fields, std::string name, std::string value) {
  fields.emplace(std::move(name), std::move(value));  // the first of a name counts
}

// The UTF-16 units of a code point.
std::uint32_t Utf16Units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

// The run's text of the plain text, Windows-1251 with CR LF line breaks, and
// for every byte of it the UTF-16 unit of the plain text it came from (and
// one past the end).
struct RunText {
  std::string text;
  std::vector<std::uint32_t> unitAt;
};

RunText ToRunText(std::string_view plain) {
  RunText run;
  run.text.reserve(plain.size());
  run.unitAt.reserve(plain.size() + 1);
  std::uint32_t unit = 0;
  char32_t previous = 0;
  for (size_t i = 0; i < plain.size();) {
    char32_t cp;
    size_t n = cp1251::DecodeUtf8(plain, i, cp);
    if (n == 0) {  // never: the text was checked; one byte, one '?'
      n = 1;
      cp = 0xFFFD;
    }
    i += n;
    // A lone line feed is a line break of the run's text, as a UTF-8 file's.
    if (cp == U'\n' && previous != U'\r') {
      run.text += '\r';
      run.unitAt.push_back(unit);
    }
    run.text += cp < 0x80 ? static_cast<char>(cp) : cp1251::FromUnicode(cp);
    run.unitAt.push_back(unit);
    unit += Utf16Units(cp);
    previous = cp;
  }
  run.unitAt.push_back(unit);
  return run;
}

ordered_json Software() {
  ordered_json s;
  s["name"] = "ОРНА-анализатор";
  s["version"] = kVersion;
  s["buildDate"] = nullptr;
  s["apiVersion"] = 1;
  s["premium"] = false;
  s["status"] = "";
  return s;
}

ordered_json Russian() {
  ordered_json language;
  language["name"] = "Русский";
  language["code"] = "ru-RU";
  return language;
}

std::string Dump(const ordered_json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace

FormFields ParseFormFields(std::string_view body) {
  FormFields fields;
  if (LooksPercentEncoded(body)) {
    size_t start = 0;
    while (start <= body.size()) {
      size_t end = body.find('&', start);
      if (end == std::string_view::npos) end = body.size();
      const std::string_view piece = body.substr(start, end - start);
      if (!piece.empty()) {
        const size_t eq = piece.find('=');
        if (eq == std::string_view::npos)
          AddField(fields, PercentDecoded(piece), {});
        else
          AddField(fields, PercentDecoded(piece.substr(0, eq)), PercentDecoded(piece.substr(eq + 1)));
      }
      start = end + 1;
    }
    return fields;
  }
  // Unencoded: a new field begins only at "&name=" with a name LanguageTool
  // knows, so that a text's own '&' and '=' stay in it.
  std::vector<size_t> starts{0};
  for (size_t amp = body.find('&'); amp != std::string_view::npos; amp = body.find('&', amp + 1)) {
    const size_t eq = body.find('=', amp + 1);
    if (eq != std::string_view::npos && IsKnownField(body.substr(amp + 1, eq - amp - 1))) starts.push_back(amp + 1);
  }
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : body.size();
    const std::string_view piece = body.substr(starts[k], end - starts[k]);
    const size_t eq = piece.find('=');
    if (eq == std::string_view::npos)
      AddField(fields, std::string(piece), {});
    else
      AddField(fields, std::string(piece.substr(0, eq)), std::string(piece.substr(eq + 1)));
  }
  return fields;
}

std::optional<TargetStyle> TargetStyleNamed(std::string_view name) {
  if (name == "formal") return TargetStyle::Formal;
  if (name == "free") return TargetStyle::Free;
  return std::nullopt;
}

bool CheckTextOfText(std::string_view text, CheckText& out, std::string& error) {
  if (!cp1251::IsValidUtf8(text)) {
    error = "текст запроса не в кодировке UTF-8";
    return false;
  }
  out.plain.assign(text);
  out.sentAt.clear();
  std::uint32_t unit = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t cp;
    i += cp1251::DecodeUtf8(text, i, cp);
    for (std::uint32_t k = 0; k < Utf16Units(cp); ++k) out.sentAt.push_back(unit++);
  }
  out.sentAt.push_back(unit);
  return true;
}

bool CheckTextOfData(std::string_view data, CheckText& out, std::string& error) {
  const nlohmann::json parsed = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("annotation") ||
      !parsed["annotation"].is_array()) {
    error = "поле data должно быть JSON вида {\"annotation\": [{\"text\": …}, {\"markup\": …}]}";
    return false;
  }
  out.plain.clear();
  out.sentAt.clear();
  std::uint32_t sent = 0;  // UTF-16 units of what was sent, text and markup
  const auto units = [](const std::string& s, const auto& each) {
    for (size_t i = 0; i < s.size();) {
      char32_t cp;
      i += cp1251::DecodeUtf8(s, i, cp);
      for (std::uint32_t k = 0; k < Utf16Units(cp); ++k) each();
    }
  };
  for (const nlohmann::json& part : parsed["annotation"]) {
    const bool isText = part.is_object() && part.contains("text") && part["text"].is_string();
    const bool isMarkup = part.is_object() && part.contains("markup") && part["markup"].is_string();
    if (!isText && !isMarkup) {
      error = "каждая часть data.annotation должна иметь строку text или markup";
      return false;
    }
    if (isText) {
      const std::string& text = part["text"].get_ref<const std::string&>();
      out.plain += text;
      units(text, [&] { out.sentAt.push_back(sent++); });
      continue;
    }
    // Markup counts in the offsets but is not checked; what it stands for
    // (interpretAs, "\n\n" for a paragraph) is, at the markup's place.
    const std::string& markup = part["markup"].get_ref<const std::string&>();
    if (part.contains("interpretAs") && part["interpretAs"].is_string()) {
      const std::string& as = part["interpretAs"].get_ref<const std::string&>();
      out.plain += as;
      units(as, [&] { out.sentAt.push_back(sent); });
    }
    units(markup, [&] { ++sent; });
  }
  out.sentAt.push_back(sent);
  return true;
}

bool IsRussianLanguage(std::string_view code) {
  std::string lower(code);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "ru" || lower == "ru-ru" || lower == "auto" || lower.rfind("ru-", 0) == 0;
}

std::string CheckResponse(const CheckText& text, TargetStyle target, const AnalysisOptions& lists,
                          const std::string& startDir) {
  const RunText run = ToRunText(text.plain);
  const Explanation explanation = service::MarkPassage(run.text, lists, startDir);
  const MarkKind wanted = target == TargetStyle::Formal ? MarkKind::Strong : MarkKind::Weak;
  const bool strong = wanted == MarkKind::Strong;

  ordered_json rule;
  rule["id"] = strong ? "ORNA_STRONG_GROUP" : "ORNA_WEAK_GROUP";
  rule["description"] = strong ? "Слова сильно полисемантизованных словарных групп (lettershigh.qlv)"
                               : "Слова слабо полисемантизованных словарных групп (letterslow.qlv)";
  rule["issueType"] = "style";
  rule["category"] = {{"id", "STYLE"}, {"name", "Стиль"}};

  ordered_json matches = ordered_json::array();
  const auto sentAt = [&](std::uint32_t byte) { return text.sentAt[run.unitAt[byte]]; };
  for (const ExplainMark& mark : explanation.marks) {
    if (mark.kind != wanted) continue;
    const std::string group = cp1251::ToUtf8(explanation.GroupOf(mark));
    std::string message = strong ? "Слово сильно многозначной группы «" + group +
                                       "»: такие слова сближают текст со свободными стилями (художественным и "
                                       "публицистическим)."
                                 : "Слово слабо многозначной группы «" + group +
                                       "»: такие слова сближают текст с формальными стилями (научным и "
                                       "официально-деловым).";
    if (mark.joined) message += " Слово склеено предобработкой: в тексте оно начинается не с этой группы.";
    // The end is one past the mark's last unit, so that markup after the
    // word stays outside it.
    const std::uint32_t start = sentAt(mark.start);
    const std::uint32_t end = text.sentAt[run.unitAt[mark.start + mark.length] - 1] + 1;
    // A few words either side, as LanguageTool's context.
    const std::uint32_t from = mark.start > 40 ? mark.start - 40 : 0;
    const std::uint32_t to =
        std::min<std::uint32_t>(mark.start + mark.length + 40, static_cast<std::uint32_t>(run.text.size()));
    ordered_json context;
    context["text"] = cp1251::ToUtf8(std::string_view(run.text).substr(from, to - from));
    context["offset"] = run.unitAt[mark.start] - run.unitAt[from];
    context["length"] = run.unitAt[mark.start + mark.length] - run.unitAt[mark.start];

    ordered_json match;
    match["message"] = message;
    match["shortMessage"] = strong ? "сближает со свободными стилями" : "сближает с формальными стилями";
    match["replacements"] = ordered_json::array();
    match["offset"] = start;
    match["length"] = end - start;
    match["context"] = std::move(context);
    match["type"] = {{"typeName", "Hint"}};
    match["rule"] = rule;
    matches.push_back(std::move(match));
  }

  ordered_json answer;
  answer["software"] = Software();
  answer["warnings"] = {{"incompleteResults", false}};
  ordered_json language = Russian();
  language["detectedLanguage"] = {{"name", "Русский"}, {"code", "ru-RU"}, {"confidence", 1.0}};
  answer["language"] = std::move(language);
  answer["matches"] = std::move(matches);
  return Dump(answer);
}

std::string LanguagesResponse() {
  ordered_json languages = ordered_json::array();
  languages.push_back({{"name", "Русский"}, {"code", "ru"}, {"longCode", "ru-RU"}});
  return Dump(languages);
}

}  // namespace orna::server
