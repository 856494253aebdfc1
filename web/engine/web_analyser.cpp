// The analyser as the page and the node entry call it: one object that holds
// the seven word lists and analyses a file's bytes through the analysis
// service, as orna-cli --json --no-stamp does: the same readers (documents/,
// linked in), the same recorded run, explanation and JSON rendering. Only a
// PDF's text layer is read in the page, by pdf.js, whose text runs come here
// and are laid out by the rules orna-pdf-reader lays out poppler's by.
// Besides the analyser it exports the facts the page would otherwise type
// again: the list names, the limits, the encodings, the budgets, messages.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documents/document_text.h"
#include "documents/pdf_text.h"
#include "documents/read_support.h"
#include "documents/readers.h"
#include "engine/explain/explain.h"
#include "engine/lists/lists_check.h"
#include "engine/lists/word_list.h"
#include "engine/run/analysis.h"
#include "engine/run/dialog_texts.h"
#include "engine/run/run_state.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/regional_settings.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "report/batch_table.h"
#include "report/json_report.h"
#include "report/mark_kind_words.h"
#include "report/recorded_run.h"
#include "report/run_summary.h"
#include "report/unclassified_reasons.h"
#include "service/analyse_document.h"

namespace orna::web {
namespace {

using emscripten::val;

// The folder the messages name the lists by unless the host names another,
// as orna-cli names them when started in the project folder.
constexpr const char* kListsFolder = "lists";

// The name a typed or pasted text has in the messages about it.
constexpr const char* kFieldTextName = "из поля ввода";

// A Fixed4 figure as a number of the page, to four places as the protocol
// writes it.
double Real(Fixed4 value) { return static_cast<double>(value) / 10000.0; }

val Groups(const GroupFigures& g) {
  val o = val::object();
  o.set("low_share", Real(g.lowShare));
  o.set("high_share", Real(g.highShare));
  o.set("share_difference", Real(g.shareDifference));
  o.set("share_ratio", Real(g.shareRatio));
  return o;
}

// What the run computed and judged step by step (RunOutcome::steps), the
// figures the desktop's summary window draws, with the boundaries the
// engine's rules judged them against.
val Steps(const RunOutcome& outcome) {
  const StepFigures& f = outcome.steps;
  val o = val::object();
  o.set("word_count", f.wordCount ? val(*f.wordCount) : val::null());
  o.set("avg_word_length", f.avgWordLength ? val(Real(*f.avgWordLength)) : val::null());
  o.set("stage3", f.stage3 ? Groups(*f.stage3) : val::null());
  o.set("stage3_complete", f.stage3Complete);
  o.set("weak_sum", f.weakSum ? val(*f.weakSum) : val::null());
  o.set("strong_sum", f.strongSum ? val(*f.strongSum) : val::null());
  val comparisons = val::array();
  for (const ComparisonFigures& c : f.comparisons) {
    val pass = Groups(c.groups);
    pass.set("first_verdict", c.firstVerdict);
    pass.set("second_verdict", c.secondVerdict ? val(*c.secondVerdict) : val::null());
    comparisons.call<void>("push", pass);
  }
  o.set("comparisons", comparisons);
  val votes = val::array();
  for (const VoteFigures& v : f.votes) {
    val pass = Groups(v.groups);
    pass.set("difference_vote", v.differenceVote);
    pass.set("high_share_vote", v.highShareVote);
    pass.set("ratio_vote", v.ratioVote);
    pass.set("second_verdict", v.secondVerdict);
    votes.call<void>("push", pass);
  }
  o.set("votes", votes);
  o.set("reached_sure_groups", f.reachedSureGroups);
  val sure = val::array();
  for (const SureGroupFigure& g : f.sureGroups) {
    val group = val::object();
    group.set("name", cp1251::ToUtf8(g.name));
    group.set("threshold", Real(g.threshold));
    group.set("hits", g.hits);
    group.set("share", Real(g.share));
    group.set("reached", g.reached);
    sure.call<void>("push", group);
  }
  o.set("sure_groups", sure);
  o.set("sure_group_hits", f.sureGroupHits);
  o.set("sure_groups_say_free", ReliableGroupsSayFree(f.sureGroupHits, static_cast<std::int64_t>(f.sureGroups.size())));
  // The step that decided, or the gate that stopped the run, in the words
  // of the batch table and the summary window.
  o.set("step_text", report::StepText(outcome, RegionalSettings::Russian()));
  val rules = val::object();
  rules.set("min_avg_word_length", Real(kMinAvgWordLength));
  rules.set("formal_avg_word_length", Real(kFormalAvgWordLength));
  rules.set("min_group_share", Real(kMinGroupShare));
  rules.set("neutral_share_difference", Real(kNeutralShareDifference));
  rules.set("formal_share_difference", Real(kFormalShareDifference));
  rules.set("free_high_share", Real(kFreeHighShare));
  rules.set("free_share_ratio", Real(kFreeShareRatio));
  rules.set("vote_count", kVoteCount);
  o.set("rules", rules);
  return o;
}

val Strings(const std::vector<std::string>& strings) {
  val array = val::array();
  for (const std::string& s : strings) array.call<void>("push", s);
  return array;
}

const char* SideName(report::SummarySide side) {
  switch (side) {
    case report::SummarySide::Free:
      return "free";
    case report::SummarySide::Formal:
      return "formal";
    case report::SummarySide::Stopped:
      break;
  }
  return "stopped";
}

val Scale(const report::SummaryScale& scale) {
  val o = val::object();
  o.set("title", scale.title);
  o.set("boundary", scale.boundary);
  o.set("low", scale.low);
  o.set("high", scale.high);
  val zones = val::array();
  for (const report::SummaryZone& z : scale.zones) {
    val zone = val::object();
    zone.set("from", z.from);
    zone.set("to", z.to);
    zone.set("side", std::string(SideName(z.side)));
    zone.set("name", z.name);
    zones.call<void>("push", zone);
  }
  o.set("zones", zones);
  val points = val::array();
  for (const report::SummaryPoint& p : scale.points) {
    val point = val::object();
    point.set("value", p.value);
    point.set("label", p.label);
    point.set("last", p.last);
    points.call<void>("push", point);
  }
  o.set("points", points);
  return o;
}

// What every panel of the summary has: its heading, its note, whether it has
// figures to draw, its scales and the table of its figures.
val Panel(const report::SummaryPanel& panel) {
  val o = val::object();
  o.set("heading", panel.heading);
  o.set("note", panel.note);
  o.set("drawn", panel.drawn);
  val scales = val::array();
  for (const report::SummaryScale& scale : panel.scales) scales.call<void>("push", Scale(scale));
  o.set("scales", scales);
  if (panel.table) {
    val table = val::object();
    table.set("caption", panel.table->caption);
    table.set("header", Strings(panel.table->header));
    val rows = val::array();
    for (const std::vector<std::string>& row : panel.table->rows) rows.call<void>("push", Strings(row));
    table.set("rows", rows);
    o.set("table", table);
  } else {
    o.set("table", val::null());
  }
  return o;
}

// The run's summary (report/run_summary.h) as the desktop's «Сводка анализа»
// says it: the page lays it out and makes no text of its own from the figures.
val Summary(const RunOutcome& outcome) {
  const report::RunSummary s = report::MakeRunSummary(&outcome, RegionalSettings::Russian());
  val o = val::object();
  o.set("verdict_line", s.verdictLine);
  o.set("path_line", s.pathLine);
  o.set("word_length", Panel(s.wordLength));
  val shares = Panel(s.groupShares);
  val passes = val::array();
  for (const report::SummarySharePass& p : s.groupShares.passes) {
    val pass = val::object();
    pass.set("name", p.name);
    pass.set("low_share", p.lowShare);
    pass.set("high_share", p.highShare);
    pass.set("low_text", p.lowText);
    pass.set("high_text", p.highText);
    passes.call<void>("push", pass);
  }
  shares.set("passes", passes);
  shares.set("bars_title", s.groupShares.barsTitle);
  shares.set("bar_names", Strings(s.groupShares.barNames));
  shares.set("gate", s.groupShares.gate ? val(*s.groupShares.gate) : val::null());
  shares.set("gate_name", s.groupShares.gateName);
  o.set("group_shares", shares);
  o.set("votes", Panel(s.votes));
  val sure = Panel(s.sureGroups);
  val groups = val::array();
  for (const report::SummarySureGroup& g : s.sureGroups.groups) {
    val group = val::object();
    group.set("label", g.label);
    group.set("share", g.share);
    group.set("threshold", g.threshold);
    group.set("reached", g.reached);
    groups.call<void>("push", group);
  }
  sure.set("groups", groups);
  sure.set("axis_title", s.sureGroups.axisTitle);
  sure.set("share_name", s.sureGroups.shareName);
  sure.set("threshold_name", s.sureGroups.thresholdName);
  o.set("sure_groups", sure);
  return o;
}

std::string StringField(const val& options, const char* name) {
  const val field = options[name];
  return field.isString() ? field.as<std::string>() : std::string();
}

bool IsFunction(const val& v) { return v.typeOf().as<std::string>() == "function"; }

// A Uint8Array's bytes, copied once into the engine's memory. (A std::string
// argument would be copied twice by embind, and its first copy kept until
// the call returns: a whole file's worth for the length of the run.)
std::string BytesOf(const val& array) {
  const auto size = array["length"].as<size_t>();
  std::string bytes(size, '\0');
  val(emscripten::typed_memory_view(size, reinterpret_cast<std::uint8_t*>(bytes.data()))).call<void>("set", array);
  return bytes;
}

const char* StatusName(documents::ReadStatus status) {
  switch (status) {
    case documents::ReadStatus::Ok:
      return "ok";
    case documents::ReadStatus::Missing:
      return "missing";
    case documents::ReadStatus::Unreadable:
      return "unreadable";
    case documents::ReadStatus::TooLarge:
      return "tooLarge";
    case documents::ReadStatus::Binary:
      return "binary";
    case documents::ReadStatus::Refused:
      break;
  }
  return "refused";
}

// A refusal as the reader table records it, the format kept.
documents::DocumentText Failed(const documents::ReadFailure& failure, const char* format) {
  documents::DocumentText failed;
  failed.status = failure.status;
  failed.format = format;
  failed.error = failure.message;
  return failed;
}

// A PDF as pdf.js read it in the page: {pages: [{texts: [strings], eols:
// [whether a line ends after each]}]}, or {refused: the reason's code (see
// documents::PdfRefusal)} when pdf.js could not open it, it had too many
// pages or its reading ran out of time. The lines are made by the rules
// orna-pdf-reader applies to poppler's pages, joining the words a hyphen
// broke, which poppler's layout joins itself.
documents::DocumentText PdfText(const val& pdf) {
  documents::DocumentText read;
  read.format = "pdf";
  try {
    const val refused = pdf["refused"];
    if (refused.isString())
      documents::Refuse(documents::PdfRefusal(refused.as<std::string>(), documents::DefaultReadBudgets()));
    const val pages = pdf["pages"];
    const unsigned count = pages["length"].as<unsigned>();
    std::string text;
    bool anyText = false;
    documents::PdfPageRules rules;
    rules.joinHyphenatedWords = true;
    for (unsigned p = 0; p < count; ++p) {
      const val page = pages[p];
      const val texts = page["texts"];
      const val eols = page["eols"];
      const unsigned n = texts["length"].as<unsigned>();
      std::vector<std::string> strings(n);
      std::vector<documents::PdfTextRun> runs(n);
      for (unsigned i = 0; i < n; ++i) {
        strings[i] = texts[i].as<std::string>();
        runs[i] = {strings[i], eols[i].as<bool>()};
      }
      documents::AppendPdfPage(documents::PdfPageText(runs), rules, text, anyText);
      if (text.size() > kMaxTextBytes) documents::RefuseTooLarge();
    }
    if (!anyText) documents::Refuse(documents::PdfRefusal("scan", documents::DefaultReadBudgets()));
    documents::LineBuilder lines(kMaxTextBytes, /*collapseSpaces=*/false);
    lines.Lines(text);
    std::string().swap(text);
    lines.Finish(read);
  } catch (const documents::ReadFailure& failure) {
    return Failed(failure, "pdf");
  }
  return read;
}

// A typed or pasted text (UTF-8) as the desktop's text box gives it to a run:
// plain text whatever it looks like, its lines as they are.
documents::DocumentText FieldText(std::string bytes) {
  documents::DocumentText read;
  try {
    documents::ReadPlainText(bytes, documents::ReadOptions{}, read);
  } catch (const documents::ReadFailure& failure) {
    return Failed(failure, "txt");
  }
  return read;
}

class WebAnalyser {
 public:
  WebAnalyser() : lists_(std::make_shared<const ListBytes>()) {}

