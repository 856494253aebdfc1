// The analyser as the page and the node entry call it: one object that holds
// the seven word lists and runs a text through the same recorded run, the
// same explanation and the same JSON rendering as orna-cli --json --no-stamp.
// Reading a file (encodings, documents) stays in JavaScript, which has the
// platform's decoders; what comes here is either Windows-1251 bytes as they
// lie in the file or UTF-8, and the conversion to the run's Windows-1251 text
// is made by the platform layer's own codec, as orna-cli makes it.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/run/analysis.h"
#include "documents/readers.h"
#include "platform/cyrillic_detector.h"
#include "engine/explain/explain.h"
#include "engine/run/file_name_topic.h"
#include "engine/lists/lists_check.h"
#include "engine/run/run_state.h"
#include "engine/run/run_trace.h"
#include "engine/lists/word_list.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/regional_settings.h"
#include "platform/text_file.h"
#include "protocol/protocol.h"
#include "report/batch_table.h"
#include "report/json_report.h"
#include "report/recorded_run.h"

namespace orna::web {
namespace {

using emscripten::val;

// The folder the messages name the lists by unless the host names another,
// as orna-cli names them when started in the project folder.
constexpr const char* kListsFolder = "lists";

// How the bytes handed to Analyse are to be read.
enum class TextBytes {
  Cp1251 = 0,  // the run's own code page (or ASCII): the bytes are the text
  Utf8 = 1,    // UTF-8, from a UTF-8 file or decoded from another encoding
};

struct LoadedText {
  std::string text;  // Windows-1251, CR LF line breaks
  std::uint64_t replaced = 0;
};

// UTF-8 to the run's text as documents/ reads a UTF-8 file: the platform's
// codec makes the text, and every character outside Windows-1251 (an invalid
// byte counts as one) is counted as replaced. A text another decoder made
// comes as valid UTF-8, where this counts what the code-page readers count.
LoadedText FromUtf8(const std::string& bytes) {
  LoadedText loaded;
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp;
    size_t n = cp1251::DecodeUtf8(bytes, i, cp);
    if (n == 0) {
      n = 1;
      cp = 0xFFFD;
    }
    i += n;
    if (cp >= 0x80 && cp1251::FromUnicode(cp) == '?') ++loaded.replaced;
  }
  loaded.text = cp1251::FromUtf8(bytes);
  return loaded;
}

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

std::string StringField(const val& options, const char* name) {
  const val field = options[name];
  return field.isString() ? field.as<std::string>() : std::string();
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
    std::vector<std::uint32_t> starts(n), lengths(n), groupIds(n);
    std::vector<std::uint8_t> kinds(n);
    for (size_t i = 0; i < n; ++i) {
      const ExplainMark& m = e.marks[i];
      starts[i] = m.start;
      lengths[i] = m.length;
      kinds[i] = static_cast<std::uint8_t>(m.kind);
      groupIds[i] = m.group;
    }
    // Copies out of the engine's memory, which the next run may move.
    const auto copied = [](const auto& v) {
      return val(emscripten::typed_memory_view(v.size(), v.data())).call<val>("slice");
    };
    val groups = val::array();
    for (const std::string& g : e.groups) groups.call<void>("push", cp1251::ToUtf8(g));
    val packed = val::object();
    packed.set("count", static_cast<double>(n));
    packed.set("starts", copied(starts));
    packed.set("lengths", copied(lengths));
    packed.set("kinds", copied(kinds));
    packed.set("groupIds", copied(groupIds));
    packed.set("groups", groups);
    return packed;
  }

  // The message orna-cli --check-lists gives for these lists, empty when they
  // are sound.
  std::string CheckLists() const {
    const ListsCheck check = CheckListsFolder(listsFolder_, lists_.get());
    return check.ok() ? std::string() : check.message;
  }

