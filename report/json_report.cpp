#include "report/json_report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <vector>
#include <string_view>

#include "engine/run/fixed4.h"
#include "platform/cp1251.h"
#include "report/file_name_text.h"

namespace orna::report {
namespace {

using nlohmann::ordered_json;

ordered_json Text(std::string_view cp1251Text) { return cp1251::ToUtf8(cp1251Text); }

ordered_json TextOrNull(std::string_view cp1251Text) {
  return cp1251Text.empty() ? ordered_json(nullptr) : Text(cp1251Text);
}

ordered_json VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Free:
      return "free";
    case Verdict::Formal:
      return "formal";
    case Verdict::Unclassified:
      return "unclassified";
    case Verdict::None:
      break;
  }
  return nullptr;
}

// A metric as a JSON number: a whole value as an integer, any other as the
// double nearest to it.
ordered_json MetricValue(Fixed4 value) {
  if (value % 10000 == 0) return value / 10000;
  return static_cast<double>(value) / 10000.0;
}

// A JSON string literal, with every control character but \n, \r and \t
// written as \u00XX, as scripts have always had it; the library writes
// backspace and form feed as \b and \f.
void RenderValidString(const std::string& utf8, std::string& out) {
  const std::string quoted = ordered_json(utf8).dump(-1, ' ', /*ensure_ascii=*/false);
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != '\\') {
      out += quoted[i];
      continue;
    }
    const char escaped = quoted[++i];
    if (escaped == 'b')
      out += "\\u0008";
    else if (escaped == 'f')
      out += "\\u000c";
    else {
      out += '\\';
      out += escaped;
    }
  }
}

// A file name's bytes that are no UTF-8 are held as lone surrogates
// (report/file_name_text.h), which JSON writes as \udcXX escapes.
void RenderString(const std::string& text, std::string& out) {
  if (!HasEscapedBytes(text)) {
    RenderValidString(text, out);
    return;
  }
  std::string literal = "\"";
  size_t run = 0;
  const auto flush = [&](size_t end) {
    if (end == run) return;
    std::string quoted;
    RenderValidString(text.substr(run, end - run), quoted);
    literal.append(quoted, 1, quoted.size() - 2);
  };
  for (size_t i = 0; i < text.size();) {
    if (HasEscapedBytes(std::string_view(text).substr(i, 3))) {
      flush(i);
      char escape[8];
      const unsigned surrogate = ((static_cast<unsigned char>(text[i]) & 0x0Fu) << 12) |
                                 ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                                 (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      std::snprintf(escape, sizeof escape, "\\u%04x", surrogate);
      literal += escape;
      i += 3;
      run = i;
    } else {
      ++i;
    }
  }
  flush(text.size());
  out += literal + "\"";
}

void Render(const ordered_json& value, std::string& out) {
  switch (value.type()) {
    case ordered_json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& member : value.items()) {
        if (!first) out += ',';
        first = false;
        RenderString(member.key(), out);
        out += ':';
        Render(member.value(), out);
      }
      out += '}';
      return;
    }
    case ordered_json::value_t::array: {
      out += '[';
      bool first = true;
      for (const ordered_json& element : value) {
        if (!first) out += ',';
        first = false;
        Render(element, out);
      }
      out += ']';
      return;
    }
    case ordered_json::value_t::string:
      RenderString(value.get_ref<const std::string&>(), out);
      return;
    case ordered_json::value_t::number_float:
      // The library's shortest form of a double is not always the fewest
      // digits (5096873969.2033 comes out as 5096873969.2033005): a metric
      // is written as the protocol writes it, from its ten-thousandths.
      out += Fixed4ToText(Fixed4FromScaled(static_cast<long double>(value.get<double>()) * 10000.0L), ".");
      return;
    default:  // null, true, false, integers
      out += value.dump();
      return;
  }
}

}  // namespace

ordered_json ExplainJson(const Explanation& explanation) {
  ordered_json marks = ordered_json::array();
  for (const ExplainMark& m : explanation.marks)
    marks.push_back({{"start", m.start},
                     {"length", m.length},
                     {"kind", MarkKindName(m.kind)},
                     {"group", Text(explanation.GroupOf(m))}});
  ordered_json profile = ordered_json::array();
  for (const ProfileWindow& w : explanation.profile)
    profile.push_back({{"start", w.start},
                       {"end", w.end},
                       {"avg_word_length", MetricValue(w.avgWordLength)},
                       {"share_difference", MetricValue(w.shareDifference)}});
  ordered_json result;
  result["marks"] = std::move(marks);
  result["counts"] = {{"weak", explanation.weak}, {"strong", explanation.strong}};
  result["profile"] = std::move(profile);
  return result;
}

