// _orna: the analyser as a Python extension. Each Analyser object hosts runs
// the way orna-cli does (one run state and one protocol for all its runs) and
// gives each run back as the object orna-cli --json prints for it, as Python
// values. The package orna wraps it; see orna/__init__.py.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <charconv>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "engine/file_name_topic.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/regional_settings.h"
#include "platform/text_file.h"
#include "protocol/protocol.h"

namespace py = pybind11;

namespace {

using namespace orna;

const char* const kUnclassifiedFirstLabel =
    "Результат анализа: однозначно отнести текст к свободным или формальным книжным стилям не удалось. Возможные "
    "причины: ";

struct Dialog {
  std::string caption, text;  // UTF-8
};

// Stands in for the main window: the text and topic line are the call's, the
// dialogs are kept for the result.
class PythonHost final : public RunHost {
 public:
  void Load(std::string text, std::string topic) {
    text_ = std::move(text);
    topic_ = std::move(topic);
    dialogs_.clear();
  }
  const std::vector<Dialog>& Dialogs() const { return dialogs_; }

  std::string Text() override { return std::move(text_); }
  std::string TopicLine() override { return topic_; }
  void StepProgress() override {}
  void SetProgressToMaximum() override {}
  void SetStatus(const std::string&) override {}
  void SetButtonEnabled(Button, bool) override {}
  void ClearText() override { text_.clear(); }
  void ClearTopicLine() override { topic_.clear(); }
  void ShowMessageDialog(const std::string& caption, const std::string& text) override {
    dialogs_.push_back({cp1251::ToUtf8(caption), cp1251::ToUtf8(text)});
  }
  void ShowUnclassifiedDialog() override { dialogs_.push_back({"Результат", kUnclassifiedFirstLabel}); }

 private:
  std::string text_, topic_;
  std::vector<Dialog> dialogs_;
};

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LoadFailure(const std::string& file, TextLoadStatus status, const std::string& error) {
  switch (status) {
    case TextLoadStatus::Missing: return "файл не найден: " + file;
    case TextLoadStatus::Unreadable: return "не удалось прочитать файл " + file + ": " + error;
    case TextLoadStatus::TooLarge: return "файл слишком велик (больше 128 МиБ): " + file;
    case TextLoadStatus::Binary: return "файл не похож на текст (в нём есть нулевые байты): " + file;
    case TextLoadStatus::Ok: break;
  }
  return {};
}

// OSError, or FileNotFoundError for a missing file, with the Russian message.
[[noreturn]] void ThrowLoadFailure(const std::string& file, TextLoadStatus status, const std::string& error) {
  const std::string message = LoadFailure(file, status, error);
  PyErr_SetString(status == TextLoadStatus::Missing ? PyExc_FileNotFoundError : PyExc_OSError, message.c_str());
  throw py::error_already_set();
}

struct ListErrorTag {};
py::handle listErrorType;

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::Free: return "free";
    case Verdict::Formal: return "formal";
    case Verdict::Unclassified: return "unclassified";
    case Verdict::None: break;
  }
  return nullptr;
}

// A metric the run left unset (see MarkMetricsUnset) is None.
constexpr Fixed4 kUnset = std::numeric_limits<Fixed4>::min();
py::object Metric(Fixed4 v) {
  if (v == kUnset) return py::none();
  // Through its decimal text, so that the float is the one a JSON reader of
  // orna-cli's output gets.
  const std::string text = Fixed4ToText(v, ".");
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);  // not the locale's decimal point
  return py::float_(value);
}

py::object OrNone(const std::string& utf8) { return utf8.empty() ? py::object(py::none()) : py::object(py::str(utf8)); }

class Analyser {
 public:
  Analyser(std::string listsDir, bool quiet)
      : protocol_(clock_, RegionalSettings::FromEnvironment()), quiet_(quiet) {
    options_.listsDir = std::move(listsDir);
    // No StartDir: a run leaves the process's working directory alone, and a
    // relative lists folder is taken from wherever the caller is.
    protocol_.OnAppend([this](const Protocol::Line& line) { runLines_.push_back(cp1251::ToUtf8(line.message)); });
  }

  // Analyses the bytes of a file, decoded as a file is. file names the text
  // in the result; topic is the topic line as given (UTF-8), or made from the
  // file's name when absent.
  // decoded: the bytes are already the text a file loads as (LoadText).
  py::dict Run(const std::string& bytes, const std::string& file, const std::optional<std::string>& topic,
               bool markMetricsUnset, bool decoded) {
    if (decoded) return RunText(bytes, file, topic, markMetricsUnset);
    std::string text;
    {
      py::gil_scoped_release release;
      decoded = bytes.size() <= kMaxTextBytes && DecodeTextBytes(bytes, text);
    }
    if (!decoded)
      ThrowLoadFailure(file, bytes.size() > kMaxTextBytes ? TextLoadStatus::TooLarge : TextLoadStatus::Binary, {});
    return RunText(std::move(text), file, topic, markMetricsUnset);
  }

  py::dict RunFile(const std::string& path, const std::optional<std::string>& topic, bool markMetricsUnset) {
    TextLoadResult loaded;
    {
      py::gil_scoped_release release;
      loaded = LoadTextFile(path);
    }
    if (loaded.status != TextLoadStatus::Ok) ThrowLoadFailure(path, loaded.status, loaded.error);
    return RunText(std::move(loaded.text), path, topic, markMetricsUnset);
  }

