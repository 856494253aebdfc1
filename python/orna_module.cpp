// _orna: the analyser as a Python extension. Each Analyser object hosts runs
// the way orna-cli does (one run state and one protocol for all its runs) and
// gives each run back as the object orna-cli --json prints for it, as Python
// values. The package orna wraps it; see orna/__init__.py.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/folder_listing.h"
#include "documents/document_text.h"
#include "platform/version.h"
#include "engine/run/analysis.h"
#include "engine/run/decision_rules.h"
#include "engine/explain/explain.h"
#include "engine/lists/lists_cache.h"
#include "engine/run/file_name_topic.h"
#include "engine/lists/lists_check.h"
#include "engine/lists/word_list.h"
#include "engine/run/run_trace.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/regional_settings.h"
#include "platform/text_file.h"
#include "protocol/protocol.h"
#include "report/json_report.h"
#include "report/recorded_run.h"
#include "service/analyse_document.h"

namespace py = pybind11;

namespace {

using namespace orna;

py::handle listErrorType;

// The text buffers an analyser keeps between runs: enough for the copies of
// an ordinary text (a few MB), so that runs of many texts reuse them.
constexpr std::size_t kKeptBufferBytes = 32u << 20;

// A message that names a file, as a str: the path's bytes need not be
// UTF-8, and those that are not show as os.fsdecode shows them (a strict
// decoding would fail, and the message with it).
py::str FileMessage(const std::string& message) {
  PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "surrogateescape");
  if (!text) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// The errno of a file the reader could not load: the system's for a file
// that is missing or cannot be read, and the nearest one for what the
// reader itself refuses (too large, not a text, a document it cannot read).
int LoadFailureErrno(const documents::DocumentText& loaded) {
  switch (loaded.status) {
    case documents::ReadStatus::Missing:
      return ENOENT;
    case documents::ReadStatus::Unreadable:
      return loaded.errorCode > 0 ? static_cast<int>(loaded.errorCode) : EIO;
    case documents::ReadStatus::TooLarge:
      return EFBIG;
    case documents::ReadStatus::Binary:
      return EINVAL;
    case documents::ReadStatus::Refused:
      return ENOTSUP;
    case documents::ReadStatus::Ok:
      break;
  }
  return 0;
}

// Makes the OSError of a file that could not be read: the package's
// FileReadError classes, which keep orna-cli's message as their text and set
// errno and filename, once the package has registered them; a plain OSError
// or FileNotFoundError with the message before that.
// Kept for the life of the process: the module is never unloaded.
PyObject* fileErrorFactory = nullptr;

py::object FileError(int code, const std::string& file, const std::string& message) {
  py::object name = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeFSDefaultAndSize(file.data(), static_cast<Py_ssize_t>(file.size())));
  if (!name) throw py::error_already_set();
  if (fileErrorFactory) return py::reinterpret_borrow<py::object>(fileErrorFactory)(code, FileMessage(message), name);
  py::object error = py::reinterpret_borrow<py::object>(code == ENOENT ? PyExc_FileNotFoundError
                                                                       : PyExc_OSError)(FileMessage(message));
  return error;
}

py::object LoadFailureError(const std::string& file, const documents::DocumentText& loaded) {
  return FileError(LoadFailureErrno(loaded), file, documents::DocumentReadFailure(file, loaded));
}

// OSError, or FileNotFoundError for a missing file, with orna-cli's message.
[[noreturn]] void ThrowLoadFailure(const std::string& file, const documents::DocumentText& loaded) {
  py::object error = LoadFailureError(file, loaded);
  PyErr_SetObject(error.get_type().ptr(), error.ptr());
  throw py::error_already_set();
}

// The reader options of an encoding as the caller named it; ValueError, with
// orna-cli's message, for a name that is not one of the known encodings (the
// reader knows a few more, for the charsets documents declare, which a
// Russian text is never read in).
documents::ReadOptions ReadOptionsFor(const std::optional<std::string>& encoding) {
  documents::ReadOptions options;
  if (encoding) {
    options.encoding = documents::ChosenEncodingName(*encoding);
    if (options.encoding.empty()) throw py::value_error(documents::UnknownEncodingMessage(*encoding));
  }
  return options;
}

// What the reader found, as the run's record keeps it.
report::SourceRecord SourceRecordOf(const documents::DocumentText& loaded) {
  return {true, loaded.format, loaded.encoding == "ascii" ? "windows-1251" : loaded.encoding, loaded.replaced};
}

