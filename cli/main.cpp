// orna-cli: the analyser without windows, for scripts, batch jobs and checks.
// It hosts each run the way the main window does: the text box is the file's
// text, the topic line is --topic or made from the file's name, the protocol
// goes to standard output and the dialogs to standard error.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <mutex>
#include <thread>
#include <iterator>
#include <string>
#include <vector>

#include "cli/json_writer.h"
#include "engine/analysis.h"
#include "engine/file_name_topic.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/regional_settings.h"
#include "platform/text_file.h"
#include "protocol/protocol.h"

namespace {

using namespace orna;

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitUnreadableFile = 3;
constexpr int kExitListError = 4;

constexpr const char* kUsage =
    "Usage: orna-cli [--topic TEXT] [--lists DIR] [--no-stamp] [--quiet] [--json] [--jobs N] FILE...\n"
    "       orna-cli [options] --batch DIR\n"
    "\n"
    "Analyses each FILE as the ОРНА analyser's main window does and prints the protocol.\n"
    "FILE '-' is standard input. A file is read as Windows-1251 with every line break\n"
    "made CR LF; a file that is valid UTF-8 with non-ASCII bytes is decoded as UTF-8.\n"
    "All files share one run state and one protocol, one run per file, in order.\n"
    "With --batch DIR the files are the folder batch run's: every *.txt of DIR (the\n"
    "mask in any case, no dot files, no folders), sorted by name without regard to\n"
    "case, each with the topic line made from its name, in quiet runs.\n"
    "\n"
    "Options:\n"
    "  --topic TEXT  the topic line (UTF-8), lower-cased as the topic line does.\n"
    "                Without it the topic line is made from the file's name as the\n"
    "                folder batch run makes it.\n"
    "  --lists DIR   the folder of the seven .qlv word lists. Default: ./lists when\n"
    "                it exists, else the lists installed with the program.\n"
    "  --no-stamp    leave the date-time text out of the protocol lines.\n"
    "  --quiet       quiet runs, as in the folder batch run: no result dialogs.\n"
    "  --json        print one JSON object per file instead of the protocol, with\n"
    "                the dialogs inside it: file, topic, verdict (free, formal,\n"
    "                unclassified or null), decided_at (4.3, 4.11, 4.14 or null),\n"
    "                stopped (the line of the failure that stopped the run, or null),\n"
    "                metrics (symbols, service_symbols, words, avg_word_length,\n"
    "                low_share, high_share, share_difference, share_ratio), dialogs\n"
    "                (caption and text) and protocol (the run's unstamped lines).\n"
    "  --batch DIR   analyse the folder DIR as the folder batch run does (implies\n"
    "                --quiet); no FILE may be given with it.\n"
    "  --jobs N      analyse N files at a time on N threads (default 1). Each thread\n"
    "                has its own run state; the output comes in the order of the\n"
    "                files and is the same as with --jobs 1, the stamps being the\n"
    "                moments the lines were made.\n"
    "  --help        show this text.\n"
    "\n"
    "Output: protocol lines in UTF-8, one per line; every dialog of a run goes to\n"
    "standard error as '[caption] text' (the unclassified-result dialog as\n"
    "'[Результат] ' and the text of its first label).\n"
    "\n"
    "Exit status: 0 when every file was read and every run ended, whatever its\n"
    "verdict or failure; 2 for a usage error; 3 when a file could not be read\n"
    "(missing, unreadable, binary or larger than 128 MiB; no further file is\n"
    "analysed); 4 when a word list exists but cannot be read or holds a threshold\n"
    "that is not a number (that run still ends, and no further file is analysed).\n";

const char* const kUnclassifiedFirstLabel =
    "Результат анализа: однозначно отнести текст к свободным или формальным книжным стилям не удалось. Возможные "
    "причины: ";

struct Options {
  std::string topic;
  bool hasTopic = false;
  std::string listsDir;
  bool noStamp = false;
  bool quiet = false;
  bool json = false;
  int jobs = 1;
  std::string batchDir;
  bool batch = false;
  std::vector<std::string> files;
};

struct Dialog {
  std::string caption, text;  // UTF-8
};

// Where one file's output goes: straight to the two streams, as it comes, or
// kept in order to be written later (the files analysed on other threads).
class Output {
 public:
  explicit Output(bool keep) : keep_(keep) {}