ordered_json JsonReport(const RunRecord& record) {
  const RunFigures& f = record.figures;
  ordered_json dialogs = ordered_json::array();
  for (const DialogRecord& d : record.dialogs)
    dialogs.push_back({{"caption", Text(d.caption)}, {"text", Text(d.text)}});
  ordered_json protocol = ordered_json::array();
  for (const std::string& line : record.protocol) protocol.push_back(Text(line));

  ordered_json report;
  report["file"] = record.fileName.empty() ? Text(record.file) : ordered_json(FileNameText(record.fileName));
  report["topic"] = Text(record.topic);
  report["verdict"] = VerdictName(record.outcome.verdict);
  report["decided_at"] = TextOrNull(StepSpelling(record.outcome.decidedAt));
  report["stopped"] = TextOrNull(record.outcome.stoppedLine);
  ordered_json metrics = {{"symbols", f.symbols}, {"service_symbols", f.serviceSymbols}, {"words", f.words}};
  RunFigures figures = f;
  for (const Metric metric : kRunMetrics) metrics[MetricKey(metric)] = MetricValue(MetricIn(figures, metric));
  report["metrics"] = std::move(metrics);
  report["dialogs"] = std::move(dialogs);
  report["protocol"] = std::move(protocol);
  // Last, so that a reader of the older form finds every field where it was.
  if (record.source.known) {
    report["format"] = record.source.format;
    report["encoding"] = record.source.encoding.empty() ? ordered_json(nullptr) : ordered_json(record.source.encoding);
    report["replaced"] = record.source.replaced;
  }
  // Only when there is one, so that the report of a Russian text keeps its form.
  if (!record.warnings.empty()) {
    ordered_json warnings = ordered_json::array();
    for (const std::string& w : record.warnings) warnings.push_back(Text(w));
    report["warnings"] = std::move(warnings);
  }
  return report;
}

std::string RenderJson(const ordered_json& report) {
  std::string out;
  Render(report, out);
  return out;
}

namespace {

// A long text has a mark for every other word: written straight out, each
// group's string once, rather than built as objects first, and onto the end
// of what is written already rather than into a string of its own.
void AppendExplainJson(const Explanation& explanation, std::string& out) {
  out.reserve(out.size() + explanation.marks.size() * 56 + explanation.profile.size() * 96 + 64);
  std::vector<std::string> groups(explanation.groups.size());
  for (size_t k = 0; k < groups.size(); ++k) RenderString(cp1251::ToUtf8(explanation.groups[k]), groups[k]);
  char number[24];
  const auto put = [&](std::int64_t value) {
    const auto end = std::to_chars(number, number + sizeof number, value).ptr;
    out.append(number, end);
  };
  out += "{\"marks\":[";
  {
    // The marks go through a buffer of their own, written by pointer, and
    // onto the end of out a block at a time.
    size_t longestGroup = 0;
    for (const std::string& g : groups) longestGroup = std::max(longestGroup, g.size());
    const size_t markBound = 80 + longestGroup;  // the keys, two numbers, a kind and the group
    std::vector<char> block(std::max<size_t>(1 << 16, 2 * markBound));
    char* p = block.data();
    const auto copy = [&](std::string_view piece) {
      std::memcpy(p, piece.data(), piece.size());
      p += piece.size();
    };
    bool first = true;
    for (const ExplainMark& m : explanation.marks) {
      if (static_cast<size_t>(block.data() + block.size() - p) < markBound) {
        out.append(block.data(), p);
        p = block.data();
      }
      copy(first ? std::string_view("{\"start\":") : std::string_view(",{\"start\":"));
      first = false;
      p = std::to_chars(p, p + 12, m.start).ptr;
      copy(",\"length\":");
      p = std::to_chars(p, p + 12, m.length).ptr;
      copy(",\"kind\":\"");
      copy(MarkKindName(m.kind));
      copy("\",\"group\":");
      copy(groups[m.group]);
      *p++ = '}';
    }
    out.append(block.data(), p);
  }
  out += "],\"counts\":{\"weak\":";
  put(explanation.weak);
  out += ",\"strong\":";
  put(explanation.strong);
  out += "},\"profile\":[";
  bool first = true;
  for (const ProfileWindow& w : explanation.profile) {
    if (!first) out += ',';
    first = false;
    out += "{\"start\":";
    put(w.start);
    out += ",\"end\":";
    put(w.end);
    out += ",\"avg_word_length\":";
    out += Fixed4ToText(w.avgWordLength, ".");
    out += ",\"share_difference\":";
    out += Fixed4ToText(w.shareDifference, ".");
    out += '}';
  }
  out += "]}";
}

}  // namespace

std::string RenderExplainJson(const Explanation& explanation) {
  std::string out;
  AppendExplainJson(explanation, out);
  return out;
}

std::string RenderRecordJson(const RunRecord& record) {
  std::string out = RenderJson(JsonReport(record));
  if (record.explanation) {
    out.pop_back();  // the closing brace: explain comes last
    out += ",\"explain\":";
    AppendExplainJson(*record.explanation, out);
    out += '}';
  }
  return out;
}

}  // namespace orna::report