  // The name the messages give the lists' folder (a folder the user chose).
  void SetListsFolder(const std::string& folder) { listsFolder_ = folder.empty() ? kListsFolder : folder; }

  // The lists change only while the page sets them up; every run then shares
  // the one copy.
  void SetList(const std::string& name, const std::string& bytes) {
    auto lists = std::make_shared<ListBytes>(*lists_);
    (*lists)[name] = bytes;
    lists_ = std::move(lists);
  }
  void RemoveList(const std::string& name) {
    auto lists = std::make_shared<ListBytes>(*lists_);
    lists->erase(name);
    lists_ = std::move(lists);
  }

  // The marks of a long text are hundreds of thousands of small objects,
  // which as JSON take the page longer to read than the engine takes to
  // find them: packed instead as {count, starts, lengths, kinds, groupIds,
  // groups}, typed arrays with the kinds numbered as MarkKind (weak, strong,
  // service, reliable) and each group an index into groups.
  static val PackedMarks(const Explanation& e) {
    const size_t n = e.marks.size();
    // Each field is copied out of the engine's memory (which the next run may
    // move) as soon as it is made, through one buffer that all four share,
    // so that the marks lie beside a quarter of them only.
    std::vector<std::uint32_t> buffer(n);
    const auto field = [&](auto of) {
      for (size_t i = 0; i < n; ++i) buffer[i] = of(e.marks[i]);
      return val(emscripten::typed_memory_view(n, buffer.data())).call<val>("slice");
    };
    const auto bytes = [&](auto of) {
      auto* const out = reinterpret_cast<std::uint8_t*>(buffer.data());
      for (size_t i = 0; i < n; ++i) out[i] = of(e.marks[i]);
      return val(emscripten::typed_memory_view(n, out)).call<val>("slice");
    };
    val groups = val::array();
    for (const std::string& g : e.groups) groups.call<void>("push", cp1251::ToUtf8(g));
    val packed = val::object();
    packed.set("count", static_cast<double>(n));
    packed.set("starts", field([](const ExplainMark& m) { return m.start; }));
    packed.set("lengths", field([](const ExplainMark& m) { return m.length; }));
    packed.set("kinds", bytes([](const ExplainMark& m) { return static_cast<std::uint8_t>(m.kind); }));
    packed.set("groupIds", field([](const ExplainMark& m) { return m.group; }));
    packed.set("groups", groups);
    return packed;
  }