  void Out(std::string_view text) {
    if (keep_) chunks_.push_back({false, std::string(text)});
    else std::fwrite(text.data(), 1, text.size(), stdout);
  }
  void Err(std::string_view text) {
    if (keep_) {
      chunks_.push_back({true, std::string(text)});
    } else {
      std::fflush(stdout);
      std::fwrite(text.data(), 1, text.size(), stderr);
    }
  }
  // Writes what was kept, in the order it came.
  void Flush() {
    for (const Chunk& c : chunks_) {
      if (c.err) std::fflush(stdout);
      std::fwrite(c.text.data(), 1, c.text.size(), c.err ? stderr : stdout);
    }
    chunks_.clear();
  }

 private:
  struct Chunk {
    bool err;
    std::string text;
  };
  bool keep_;
  std::vector<Chunk> chunks_;
};

// The command line's stand-in for the main window.
class CliHost final : public RunHost {
 public:
  CliHost(bool collectDialogs) : collectDialogs_(collectDialogs) {}

  void Load(std::string text, std::string topic, Output& out) {
    text_ = std::move(text);
    topic_ = std::move(topic);
    dialogs_.clear();
    out_ = &out;
  }
  const std::vector<Dialog>& Dialogs() const { return dialogs_; }

  // A run reads the text once, at its start, and clears it at its end; the
  // run's own copy is all that is needed, so the text is handed over rather
  // than copied (an 8 MB text would otherwise be held twice for the run).
  std::string Text() override { return std::move(text_); }
  std::string TopicLine() override { return topic_; }
  void StepProgress() override {}
  void SetProgressToMaximum() override {}
  void SetStatus(const std::string&) override {}
  void SetButtonEnabled(Button, bool) override {}
  void ClearText() override { text_.clear(); }
  void ClearTopicLine() override { topic_.clear(); }
  void ShowMessageDialog(const std::string& caption, const std::string& text) override {
    Report({cp1251::ToUtf8(caption), cp1251::ToUtf8(text)});
  }
  void ShowUnclassifiedDialog() override { Report({"Результат", kUnclassifiedFirstLabel}); }

 private:
  void Report(Dialog d) {
    if (collectDialogs_) dialogs_.push_back(std::move(d));
    else out_->Err("[" + d.caption + "] " + d.text + "\n");
  }

  bool collectDialogs_;
  Output* out_ = nullptr;
  std::string text_, topic_;
  std::vector<Dialog> dialogs_;
};

std::string DefaultListsDir() {
  if (fs::DirectoryExists("lists")) return "lists";
  // Installed beside the program: <prefix>/bin/orna-cli and <prefix>/share/orna/lists.
  std::string exe(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n > 0) {
    exe.resize(static_cast<size_t>(n));
    const std::string bin = exe.substr(0, exe.rfind('/'));
    const std::string besides = bin + "/../share/orna/lists";
    if (fs::DirectoryExists(besides)) return besides;
  }
  return ORNA_INSTALLED_LISTS_DIR;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::Free: return "\"free\"";
    case Verdict::Formal: return "\"formal\"";
    case Verdict::Unclassified: return "\"unclassified\"";
    case Verdict::None: break;
  }
  return "null";
}

std::string Number(Fixed4 v) { return Fixed4ToText(v, "."); }

int ParseArguments(int argc, char** argv, Options& o) {
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsDone && arg.size() > 1 && arg[0] == '-' ) {
      if (arg == "--") { optionsDone = true; continue; }
      if (arg == "--help" || arg == "-h") { std::fputs(kUsage, stdout); return -1; }
      if (arg == "--no-stamp") { o.noStamp = true; continue; }
      if (arg == "--quiet") { o.quiet = true; continue; }
      if (arg == "--json") { o.json = true; continue; }
      if (arg == "--topic" || arg == "--lists" || arg == "--jobs" || arg == "--batch") {
        if (i + 1 >= argc) {
          std::fprintf(stderr, "orna-cli: %s needs a value\n", arg.c_str());
          return kExitUsage;
        }
        const std::string value = argv[++i];
        if (arg == "--topic") { o.topic = value; o.hasTopic = true; }
        else if (arg == "--lists") o.listsDir = value;
        else if (arg == "--batch") { o.batchDir = value; o.batch = true; }
        else {
          char* end = nullptr;
          const long n = std::strtol(value.c_str(), &end, 10);
          if (value.empty() || *end != '\0' || n < 1 || n > 256) {
            std::fprintf(stderr, "orna-cli: --jobs needs a number from 1 to 256, not %s\n", value.c_str());
            return kExitUsage;
          }
          o.jobs = static_cast<int>(n);
        }
        continue;
      }
      std::fprintf(stderr, "orna-cli: unknown option %s\n", arg.c_str());
      return kExitUsage;
    }
    o.files.push_back(arg);
  }
  if (o.batch && !o.files.empty()) {
    std::fputs("orna-cli: --batch takes no FILE\n", stderr);
    return kExitUsage;
  }
  if (o.batch) {
    o.quiet = true;
    return 0;
  }
  if (o.files.empty()) {
    std::fputs("orna-cli: no FILE given\n", stderr);
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  return 0;
}