  // Runs the text of bytes and returns {json} with the line orna-cli --json
  // --no-stamp prints, or {error} with why the text was not taken. options:
  // textBytes (TextBytes), file (the name the record gives), topic (a string,
  // or absent to make the topic line from topicFile as orna-cli does),
  // topicFile, format, encoding (absent: null), replaced (what a reader of
  // the engine's replaced, for its text), forcedEncoding (the one the
  // user chose, named in the warnings), explain, explainWindow,
  // onProtocolLine(message, stamp), onProgress(position of 101),
  // onRecord(json, steps) with explain (the line without the explanation, as
  // soon as the run is done), packMarks with explain (see PackedMarks; the
  // result's text then holds the run's text as Windows-1251 bytes). The
  // result's steps hold the figures of each step (see Steps), its csv the
  // row orna-cli --csv prints.
  val Analyse(std::string bytes, const val& options) const {
    LoadedText loaded;
    if (options["textBytes"].as<int>() == static_cast<int>(TextBytes::Utf8)) {
      loaded = FromUtf8(bytes);
      std::string().swap(bytes);  // the UTF-8 is not needed once converted
    } else {
      loaded.text = std::move(bytes);  // a long text is held once
    }
    MakeCrLfLineBreaks(loaded.text);
    val result = val::object();
    if (loaded.text.size() > kMaxTextBytes) {
      result.set("error", std::string("tooLarge"));
      return result;
    }

    SystemClock clock;
    Protocol protocol(clock, RegionalSettings::Russian());
    protocol.SetKeepsLines(false);
    const val onLine = options["onProtocolLine"];
    if (onLine.typeOf().as<std::string>() == "function") {
      protocol.OnAppend(
          [&onLine](const Protocol::Line& line) { onLine(cp1251::ToUtf8(line.message), cp1251::ToUtf8(line.stamp)); });
    }

    // A fresh run state for every text: each call is one orna-cli process
    // with one file, and nothing of one text carries over to the next.
    RunState state;
    AnalysisOptions runOptions;
    runOptions.listsDir = listsFolder_;
    runOptions.listBytes = lists_;

    const bool explain = options["explain"].as<bool>();
    std::string loadedText = explain ? loaded.text : std::string();
    report::RunRequest request;
    request.file = cp1251::FromUtf8(StringField(options, "file"));
    request.text = std::move(loaded.text);
    const val topic = options["topic"];
    request.topic = topic.isString() ? cp1251::Lower(cp1251::FromUtf8(topic.as<std::string>()))
                                     : FileNameTopicLine(state, StringField(options, "topicFile"));
    request.forcedEncoding = StringField(options, "forcedEncoding");
    const val onProgress = options["onProgress"];
    if (onProgress.typeOf().as<std::string>() == "function")
      request.onProgress = [&onProgress](int position) { onProgress(position); };

    // Explained, the run keeps what its preprocessing did for the explanation.
    RunTrace trace;
    if (explain) runOptions.trace = &trace;
    report::RunRecord record = report::RecordRun(state, protocol, runOptions, std::move(request));
    runOptions.trace = nullptr;
    const val encoding = options["encoding"];
    // A reader of the engine's own (RTF) counted what it replaced before
    // the page saw the text; the '?'s it wrote are no longer told apart.
    const val given = options["replaced"];
    record.source = {true, StringField(options, "format"), encoding.isString() ? encoding.as<std::string>() : "",
                     given.isNumber() ? static_cast<std::uint64_t>(given.as<double>()) : loaded.replaced};
    if (explain) {
      // The record without its explanation first, for a page that shows the
      // verdict while the marks are still being made.
      const val onRecord = options["onRecord"];
      if (onRecord.typeOf().as<std::string>() == "function")
        onRecord(report::RenderRecordJson(record), Steps(record.outcome));
      // The run's buffers (a few copies of the text) are not read by the
      // explanation: given back first, the explanation's own tables reuse
      // their memory instead of growing the heap past both.
      state.ReleaseBuffers();
      ExplainSettings settings;
      settings.windowWords = options["explainWindow"].as<unsigned>();
      record.explanation = Explain(loadedText, trace, ReliableGroupsOf(record.outcome.steps), settings);
      if (options["packMarks"].as<bool>()) {
        result.set("marks", PackedMarks(*record.explanation));
        record.explanation->marks.clear();  // the line's "marks" stays empty
        // The text as the run read it, which the marks count in: its
        // Windows-1251 bytes (one a character), for the page to show a piece
        // at a time, rather than a string twice the size made in JavaScript.
        result.set("text", val(emscripten::typed_memory_view(loadedText.size(),
                                                             reinterpret_cast<const std::uint8_t*>(loadedText.data())))
                               .call<val>("slice"));
      }
      std::string().swap(loadedText);
    }
    result.set("steps", Steps(record.outcome));
    // The file's row of the results table as orna-cli --csv prints it.
    result.set("csv", report::BatchCsvLine(record, RegionalSettings::Russian()));
    result.set("json", report::RenderRecordJson(record));
    result.set("replaced", static_cast<double>(loaded.replaced));
    return result;
  }

 private:
  std::shared_ptr<const ListBytes> lists_;
  std::string listsFolder_ = kListsFolder;
};

}  // namespace

// The code page of plain text that is not UTF-8, by the detector orna-cli
// reads with; the page hands over the start of the file only.
std::string DetectCodePage(std::string bytes) { return cyrillic::DetectCodePage(bytes); }

// An RTF document read by orna-cli's own reader: {text (UTF-8, as a paste of
// it shows; every character Windows-1251 cannot hold already '?'),
// replaced, letters, lostLetters, and encoding when the bytes were read in
// Windows-1251 against the code page the document declares}, or {error (the
// reader's Russian reason), tooLarge}.
val ReadRtfDocument(std::string bytes) {
  val result = val::object();
  documents::DocumentText read;
  try {
    if (bytes.size() > kMaxTextBytes) documents::RefuseTooLarge();
    documents::LineBuilder lines(kMaxTextBytes, /*collapseSpaces=*/false);
    documents::ReadRtf(bytes, documents::DefaultReadBudgets(), lines, read.encoding);
    lines.Finish(read);
  } catch (const documents::ReadFailure& failure) {
    result.set("error", failure.message);
    result.set("tooLarge", failure.status == documents::ReadStatus::TooLarge);
    return result;
  }
  result.set("text", cp1251::ToUtf8(read.text));
  result.set("replaced", static_cast<double>(read.replaced));
  result.set("letters", static_cast<double>(read.letters));
  result.set("lostLetters", static_cast<double>(read.lostLetters));
  if (!read.encoding.empty()) result.set("encoding", read.encoding);
  return result;
}

// The header line of the results table's CSV, byte-order mark first, as
// orna-cli --csv prints it.
std::string CsvHeader() { return report::BatchCsvHeader(); }

EMSCRIPTEN_BINDINGS(orna_engine) {
  emscripten::function("detectCodePage", &DetectCodePage);
  emscripten::function("readRtf", &ReadRtfDocument);
  emscripten::function("csvHeader", &CsvHeader);
  emscripten::class_<WebAnalyser>("WebAnalyser")
      .constructor<>()
      .function("setListsFolder", &WebAnalyser::SetListsFolder)
      .function("setList", &WebAnalyser::SetList)
      .function("removeList", &WebAnalyser::RemoveList)
      .function("checkLists", &WebAnalyser::CheckLists)
      .function("analyse", &WebAnalyser::Analyse);
}

}  // namespace orna::web