  std::string ListsDir() const { return options_.listsDir; }
  bool Quiet() const { return quiet_; }

 private:
  py::dict RunText(std::string text, const std::string& file, const std::optional<std::string>& topicUtf8,
                   bool markMetricsUnset) {
    RunOutcome outcome;
    std::string topic;
    std::size_t symbols = 0;
    std::int32_t words = 0;
    Fixed4 metrics[5];
    std::vector<Dialog> dialogs;
    std::vector<std::string> lines;
    {
      py::gil_scoped_release release;
      std::lock_guard<std::mutex> lock(mutex_);
      topic = topicUtf8 ? cp1251::Lower(cp1251::FromUtf8(*topicUtf8))
                        : cp1251::Lower(CleanFileNameTopic(state_, cp1251::FromUtf8(BaseName(file))));
      if (markMetricsUnset)
        state_.AvgWordLength = state_.LowShare = state_.HighShare = state_.ShareDifference = state_.ShareRatio = kUnset;
      host_.Load(std::move(text), topic);
      // Each result carries its own lines; the protocol itself would only grow
      // with every run of a long-lived analyser.
      protocol_.Clear();
      runLines_.clear();
      outcome = Analysis(state_, host_, protocol_, options_, quiet_);
      symbols = state_.SourceText.size();
      words = state_.WordCount;
      const Fixed4 values[5] = {state_.AvgWordLength, state_.LowShare, state_.HighShare, state_.ShareDifference,
                                state_.ShareRatio};
      std::copy(std::begin(values), std::end(values), metrics);
      dialogs = host_.Dialogs();
      lines = std::move(runLines_);
      runLines_.clear();
    }
    py::dict o;
    o["file"] = cp1251::ToUtf8(cp1251::FromUtf8(file));
    o["topic"] = cp1251::ToUtf8(topic);
    const char* verdict = VerdictName(outcome.verdict);
    o["verdict"] = verdict ? py::object(py::str(verdict)) : py::object(py::none());
    o["decided_at"] = OrNone(outcome.decidedAt);
    o["stopped"] = OrNone(cp1251::ToUtf8(outcome.stoppedLine));
    py::dict m;
    m["symbols"] = symbols;
    m["service_symbols"] = outcome.serviceSymbols;
    m["words"] = words;
    m["avg_word_length"] = Metric(metrics[0]);
    m["low_share"] = Metric(metrics[1]);
    m["high_share"] = Metric(metrics[2]);
    m["share_difference"] = Metric(metrics[3]);
    m["share_ratio"] = Metric(metrics[4]);
    o["metrics"] = m;
    py::list d;
    for (const Dialog& dialog : dialogs) {
      py::dict one;
      one["caption"] = dialog.caption;
      one["text"] = dialog.text;
      d.append(one);
    }
    o["dialogs"] = d;
    py::list p;
    for (const std::string& line : lines) p.append(line);
    o["protocol"] = p;
    if (outcome.listError) {
      // The word list's own message, from the run's error dialog.
      const std::string message = dialogs.empty() ? cp1251::ToUtf8(outcome.stoppedLine) : dialogs.back().text;
      py::object error = listErrorType(message);
      error.attr("result") = o;
      PyErr_SetObject(error.get_type().ptr(), error.ptr());
      throw py::error_already_set();
    }
    return o;
  }

  std::mutex mutex_;  // one run at a time on this run state
  SystemClock clock_;
  Protocol protocol_;
  RunState state_;
  PythonHost host_;
  AnalysisOptions options_;
  bool quiet_;
  std::vector<std::string> runLines_;
};

// A text file loaded as a run takes it (Windows-1251, CR LF), for Run with
// decoded set; refused as orna-cli refuses it.
py::bytes LoadText(const std::string& path) {
  TextLoadResult loaded;
  {
    py::gil_scoped_release release;
    loaded = LoadTextFile(path);
  }
  if (loaded.status != TextLoadStatus::Ok) ThrowLoadFailure(path, loaded.status, loaded.error);
  return py::bytes(loaded.text);
}

}  // namespace

PYBIND11_MODULE(_orna, m) {
  m.doc() = "The compiled core of the package orna; use orna itself.";
  static py::exception<ListErrorTag> listError(m, "ListError", PyExc_Exception);
  listErrorType = listError;
  listError.doc() =
      "A word list exists but cannot be read, or the reliable-group list holds a threshold that is not a number. "
      "The message is the run's error dialog; the attribute result holds the run as far as it went.";

  py::class_<Analyser>(m, "Analyser")
      .def(py::init<std::string, bool>(), py::arg("lists_dir"), py::arg("quiet"))
      .def("run", &Analyser::Run, py::arg("data"), py::arg("file"), py::arg("topic"), py::arg("mark_metrics_unset"),
           py::arg("decoded"))
      .def("run_file", &Analyser::RunFile, py::arg("path"), py::arg("topic"), py::arg("mark_metrics_unset"))
      .def_property_readonly("lists_dir", &Analyser::ListsDir)
      .def_property_readonly("quiet", &Analyser::Quiet);
  m.def("load_text", &LoadText, py::arg("path"));
  m.attr("MAX_TEXT_BYTES") = kMaxTextBytes;
}