std::string LoadFailure(const std::string& file, const TextLoadResult& r) {
  switch (r.status) {
    case TextLoadStatus::Missing: return "файл не найден: " + file;
    case TextLoadStatus::Unreadable: return "не удалось прочитать файл " + file + ": " + r.error;
    case TextLoadStatus::TooLarge: return "файл слишком велик (больше 128 МиБ): " + file;
    case TextLoadStatus::Binary: return "файл не похож на текст (в нём есть нулевые байты): " + file;
    case TextLoadStatus::Ok: break;
  }
  return {};
}


// A file name (UTF-8) as the folder list sorts it: its characters with the
// capitals made small letters, the way the code page pairs them.
std::u32string CaseFoldedKey(const std::string& name) {
  std::u32string key;
  for (size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = 0;
    bool valid = len > 0 && i + static_cast<size_t>(len) <= name.size();
    if (valid) {
      cp = len == 1 ? b : b & (0xFF >> (len + 1));
      for (int k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(name[i + static_cast<size_t>(k)]);
        if ((c >> 6) != 2) valid = false;
        cp = (cp << 6) | (c & 0x3F);
      }
    }
    if (!valid) {
      key.push_back(0xDC00 + b);  // a byte that is not UTF-8 sorts by itself
      ++i;
      continue;
    }
    const char byte = cp1251::FromUnicode(cp);
    if (byte != '?' || cp == U'?') cp = cp1251::ToUnicode(cp1251::LowerByte(static_cast<unsigned char>(byte)));
    key.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return key;
}

// The *.txt files of a folder as the folder batch run lists them: regular
// files whose names end in ".txt" in any case, without the hidden (dot)
// files, sorted by name without regard to case.
bool BatchFiles(const std::string& dir, std::vector<std::string>& files) {
  namespace stdfs = std::filesystem;
  std::error_code ec;
  if (!stdfs::is_directory(dir, ec)) return false;
  struct Named {
    std::u32string key;
    std::string name;
  };
  std::vector<Named> named;
  for (auto it = stdfs::directory_iterator(dir, ec); !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || name.size() < 4) continue;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".txt") continue;
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    named.push_back({CaseFoldedKey(name), name});
  }
  std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
    return a.key != b.key ? a.key < b.key : a.name < b.name;
  });
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  for (const Named& n : named) files.push_back(prefix + n.name);
  return true;
}

// What one worker holds: its own run state, protocol and host.
struct Worker {
  Worker(const Clock& clock, const RegionalSettings& settings, const Options& options, const std::string& startDir)
      : protocol(clock, settings), host(options.json) {
    state.StartDir = startDir;
    protocol.OnAppend([this, &options](const Protocol::Line& line) {
      const std::string message = cp1251::ToUtf8(line.message);
      if (options.json) {
        runLines.push_back(message);
      } else {
        out->Out((options.noStamp ? message : cp1251::ToUtf8(line.stamp) + message) + "\n");
      }
    });
  }
  Protocol protocol;
  RunState state;
  CliHost host;
  std::vector<std::string> runLines;  // unstamped, UTF-8
  Output* out = nullptr;
};

// The metrics the JSON form shows. A run that stops early leaves the values
// of the run before it in the run state, and --jobs 1 shows those; a worker
// marks them unset before each run so that the writer can carry them over in
// the files' order.
constexpr Fixed4 kUnset = std::numeric_limits<Fixed4>::min();
struct Metrics {
  Fixed4 avgWordLength = 0, lowShare = 0, highShare = 0, shareDifference = 0, shareRatio = 0;
  static Metrics Of(const RunState& s) {
    return {s.AvgWordLength, s.LowShare, s.HighShare, s.ShareDifference, s.ShareRatio};
  }
  void Into(RunState& s) const {
    s.AvgWordLength = avgWordLength;
    s.LowShare = lowShare;
    s.HighShare = highShare;
    s.ShareDifference = shareDifference;
    s.ShareRatio = shareRatio;
  }
  void CarryInto(Metrics& carried) const {
    for (auto [mine, theirs] : {std::pair{avgWordLength, &carried.avgWordLength}, std::pair{lowShare, &carried.lowShare},
                                std::pair{highShare, &carried.highShare},
                                std::pair{shareDifference, &carried.shareDifference},
                                std::pair{shareRatio, &carried.shareRatio}})
      if (mine != kUnset) *theirs = mine;
  }
};