// The warning orna-cli prints on standard error goes to Python's warnings.
void WarnAboutLostLetters(const std::string& file, const documents::DocumentText& loaded) {
  if (!loaded.ManyLettersLost()) return;
  const py::str message = FileMessage(documents::LostLettersWarning(file, loaded));
  if (PyErr_WarnFormat(PyExc_UserWarning, 1, "%U", message.ptr()) != 0) throw py::error_already_set();
}

py::object ToPython(const nlohmann::ordered_json& j) {
  using Type = nlohmann::ordered_json::value_t;
  switch (j.type()) {
    case Type::boolean:
      return py::bool_(j.get<bool>());
    case Type::number_integer:
      return py::int_(j.get<std::int64_t>());
    case Type::number_unsigned:
      return py::int_(j.get<std::uint64_t>());
    case Type::number_float:
      return py::float_(j.get<double>());
    case Type::string:
      return py::str(j.get_ref<const std::string&>());
    case Type::array: {
      py::list list;
      for (const auto& item : j) list.append(ToPython(item));
      return list;
    }
    case Type::object: {
      py::dict dict;
      for (const auto& [key, value] : j.items()) dict[py::str(key)] = ToPython(value);
      return dict;
    }
    default:
      return py::none();
  }
}

// The empty-topic gate writes no protocol line, only its warning; a frame
// filtered on "stopped" would otherwise count such a run as neither stopped
// nor decided. The warning in UTF-8, for such a run.
std::optional<std::string> GateWarning(const report::RunRecord& record) {
  if (record.outcome.steps.stop == RunStop::InputChecks && record.outcome.stoppedLine.empty() &&
      !record.dialogs.empty())
    return cp1251::ToUtf8(record.dialogs.back().text);
  return std::nullopt;
}

// The rows of one partition of orna.dask, kept in C++ while the runs go on
// (without the GIL) and handed over as the columns of its frame: each field
// as orna-cli --json has it, a metric the run carried over as NaN, the
// empty-topic gate's warning as "stopped", and a file that could not be read
// as a row of its path and message alone.
class PartitionRows {
 public:
  explicit PartitionRows(bool details) : details_(details) {}

  void Reserve(size_t n) { rows_.reserve(n); }

  void AddError(const std::string& path, const std::string& message) {
    Row row;
    row.path = path;
    row.error = message;
    rows_.push_back(std::move(row));
  }

  // A row of a file the client could not load, with the client's message;
  // the object stays with the caller, which keeps it past Columns.
  void AddError(const std::string& path, const py::object* message) {
    Row row;
    row.path = path;
    row.givenError = message;
    rows_.push_back(std::move(row));
  }

  void Add(const std::string& path, report::RunRecord& record) {
    Row row;
    row.path = path;
    row.run = true;
    row.file = cp1251::ToUtf8(record.file);
    row.topic = cp1251::ToUtf8(record.topic);
    row.verdict = VerdictCode(record.outcome.verdict);
    row.decidedAt = cp1251::ToUtf8(StepSpelling(record.outcome.decidedAt));
    if (const std::optional<std::string> gate = GateWarning(record))
      row.stopped = *gate;
    else
      row.stopped = cp1251::ToUtf8(record.outcome.stoppedLine);
    const report::RunFigures& f = record.figures;
    row.symbols = static_cast<std::int64_t>(f.symbols);
    row.serviceSymbols = f.serviceSymbols;
    row.words = f.words;
    report::RunFigures figures = f;
    for (size_t i = 0; i < std::size(kRunMetrics); ++i) {
      const Metric metric = kRunMetrics[i];
      row.metrics[i] = SourceOf(record.outcome, metric) == MetricSource::CarriedOver
                           ? std::nan("")
                           : static_cast<double>(report::MetricIn(figures, metric)) / 10000.0;
    }
    row.source = record.source;
    if (details_) {
      row.dialogs = std::move(record.dialogs);
      row.protocol = std::move(record.protocol);
    }
    rows_.push_back(std::move(row));
  }