  // A file's bytes are put straight into the engine's memory, a piece at a
  // time as the host reads them, so that the host holds no whole copy of
  // them: Stage(size) makes room and returns the view to write them into
  // (the view lasts until the engine's memory grows, so the host asks for it
  // again before each piece: StagedView()); Analyse(null, ...) then runs on
  // them, and Unstage() gives them back unused.
  val Stage(double size) {
    staged_.assign(static_cast<size_t>(size), '\0');
    return StagedView();
  }
  val StagedView() {
    return val(emscripten::typed_memory_view(staged_.size(), reinterpret_cast<std::uint8_t*>(staged_.data())));
  }
  // A host that read fewer bytes than it staged (the file shrank meanwhile).
  void ShrinkStaged(double size) {
    if (size < staged_.size()) staged_.resize(static_cast<size_t>(size));
  }
  void Unstage() { std::string().swap(staged_); }

  // The message orna-cli --check-lists gives for these lists, empty when they
  // are sound.
  std::string CheckLists() const {
    const ListsCheck check = CheckListsFolder(listsFolder_, lists_.get());
    return check.ok() ? std::string() : check.message;
  }

  // Analyses a file's bytes as orna-cli --json --no-stamp [--explain] FILE
  // does and returns {json} with the line it prints, or {error (Russian,
  // naming the file, as orna-cli says it), status (missing, unreadable,
  // tooLarge, binary, refused)} for a file that was not read. options: file
  // (the name the record and the messages give), topic (a string, or absent
  // to make the topic line from the file's name), encoding (one the user
  // chose for plain text, canonical), explain, explainWindow, fieldText (the
  // bytes are a typed or pasted text, UTF-8), pdf (the text layer pdf.js
  // read, see PdfText; the bytes are then not read), onProtocolLine(message,
  // stamp), onProgress(position of 101), onRecord(json, steps) with explain
  // (the line without the explanation, as soon as the run is done),
  // packMarks with explain (see PackedMarks; the result's text then holds
  // the run's text as Windows-1251 bytes). The result's steps hold the
  // figures of each step (see Steps), csv the row orna-cli --csv prints.
  // onWarning(message) hears orna-cli's warning for a text that lost many
  // letters to Windows-1251, before the run.
  // The bytes are a Uint8Array, or null for those staged (see Stage).
  val Analyse(const val& input, const val& options) {
    std::string bytes;
    if (input.isNull() || input.isUndefined())
      bytes.swap(staged_);
    else
      bytes = BytesOf(input);
    // A fresh session for every file: each call is one orna-cli process with
    // one file, and nothing of one text carries over to the next.
    SystemClock clock;
    service::AnalysisSession session(clock, RegionalSettings::Russian(), std::string());
    const val onLine = options["onProtocolLine"];
    if (IsFunction(onLine)) {
      session.protocol().OnAppend(
          [&onLine](const Protocol::Line& line) { onLine(cp1251::ToUtf8(line.message), cp1251::ToUtf8(line.stamp)); });
    }

    service::DocumentRequest request;
    request.path = StringField(options, "file");
    const val topic = options["topic"];
    if (topic.isString()) request.topic = topic.as<std::string>();
    request.encoding = documents::ChosenEncodingName(StringField(options, "encoding"));
    request.explain = options["explain"].as<bool>();
    request.explainWindow = options["explainWindow"].as<unsigned>();
    request.lists.folder = listsFolder_;
    request.lists.bytes = lists_;
    const bool packMarks = request.explain && options["packMarks"].as<bool>();
    // The page's heap never shrinks: the explanation reuses the run's buffers.
    request.releaseRunBuffers = true;
    // With packed marks the page gets the text as the run read it, which the
    // marks count in: its Windows-1251 bytes (one a character), for the page
    // to show a piece at a time, rather than a string twice the size made in
    // JavaScript. They are copied out before the run, and back in for the
    // explanation once the run has given its memory back, so that the heap
    // never holds the text beside the run's own copies.
    val heldText = val::null();
    if (packMarks) {
      request.holdText = [&heldText](const std::string& text) {
        heldText = val(emscripten::typed_memory_view(text.size(), reinterpret_cast<const std::uint8_t*>(text.data())))
                       .call<val>("slice");
      };
      request.heldText = [&heldText] { return BytesOf(heldText); };
    }
    const val onProgress = options["onProgress"];
    if (IsFunction(onProgress)) request.onProgress = [&onProgress](int position) { onProgress(position); };
    const val onRecord = options["onRecord"];
    if (request.explain && IsFunction(onRecord)) {
      request.onRecorded = [&onRecord](const report::RunRecord& record) {
        onRecord(report::RenderRecordJson(record), Steps(record.outcome), Summary(record.outcome));
      };
    }
    // The warning for a text that lost many letters comes before the run.
    const val onWarning = options["onWarning"];
    const auto warn = [&onWarning](const std::string& warning) {
      if (IsFunction(onWarning)) onWarning(warning);
    };
    const val pdf = options["pdf"];
    if (!pdf.isUndefined() && !pdf.isNull()) {
      request.text = PdfText(pdf);
      request.onReadWarning = warn;
    } else if (options["fieldText"].as<bool>()) {
      request.text = FieldText(std::move(bytes));
      const std::string warning = documents::LostLettersWarning(kFieldTextName, *request.text);
      if (!warning.empty()) warn(warning);
    } else {
      request.bytes = std::move(bytes);
      request.onReadWarning = warn;
    }

    service::DocumentRun run = session.Analyse(std::move(request));
    val result = val::object();
    if (!run.read) {
      result.set("error", run.readFailure);
      result.set("status", std::string(StatusName(run.readStatus)));
      return result;
    }
    report::RunRecord& record = run.record;
    if (packMarks && record.explanation) {
      result.set("marks", PackedMarks(*record.explanation));
      record.explanation->marks.clear();  // the line's "marks" stays empty
      result.set("text", heldText);
    }
    result.set("steps", Steps(record.outcome));
    result.set("summary", Summary(record.outcome));
    // The file's row of the results table as orna-cli --csv prints it.
    result.set("csv", report::BatchCsvLine(record, RegionalSettings::Russian()));
    result.set("json", report::RenderRecordJson(record));
    result.set("replaced", static_cast<double>(record.source.replaced));
    result.set("format", record.source.format);
    return result;
  }