// One file's result, ready to be written.
struct FileResult {
  Output out{true};
  int exit = kExitOk;      // kExitUnreadableFile or kExitListError stops the files after it
  bool json = false;
  std::string jsonHead;    // the JSON object up to its metrics
  std::string jsonTail;    // and after them
  std::size_t symbols = 0;
  std::int32_t serviceSymbols = 0, words = 0;
  Metrics metrics;
};

std::string JsonMetrics(const FileResult& r, const Metrics& m) {
  std::string o = ",\"metrics\":{\"symbols\":" + std::to_string(r.symbols);
  o += ",\"service_symbols\":" + std::to_string(r.serviceSymbols);
  o += ",\"words\":" + std::to_string(r.words);
  o += ",\"avg_word_length\":" + Number(m.avgWordLength);
  o += ",\"low_share\":" + Number(m.lowShare);
  o += ",\"high_share\":" + Number(m.highShare);
  o += ",\"share_difference\":" + Number(m.shareDifference);
  o += ",\"share_ratio\":" + Number(m.shareRatio) + "}";
  return o;
}

// Analyses one file with the worker's state into result.out. The text of "-"
// comes from stdinText, read before.
void AnalyseFile(Worker& w, const Options& options, const AnalysisOptions& analysisOptions, const std::string& file,
                 const std::string* stdinText, FileResult& result) {
  Output& out = result.out;
  w.out = &out;
  TextLoadResult loaded;
  if (file == "-") {
    const std::string& bytes = *stdinText;
    if (bytes.size() > kMaxTextBytes) loaded.status = TextLoadStatus::TooLarge;
    else if (!DecodeTextBytes(bytes, loaded.text)) loaded.status = TextLoadStatus::Binary;
  } else {
    loaded = LoadTextFile(file);
  }
  if (loaded.status != TextLoadStatus::Ok) {
    out.Err("orna-cli: " + LoadFailure(file, loaded) + "\n");
    result.exit = kExitUnreadableFile;
    return;
  }

  RunState& state = w.state;
  const std::string topic = options.hasTopic ? cp1251::Lower(cp1251::FromUtf8(options.topic))
                                             : cp1251::Lower(CleanFileNameTopic(state, cp1251::FromUtf8(BaseName(file))));
  w.host.Load(std::move(loaded.text), topic, out);
  w.runLines.clear();
  const RunOutcome outcome = Analysis(state, w.host, w.protocol, analysisOptions, options.quiet);

  if (options.json) {
    result.json = true;
    std::string o = "{\"file\":" + json::Quote(cp1251::ToUtf8(cp1251::FromUtf8(file)));
    o += ",\"topic\":" + json::Quote(cp1251::ToUtf8(topic));
    o += ",\"verdict\":";
    o += VerdictName(outcome.verdict);
    o += ",\"decided_at\":" + (outcome.decidedAt.empty() ? std::string("null") : json::Quote(outcome.decidedAt));
    o += ",\"stopped\":" + (outcome.stoppedLine.empty() ? std::string("null") : json::Quote(cp1251::ToUtf8(outcome.stoppedLine)));
    result.jsonHead = std::move(o);
    result.symbols = state.SourceText.size();
    result.serviceSymbols = outcome.serviceSymbols;
    result.words = state.WordCount;
    result.metrics = Metrics::Of(state);
    std::string t = ",\"dialogs\":[";
    for (size_t i = 0; i < w.host.Dialogs().size(); ++i) {
      if (i) t += ",";
      t += "{\"caption\":" + json::Quote(w.host.Dialogs()[i].caption) + ",\"text\":" + json::Quote(w.host.Dialogs()[i].text) + "}";
    }
    t += "],\"protocol\":[";
    for (size_t i = 0; i < w.runLines.size(); ++i) {
      if (i) t += ",";
      t += json::Quote(w.runLines[i]);
    }
    t += "]}\n";
    result.jsonTail = std::move(t);
  }
  if (outcome.listError) result.exit = kExitListError;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int rc = ParseArguments(argc, argv, options); rc != 0) return rc < 0 ? kExitOk : rc;

  if (options.batch) {
    if (!BatchFiles(options.batchDir, options.files)) {
      std::fprintf(stderr, "orna-cli: no such folder: %s\n", options.batchDir.c_str());
      return kExitUsage;
    }
    if (options.files.empty()) {
      // The folder batch run's own message for a folder without texts.
      std::fprintf(stderr,
                   "[Ошибка] Вы выбрали папку %s. В этом каталоге нет файлов, которые анализатор может обработать. "
                   "Пожалуйста, назначьте другую папку.\n",
                   options.batchDir.c_str());
      return kExitOk;
    }
  }

  SystemClock clock;
  const RegionalSettings settings = RegionalSettings::FromEnvironment();
  // Every run makes StartDir current; all workers share the one directory, so
  // the change never moves anything under another thread.
  const std::string startDir = fs::CurrentDirectory();
  AnalysisOptions analysisOptions;
  analysisOptions.listsDir = options.listsDir.empty() ? DefaultListsDir() : options.listsDir;

  // Standard input is read once, before any run, for the first "-"; a later
  // "-" finds it at its end, as reading it again would.
  std::vector<std::string> stdinTexts;
  std::vector<const std::string*> stdinFor(options.files.size(), nullptr);
  stdinTexts.reserve(options.files.size());
  for (size_t i = 0; i < options.files.size(); ++i) {
    if (options.files[i] != "-") continue;
    // Read no more than the limit allows: an endless stream is refused, not hoarded.
    std::string bytes;
    char chunk[1 << 16];
    while (bytes.size() <= kMaxTextBytes && std::cin.read(chunk, sizeof chunk).gcount() > 0)
      bytes.append(chunk, static_cast<size_t>(std::cin.gcount()));
    stdinTexts.push_back(std::move(bytes));
    stdinFor[i] = &stdinTexts.back();
  }

  const size_t count = options.files.size();
  const int jobs = static_cast<int>(std::min<size_t>(static_cast<size_t>(options.jobs), count));
  if (jobs <= 1) {
    // One run state and one protocol for all files, the output as it comes.
    Worker w(clock, settings, options, startDir);
    for (size_t i = 0; i < count; ++i) {
      FileResult result;
      result.out = Output(false);
      AnalyseFile(w, options, analysisOptions, options.files[i], stdinFor[i], result);
      if (result.json) {
        const std::string o = result.jsonHead + JsonMetrics(result, result.metrics) + result.jsonTail;
        std::fwrite(o.data(), 1, o.size(), stdout);
      }
      std::fflush(stdout);
      if (result.exit != kExitOk) return result.exit;
    }
    return kExitOk;
  }

  // N workers take the files in order; the writer writes each file's output
  // as soon as it and all before it are done, and stops after a file that
  // stops the series, as --jobs 1 would.
  std::vector<FileResult> results(count);
  std::vector<char> done(count, 0);
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<size_t> nextFile{0};
  std::atomic<size_t> stopAfter{count};
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t) {
    threads.emplace_back([&] {
      Worker w(clock, settings, options, startDir);
      for (;;) {
        const size_t i = nextFile.fetch_add(1);
        if (i >= count) break;
        FileResult& result = results[i];
        if (i <= stopAfter.load()) {
          Metrics unset{kUnset, kUnset, kUnset, kUnset, kUnset};
          unset.Into(w.state);
          AnalyseFile(w, options, analysisOptions, options.files[i], stdinFor[i], result);
          if (result.exit != kExitOk) {
            size_t seen = stopAfter.load();
            while (i < seen && !stopAfter.compare_exchange_weak(seen, i)) {
            }
          }
        }
        {
          std::lock_guard<std::mutex> lock(mutex);
          done[i] = 1;
        }
        ready.notify_one();
      }
    });
  }
  int exitCode = kExitOk;
  Metrics carried;
  for (size_t i = 0; i < count; ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait(lock, [&] { return done[i] != 0; });
    }
    FileResult& result = results[i];
    result.out.Flush();
    if (result.json) {
      result.metrics.CarryInto(carried);
      const std::string o = result.jsonHead + JsonMetrics(result, carried) + result.jsonTail;
      std::fwrite(o.data(), 1, o.size(), stdout);
    }
    std::fflush(stdout);
    const int exit = result.exit;
    result = FileResult();  // free what a written file held
    if (exit != kExitOk) {
      exitCode = exit;
      break;
    }
  }
  stopAfter.store(0);
  for (std::thread& t : threads) t.join();
  return exitCode;
}