  // {column: values}: lists for the object columns, the verdict's codes
  // (-1 for none), (values, mask) for the nullable counts, floats with NaN.
  py::dict Columns(bool keepErrors) const {
    const size_t n = rows_.size();
    py::list file(n), topic(n), decidedAt(n), stopped(n), format(n), encoding(n), error(n);
    py::array_t<std::int8_t> verdict(n);
    NullableInts symbols(n), serviceSymbols(n), words(n), replaced(n);
    std::vector<py::array_t<double>> metrics;
    for (size_t i = 0; i < std::size(kRunMetrics); ++i) metrics.emplace_back(n);
    py::list dialogs(details_ ? n : 0), protocol(details_ ? n : 0);
    const auto textOrNone = [](const std::string& utf8) -> py::object {
      return utf8.empty() ? py::object(py::none()) : py::object(py::str(utf8));
    };
    for (size_t r = 0; r < n; ++r) {
      const Row& row = rows_[r];
      if (!row.run) {
        // os.fsdecode's form of the path, as a row the client made would have.
        py::object name = py::reinterpret_steal<py::object>(
            PyUnicode_DecodeFSDefaultAndSize(row.path.data(), static_cast<Py_ssize_t>(row.path.size())));
        if (!name) throw py::error_already_set();
        file[r] = name;
        for (py::list* column : {&topic, &decidedAt, &stopped, &format, &encoding}) (*column)[r] = py::none();
        if (row.givenError)
          error[r] = *row.givenError;
        else
          error[r] = FileMessage(row.error);
        verdict.mutable_at(r) = -1;
        symbols.Set(r, std::nullopt), serviceSymbols.Set(r, std::nullopt), words.Set(r, std::nullopt);
        replaced.Set(r, std::nullopt);
        for (auto& m : metrics) m.mutable_at(r) = std::nan("");
        if (details_) {
          dialogs[r] = py::none();
          protocol[r] = py::none();
        }
        continue;
      }
      file[r] = py::str(row.file);
      topic[r] = py::str(row.topic);
      decidedAt[r] = textOrNone(row.decidedAt);
      stopped[r] = textOrNone(row.stopped);
      error[r] = py::none();
      verdict.mutable_at(r) = row.verdict;
      symbols.Set(r, row.symbols), serviceSymbols.Set(r, row.serviceSymbols), words.Set(r, row.words);
      for (size_t i = 0; i < metrics.size(); ++i) metrics[i].mutable_at(r) = row.metrics[i];
      if (row.source.known) {
        format[r] = py::str(row.source.format);
        encoding[r] = textOrNone(row.source.encoding);
        replaced.Set(r, static_cast<std::int64_t>(row.source.replaced));
      } else {
        format[r] = py::none();
        encoding[r] = py::none();
        replaced.Set(r, std::nullopt);
      }
      if (details_) {
        py::list d;
        for (const report::DialogRecord& dialog : row.dialogs) {
          py::dict one;
          one["caption"] = py::str(cp1251::ToUtf8(dialog.caption));
          one["text"] = py::str(cp1251::ToUtf8(dialog.text));
          d.append(std::move(one));
        }
        dialogs[r] = std::move(d);
        py::list p(row.protocol.size());
        for (size_t i = 0; i < row.protocol.size(); ++i) p[i] = py::str(cp1251::ToUtf8(row.protocol[i]));
        protocol[r] = std::move(p);
      }
    }
    py::dict columns;
    columns["file"] = file;
    columns["topic"] = topic;
    columns["verdict"] = verdict;
    columns["decided_at"] = decidedAt;
    columns["stopped"] = stopped;
    columns["symbols"] = symbols.Python();
    columns["service_symbols"] = serviceSymbols.Python();
    columns["words"] = words.Python();
    for (size_t i = 0; i < metrics.size(); ++i) columns[report::MetricKey(kRunMetrics[i])] = metrics[i];
    columns["format"] = format;
    columns["encoding"] = encoding;
    columns["replaced"] = replaced.Python();
    if (details_) {
      columns["dialogs"] = dialogs;
      columns["protocol"] = protocol;
    }
    if (keepErrors) columns["error"] = error;
    return columns;
  }

 private:
  struct Row {
    std::string path;  // as given; names a row of a file that could not be read
    bool run = false;
    std::string error;                            // the reader's message, or
    const py::object* givenError = nullptr;       // the client's
    std::string file, topic, decidedAt, stopped;  // UTF-8; empty: none
    std::int8_t verdict = -1;
    std::int64_t symbols = 0, serviceSymbols = 0, words = 0;
    double metrics[std::size(kRunMetrics)] = {};
    report::SourceRecord source;
    std::vector<report::DialogRecord> dialogs;
    std::vector<std::string> protocol;
  };