 private:
  std::shared_ptr<const ListBytes> lists_;
  std::string listsFolder_ = kListsFolder;
  std::string staged_;
};

}  // namespace

// What the page and the node entry take from here rather than type again.
val Facts() {
  val facts = val::object();
  std::vector<std::string> lists(std::begin(lists::kAll), std::end(lists::kAll));
  facts.set("listNames", Strings(lists));
  facts.set("maxTextBytes", static_cast<double>(kMaxTextBytes));
  facts.set("minTextBytes", static_cast<double>(kMinTextBytes));
  std::vector<std::string> encodings;
  const std::string known = documents::KnownEncodingNames();
  for (size_t start = 0; start < known.size();) {
    size_t end = known.find(", ", start);
    if (end == std::string::npos) end = known.size();
    encodings.push_back(known.substr(start, end - start));
    start = end + 2;
  }
  facts.set("encodings", Strings(encodings));
  val window = val::object();
  window.set("min", kMinimumWindowWords);
  window.set("max", 1000000);
  window.set("default", ExplainSettings{}.windowWords);
  facts.set("explainWindow", window);
  const documents::ReadBudgets& budgets = documents::DefaultReadBudgets();
  val read = val::object();
  read.set("pdfSeconds", budgets.pdfCpuSeconds);
  read.set("readSeconds", budgets.pdfWallSeconds);
  read.set("pdfMaxPages", budgets.pdfMaxPages);
  facts.set("budgets", read);
  // What the page calls things the C++ names: the formats, the verdicts of
  // the results table, the kinds of marked word (by MarkKind's number).
  val formats = val::object();
  for (const std::string& format : documents::KnownFormats()) formats.set(format, documents::FormatName(format));
  facts.set("formatNames", formats);
  val verdicts = val::object();
  verdicts.set("free", report::VerdictText(Verdict::Free));
  verdicts.set("formal", report::VerdictText(Verdict::Formal));
  verdicts.set("unclassified", report::VerdictText(Verdict::Unclassified));
  verdicts.set("stopped", report::VerdictText(Verdict::None));
  facts.set("verdictWords", verdicts);
  facts.set("markKindWords",
            Strings({report::MarkKindWords(MarkKind::Weak), report::MarkKindWords(MarkKind::Strong),
                     report::MarkKindWords(MarkKind::Service), report::MarkKindWords(MarkKind::Reliable)}));
  // The unclassified-result dialog: the text of its first label, which the
  // record holds, and the three reasons its other labels give.
  val unclassified = val::object();
  unclassified.set("text", std::string(texts::kUnclassifiedFirstLabel));
  std::vector<std::string> reasons(report::kUnclassifiedReasons.begin(), report::kUnclassifiedReasons.end());
  unclassified.set("reasons", Strings(reasons));
  facts.set("unclassifiedDialog", unclassified);
  // The largest text as the messages write it ("128 МиБ").
  facts.set("maxTextSize", std::to_string(kMaxTextBytes >> 20) + " МиБ");
  return facts;
}

// The canonical name of an encoding a user may choose for plain text, as
// orna-cli's --encoding takes it ("KOI8R", "cp866", "UTF-16LE"), or empty.
std::string ChosenEncodingName(const std::string& name) { return documents::ChosenEncodingName(name); }

// errno's name (ENOENT, EACCES...) as node gives it, as a number; 0 for a name
// not known here.
int ErrorCode(const std::string& errorName) {
  static const std::pair<const char*, int> kErrors[] = {{"ENOENT", ENOENT},
                                                        {"EACCES", EACCES},
                                                        {"EPERM", EPERM},
                                                        {"EISDIR", EISDIR},
                                                        {"ENOTDIR", ENOTDIR},
                                                        {"ELOOP", ELOOP},
                                                        {"ENAMETOOLONG", ENAMETOOLONG},
                                                        {"EIO", EIO}};
  for (const auto& [name, code] : kErrors)
    if (errorName == name) return code;
  return 0;
}

// Why a file could not be read, as orna-cli words errno's error (errorName:
// errno's name): "нет прав на чтение", "это папка".
std::string ReadErrorText(const std::string& errorName) { return fs::ReadErrorText(ErrorCode(errorName)); }

// Why a file was not read, as orna-cli says it: kind is a status of
// Analyse's result (tooLarge, missing, unreadable with errno's name, binary,
// refused), for a host that finds it before the engine sees the bytes;
// reason, when not empty, is why in the host's words (what a browser did not
// give, a budget a reading outlasted).
std::string ReadFailureMessage(const std::string& file, const std::string& kind, const std::string& errorName,
                               const std::string& reason) {
  documents::DocumentText failed;
  failed.status = kind == "tooLarge"  ? documents::ReadStatus::TooLarge
                  : kind == "missing" ? documents::ReadStatus::Missing
                  : kind == "binary"  ? documents::ReadStatus::Binary
                  : kind == "refused" ? documents::ReadStatus::Refused
                                      : documents::ReadStatus::Unreadable;
  failed.errorCode = ErrorCode(errorName);
  if (failed.status == documents::ReadStatus::Missing || failed.status == documents::ReadStatus::Unreadable ||
      failed.status == documents::ReadStatus::Refused)
    failed.error = reason.empty() ? fs::ReadErrorText(failed.errorCode) : reason;
  return documents::DocumentReadFailure(file, failed);
}

// Why the page ended its worker while it read a document: the reading
// outlasted its budget (pdf.js drawing forms inside forms never comes back
// to a check of its own).
std::string ReadingOverrun(bool pdf) {
  const documents::ReadBudgets& budgets = documents::DefaultReadBudgets();
  if (pdf) return documents::PdfRefusal("time", budgets);
  return "чтение документа превысило бюджет работы (" + std::to_string(budgets.pdfWallSeconds) +
         " с): такой документ не читается";
}

// The header line of the results table's CSV, byte-order mark first, as
// orna-cli --csv prints it.
std::string CsvHeader() { return report::BatchCsvHeader(); }

EMSCRIPTEN_BINDINGS(orna_engine) {
  emscripten::function("facts", &Facts);
  emscripten::function("chosenEncodingName", &ChosenEncodingName);
  emscripten::function("unknownEncodingMessage", &documents::UnknownEncodingMessage);
  emscripten::function("readFailureMessage", &ReadFailureMessage);
  emscripten::function("readErrorText", &ReadErrorText);
  emscripten::function("readingOverrun", &ReadingOverrun);
  emscripten::function("csvHeader", &CsvHeader);
  emscripten::class_<WebAnalyser>("WebAnalyser")
      .constructor<>()
      .function("setListsFolder", &WebAnalyser::SetListsFolder)
      .function("setList", &WebAnalyser::SetList)
      .function("removeList", &WebAnalyser::RemoveList)
      .function("checkLists", &WebAnalyser::CheckLists)
      .function("stage", &WebAnalyser::Stage)
      .function("stagedView", &WebAnalyser::StagedView)
      .function("shrinkStaged", &WebAnalyser::ShrinkStaged)
      .function("unstage", &WebAnalyser::Unstage)
      .function("analyse", &WebAnalyser::Analyse);
}

}  // namespace orna::web