  // A nullable integer column: values and a mask of the missing ones, as
  // pandas.arrays.IntegerArray takes them.
  struct NullableInts {
    explicit NullableInts(size_t n) : values(n), mask(n) {}
    void Set(size_t r, std::optional<std::int64_t> value) {
      values.mutable_at(r) = value.value_or(0);
      mask.mutable_at(r) = !value.has_value();
    }
    py::tuple Python() const { return py::make_tuple(values, mask); }
    py::array_t<std::int64_t> values;
    py::array_t<bool> mask;
  };

  // The verdict's place among orna.dask.VERDICTS.
  static std::int8_t VerdictCode(Verdict verdict) {
    switch (verdict) {
      case Verdict::Free:
        return 0;
      case Verdict::Formal:
        return 1;
      case Verdict::Unclassified:
        return 2;
      case Verdict::None:
        break;
    }
    return -1;
  }

  bool details_;
  std::vector<Row> rows_;
};

class Analyser {
 public:
  Analyser(std::string listsDir, bool quiet) : quiet_(quiet) { lists_.folder = std::move(listsDir); }

  // Analyses the bytes of a file, decoded as a file is (or, with decoded, the
  // text load_text gave). file names the text in the result; topic is the
  // topic line as given (UTF-8), or made from the file's name when absent.
  // With decoded, source is what load_text found: (format, encoding, replaced).
  // With annotated, (that dict, the names of the metrics the run carried over).
  py::object Run(const std::string& bytes, const std::string& file, const std::optional<std::string>& topic,
                 bool carriedAsNone, bool decoded, const std::optional<std::string>& encoding,
                 const std::optional<py::tuple>& source, std::uint32_t explainWindow, bool annotated) {
    if (decoded) {
      documents::DocumentText text;
      text.text = bytes;
      if (source && source->size() == 3) {
        text.format = (*source)[0].cast<std::string>();
        text.encoding = (*source)[1].is_none() ? std::string() : (*source)[1].cast<std::string>();
        text.replaced = (*source)[2].cast<std::uint64_t>();
      }
      return RunText(std::move(text), file, topic, carriedAsNone, {}, explainWindow, annotated);
    }
    const documents::ReadOptions options = ReadOptionsFor(encoding);
    documents::DocumentText loaded;
    {
      py::gil_scoped_release release;
      if (bytes.size() > kMaxTextBytes)
        loaded.status = documents::ReadStatus::TooLarge;
      else
        loaded = documents::ReadDocumentBytes(bytes, options);
    }
    if (loaded.status != documents::ReadStatus::Ok) ThrowLoadFailure(file, loaded);
    WarnAboutLostLetters(file, loaded);
    return RunText(std::move(loaded), file, topic, carriedAsNone, options.encoding, explainWindow, annotated);
  }

  py::object RunFile(const std::string& path, const std::optional<std::string>& topic, bool carriedAsNone,
                     const std::optional<std::string>& encoding, std::uint32_t explainWindow, bool annotated) {
    const documents::ReadOptions options = ReadOptionsFor(encoding);
    documents::DocumentText loaded;
    {
      py::gil_scoped_release release;
      loaded = documents::ReadDocumentFile(path, options);
    }
    if (loaded.status != documents::ReadStatus::Ok) ThrowLoadFailure(path, loaded);
    WarnAboutLostLetters(path, loaded);
    return RunText(std::move(loaded), path, topic, carriedAsNone, options.encoding, explainWindow, annotated);
  }

  // One partition of orna.dask: its items run one after another on this
  // analyser, as run_file or run with decoded would run them, with the
  // metrics a run carried over as missing; the rows come back as the columns
  // of the partition's frame, not as one dict per file, and the GIL stays
  // released from the first run to the last.
  //
  // An item is (path, None) for a file read here, (path, (text, format,
  // encoding, replaced)) for a text the client loaded, (path, bytes) for the
  // bytes of a file or a text in memory, read as the file's bytes would be,
  // (path, message) for a file the client could not load (a row of its own),
  // or (path, exception) for one that ends the partition. A third member, the
  // topic line of that item, stands for the partition's topic. A file that cannot be read here is a
  // row with its message in "error" when keepErrors, and otherwise ends the
  // partition with its OSError, as does a word list that cannot be read with
  // its ListError: the rows before it come back with that error, which is
  // returned, not raised. Gives (columns, that error or None, how many files
  // were missing here), the last for a caller that tries another worker.
  py::tuple RunPartition(const py::list& items, const std::optional<std::string>& topic,
                         const std::optional<std::string>& encoding, bool details, bool keepErrors) {
    struct Item {
      enum class Kind { Read, Loaded, Bytes, ErrorRow, End } kind;
      std::string path;
      std::optional<std::string> topic;  // UTF-8; none: the partition's
      bool ownTopic = false;
      const char* text = nullptr;  // Loaded, Bytes: the bytes of a Python bytes object the list keeps alive
      size_t size = 0;
      report::SourceRecord source;
      py::object message;  // ErrorRow: the client's message, a str
      py::object end;      // End: the exception that ends the partition
    };
    std::vector<Item> work;
    work.reserve(items.size());
    bool reads = false;
    for (const py::handle entry : items) {
      const py::tuple pair = py::reinterpret_borrow<py::tuple>(entry);
      Item item;
      item.path = pair[0].cast<std::string>();
      if (pair.size() > 2) {
        item.ownTopic = true;
        if (!pair[2].is_none()) item.topic = pair[2].cast<std::string>();
      }
      const py::handle payload = pair[1];
      if (payload.is_none()) {
        item.kind = Item::Kind::Read;
        reads = true;
      } else if (py::isinstance<py::bytes>(payload)) {
        item.kind = Item::Kind::Bytes;
        char* data = nullptr;
        Py_ssize_t size = 0;
        if (PyBytes_AsStringAndSize(payload.ptr(), &data, &size) != 0) throw py::error_already_set();
        item.text = data;
        item.size = static_cast<size_t>(size);
        reads = true;
      } else if (py::isinstance<py::tuple>(payload)) {
        const py::tuple loaded = py::reinterpret_borrow<py::tuple>(payload);
        item.kind = Item::Kind::Loaded;
        const py::bytes text = loaded[0];
        char* data = nullptr;
        Py_ssize_t size = 0;
        if (PyBytes_AsStringAndSize(text.ptr(), &data, &size) != 0) throw py::error_already_set();
        item.text = data;
        item.size = static_cast<size_t>(size);
        if (loaded.size() == 4)
          item.source = {true, loaded[1].cast<std::string>(),
                         loaded[2].is_none() ? std::string() : loaded[2].cast<std::string>(),
                         loaded[3].cast<std::uint64_t>()};
      } else if (py::isinstance<py::str>(payload)) {
        item.kind = Item::Kind::ErrorRow;
        item.message = py::reinterpret_borrow<py::object>(payload);
      } else {
        item.kind = Item::Kind::End;
        item.end = py::reinterpret_borrow<py::object>(payload);
      }
      const bool ends = item.kind == Item::Kind::End;
      work.push_back(std::move(item));
      if (ends) break;  // nothing after it runs
    }
    // An unknown encoding fails the partition as the first file read would.
    const documents::ReadOptions options = reads ? ReadOptionsFor(encoding) : documents::ReadOptions();

    PartitionRows rows(details);
    rows.Reserve(work.size());
    std::optional<report::RunRecord> listErrorRun;
    std::optional<py::error_already_set> warningFailed;
    py::object end;
    size_t missing = 0;
    {
      py::gil_scoped_release release;
      std::lock_guard<std::mutex> lock(mutex_);
      for (Item& item : work) {
        if (item.kind == Item::Kind::ErrorRow) {
          rows.AddError(item.path, &item.message);
          continue;
        }
        if (item.kind == Item::Kind::End) {
          py::gil_scoped_acquire acquire;
          end = std::move(item.end);
          break;
        }
        documents::DocumentText text;
        std::string forcedEncoding;
        if (item.kind == Item::Kind::Read || item.kind == Item::Kind::Bytes) {
          documents::DocumentText loaded;
          if (item.kind == Item::Kind::Read)
            loaded = documents::ReadDocumentFile(item.path, options);
          else if (item.size > kMaxTextBytes)
            loaded.status = documents::ReadStatus::TooLarge;
          else
            loaded = documents::ReadDocumentBytes(std::string(item.text, item.size), options);
          if (loaded.status != documents::ReadStatus::Ok) {
            if (loaded.status == documents::ReadStatus::Missing) ++missing;
            if (keepErrors) {
              rows.AddError(item.path, documents::DocumentReadFailure(item.path, loaded));
              continue;
            }
            py::gil_scoped_acquire acquire;
            end = LoadFailureError(item.path, loaded);
            break;
          }
          if (loaded.ManyLettersLost()) {
            py::gil_scoped_acquire acquire;
            try {
              WarnAboutLostLetters(item.path, loaded);
            } catch (py::error_already_set& e) {  // a filter that makes the warning an error
              warningFailed.emplace(std::move(e));
              break;
            }
          }
          text = std::move(loaded);
          forcedEncoding = options.encoding;
        } else {
          text.text.assign(item.text, item.size);
          text.format = item.source.format;
          text.encoding = item.source.encoding;
          text.replaced = item.source.replaced;
        }
        report::RunRecord record =
            Record(std::move(text), item.path, item.ownTopic ? item.topic : topic, forcedEncoding);
        if (record.outcome.listError) {
          listErrorRun.emplace(std::move(record));
          break;
        }
        rows.Add(item.path, record);
      }
    }
    if (warningFailed) throw std::move(*warningFailed);
    if (listErrorRun)
      end = ListErrorOf(*listErrorRun, ResultOf(*listErrorRun, report::JsonReport(*listErrorRun), true));
    return py::make_tuple(rows.Columns(keepErrors), end ? end : py::none(), missing);
  }

  // The lists' contents by file name, used instead of the files of the
  // lists folder (which still names them in messages).
  void SetListBytes(const std::map<std::string, py::bytes>& lists) {
    auto bytes = std::make_shared<ListBytes>();
    for (const auto& [name, data] : lists) (*bytes)[name] = std::string(data);
    std::lock_guard<std::mutex> lock(mutex_);
    lists_.bytes = std::move(bytes);
  }

  std::string ListsDir() const { return lists_.folder; }
  bool Quiet() const { return quiet_; }

 private:
  // A metric that a run did not reach keeps the value of the run before it.
  // Where the runs of one sequence are spread over several analysers, the
  // caller asks for the metrics the run carried over as None, and carries
  // them over itself in the sequence's order.
  // explainWindow: 0 for no explanation, else the profile's window in words.
  py::object RunText(documents::DocumentText text, const std::string& file, const std::optional<std::string>& topic,
                     bool carriedAsNone, const std::string& forcedEncoding, std::uint32_t explainWindow,
                     bool annotated) {
    report::RunRecord record;
    nlohmann::ordered_json json;
    {
      py::gil_scoped_release release;
      std::lock_guard<std::mutex> lock(mutex_);
      record = Record(std::move(text), file, topic, forcedEncoding, explainWindow);
      json = report::JsonReport(record);
      if (record.explanation) json["explain"] = report::ExplainJson(*record.explanation);
    }
    py::dict result = ResultOf(record, json, carriedAsNone);
    if (record.outcome.listError) {
      py::object error = ListErrorOf(record, result);
      PyErr_SetObject(error.get_type().ptr(), error.ptr());
      throw py::error_already_set();
    }
    if (!annotated) return result;
    py::list carried;
    for (const Metric metric : kRunMetrics)
      if (SourceOf(record.outcome, metric) == MetricSource::CarriedOver)
        carried.append(py::str(report::MetricKey(metric)));
    return py::make_tuple(result, carried);
  }

  // One run of a text the module read (or was handed) on this analyser's
  // session, through the analysis service: the topic line, the run, its
  // trace and explanation (explainWindow 0: none) and the record. The caller
  // holds mutex_ and has released the GIL.
  report::RunRecord Record(documents::DocumentText text, const std::string& file,
                           const std::optional<std::string>& topic, const std::string& forcedEncoding,
                           std::uint32_t explainWindow = 0) {
    service::DocumentRequest request;
    request.path = file;
    request.text = std::move(text);
    request.topic = topic;
    request.encoding = forcedEncoding;
    request.quiet = quiet_;
    request.explain = explainWindow != 0;
    if (explainWindow) request.explainWindow = explainWindow;
    request.lists = lists_;
    service::DocumentRun run = session_.Analyse(std::move(request));
    // A worker that met one huge text does not keep its memory for the
    // rest of its life: a few copies of a 120 MiB text go back at once.
    session_.ReleaseBuffersAbove(kKeptBufferBytes);
    return std::move(run.record);
  }

  // The run as Python values: the object of orna-cli --json, and, with
  // carriedAsNone, what the run did not compute itself as None.
  static py::dict ResultOf(const report::RunRecord& record, const nlohmann::ordered_json& json, bool carriedAsNone) {
    py::dict result = ToPython(json);
    py::dict metrics = result["metrics"];
    if (carriedAsNone) {
      for (const Metric metric : kRunMetrics)
        if (SourceOf(record.outcome, metric) == MetricSource::CarriedOver)
          metrics[report::MetricKey(metric)] = py::none();
      if (const std::optional<std::string> gate = GateWarning(record)) result["stopped"] = py::str(*gate);
    }
    return result;
  }

  // The ListError of a run stopped by a word list: the list's own message,
  // from the run's error dialog, and the run as far as it went.
  static py::object ListErrorOf(const report::RunRecord& record, const py::dict& result) {
    const std::string message =
        cp1251::ToUtf8(record.dialogs.empty() ? record.outcome.stoppedLine : record.dialogs.back().text);
    py::object error = listErrorType(message);
    error.attr("result") = result;
    return error;
  }

  std::mutex mutex_;  // one run at a time on this session
  SystemClock clock_;
  // No start folder: a run leaves the process's working directory alone, and
  // a relative lists folder is taken from wherever the caller is. The
  // session keeps the lists of a folder between runs and reads a list again
  // only when its file changed.
  service::AnalysisSession session_{clock_, RegionalSettings::FromEnvironment(), std::string()};
  service::ListsSource lists_;
  bool quiet_;
};

// A file loaded as a run takes it (Windows-1251, CR LF), for Run with decoded
// set, with what the reader found: (text, format, encoding, replaced);
// refused as orna-cli refuses it.
py::tuple LoadText(const std::string& path, const std::optional<std::string>& encoding) {
  const documents::ReadOptions options = ReadOptionsFor(encoding);
  documents::DocumentText loaded;
  {
    py::gil_scoped_release release;
    loaded = documents::ReadDocumentFile(path, options);
  }
  if (loaded.status != documents::ReadStatus::Ok) ThrowLoadFailure(path, loaded);
  WarnAboutLostLetters(path, loaded);
  const report::SourceRecord source = SourceRecordOf(loaded);
  return py::make_tuple(py::bytes(loaded.text), source.format,
                        source.encoding.empty() ? py::object(py::none()) : py::object(py::str(source.encoding)),
                        source.replaced);
}

[[noreturn]] void ThrowListError(const std::string& message) {
  py::object error = listErrorType(message);
  error.attr("result") = py::none();
  PyErr_SetObject(error.get_type().ptr(), error.ptr());
  throw py::error_already_set();
}

// Refuses a lists folder that would stop every run, before any run:
// FileNotFoundError for what is missing, ListError for what cannot be read.
void CheckLists(const std::string& folder) {
  ListsCheck check;
  {
    py::gil_scoped_release release;
    check = CheckListsFolder(folder);
  }
  switch (check.problem) {
    case ListsCheck::Problem::None:
      return;
    case ListsCheck::Problem::MissingFolder:
    case ListsCheck::Problem::MissingList:
      PyErr_SetString(PyExc_FileNotFoundError, check.message.c_str());
      throw py::error_already_set();
    case ListsCheck::Problem::UnreadableList:
    case ListsCheck::Problem::BadThreshold:
      break;
  }
  ThrowListError(check.message);
}

struct ListErrorTag {};

}  // namespace

PYBIND11_MODULE(_orna, m) {
  m.doc() = "The compiled core of the package orna; use orna itself.";
  m.attr("__version__") = orna::kVersion;
  static py::exception<ListErrorTag> listError(m, "ListError", PyExc_Exception);
  listErrorType = listError;
  listError.doc() =
      "A word list exists but cannot be read, or the reliable-group list holds a threshold that is not a number. "
      "The message is the run's error dialog; the attribute result holds the run as far as it went.";

  py::class_<Analyser>(m, "Analyser")
      .def(py::init<std::string, bool>(), py::arg("lists_dir"), py::arg("quiet"))
      .def("run", &Analyser::Run, py::arg("data"), py::arg("file"), py::arg("topic"), py::arg("carried_as_none"),
           py::arg("decoded"), py::arg("encoding") = py::none(), py::arg("source") = py::none(),
           py::arg("explain_window") = 0, py::arg("annotated") = false)
      .def("run_file", &Analyser::RunFile, py::arg("path"), py::arg("topic"), py::arg("carried_as_none"),
           py::arg("encoding") = py::none(), py::arg("explain_window") = 0, py::arg("annotated") = false)
      .def("run_partition", &Analyser::RunPartition, py::arg("items"), py::arg("topic"), py::arg("encoding"),
           py::arg("details"), py::arg("keep_errors"))
      .def("set_list_bytes", &Analyser::SetListBytes, py::arg("lists"))
      .def_property_readonly("lists_dir", &Analyser::ListsDir)
      .def_property_readonly("quiet", &Analyser::Quiet);
  m.def("load_text", &LoadText, py::arg("path"), py::arg("encoding") = py::none());
  // The texts of a folder as orna-cli --batch lists them (names without the
  // folder), or None when the folder cannot be listed.
  // Bytes, as os.listdir gives for a bytes folder: a name need not be UTF-8.
  m.def(
      "list_batch_folder",
      [](const std::string& folder, bool documents) -> py::object {
        std::optional<std::vector<std::string>> names;
        {
          py::gil_scoped_release release;
          std::function<bool(const std::string&)> alsoTake;
          if (documents) alsoTake = [](const std::string& name) { return documents::HasDocumentExtension(name); };
          names = batch::ListBatchFolder(folder, alsoTake);
        }
        if (!names) return py::none();
        py::list out;
        for (const std::string& name : *names) out.append(py::bytes(name));
        return out;
      },
      py::arg("folder"), py::arg("documents") = false);
  m.def("check_lists", &CheckLists, py::arg("folder"));
  // Whether a folder's file of that name is a document orna-cli --batch --documents takes.
  m.def(
      "has_document_extension", [](const std::string& name) { return documents::HasDocumentExtension(name); },
      py::arg("name"));
  m.def(
      "check_encoding", [](const std::string& name) { ReadOptionsFor(name); }, py::arg("name"));
  // The class maker of the errors of files that cannot be read, which the
  // package gives: (errno, message, filename) -> the exception.
  m.def(
      "set_file_error",
      [](py::object factory) {
        Py_XDECREF(fileErrorFactory);
        fileErrorFactory = factory.release().ptr();
      },
      py::arg("factory"));
  // The error of a file that could not be opened or read elsewhere (through
  // fsspec, say), with orna-cli's message for that errno.
  m.def(
      "read_failure",
      [](const std::string& path, int code) {
        documents::DocumentText failed;
        failed.status = code == ENOENT ? documents::ReadStatus::Missing : documents::ReadStatus::Unreadable;
        failed.errorCode = code;
        failed.error = fs::ReadErrorText(code);
        return LoadFailureError(path, failed);
      },
      py::arg("path"), py::arg("errno"));
  m.attr("MAX_TEXT_BYTES") = kMaxTextBytes;
  // The seven list files, in the order the engine reads them.
  py::tuple listNames(std::size(lists::kAll));
  for (size_t i = 0; i < std::size(lists::kAll); ++i) listNames[i] = py::str(lists::kAll[i]);
  m.attr("LIST_NAMES") = listNames;

  // What a run is judged against, as the engine has it: the figures in the
  // units of the metrics (per cent for the shares), the steps as the
  // protocol spells them.
  const auto real = [](Fixed4 value) { return static_cast<double>(value) / 10000.0; };
  m.attr("MIN_TEXT_BYTES") = kMinTextBytes;
  m.attr("MIN_WORDS") = kMinWords;
  m.attr("MIN_AVG_WORD_LENGTH") = real(kMinAvgWordLength);
  m.attr("FORMAL_AVG_WORD_LENGTH") = real(kFormalAvgWordLength);
  m.attr("MIN_GROUP_SHARE") = real(kMinGroupShare);
  m.attr("NEUTRAL_SHARE_DIFFERENCE") = real(kNeutralShareDifference);
  m.attr("FORMAL_SHARE_DIFFERENCE") = real(kFormalShareDifference);
  m.attr("FREE_HIGH_SHARE") = real(kFreeHighShare);
  m.attr("FREE_SHARE_RATIO") = real(kFreeShareRatio);
  m.attr("FREE_VOTES_NEEDED") = kFreeVotesNeeded;
  py::tuple deciding(std::size(kDecidingSteps));
  for (size_t i = 0; i < std::size(kDecidingSteps); ++i)
    deciding[i] = py::str(std::string(StepSpelling(kDecidingSteps[i])));
  m.attr("DECIDING_STEPS") = deciding;
  py::tuple carried(std::size(kRunMetrics));
  for (size_t i = 0; i < std::size(kRunMetrics); ++i) carried[i] = py::str(report::MetricKey(kRunMetrics[i]));
  m.attr("CARRIED_METRICS") = carried;
}
