// orna-cli: the analyser without windows, for scripts, batch jobs and checks.
// It hosts each run the way the main window does: the text box is the file's
// text, the topic line is --topic or made from the file's name, the protocol
// goes to standard output and the dialogs to standard error.

#include <unistd.h>

#include <cstdio>
#include <iostream>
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
    "Usage: orna-cli [--topic TEXT] [--lists DIR] [--no-stamp] [--quiet] [--json] FILE...\n"
    "\n"
    "Analyses each FILE as the ОРНА analyser's main window does and prints the protocol.\n"
    "FILE '-' is standard input. A file is read as Windows-1251 with every line break\n"
    "made CR LF; a file that is valid UTF-8 with non-ASCII bytes is decoded as UTF-8.\n"
    "All files share one run state and one protocol, one run per file, in order.\n"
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
  std::vector<std::string> files;
};

struct Dialog {
  std::string caption, text;  // UTF-8
};

// The command line's stand-in for the main window.
class CliHost final : public RunHost {
 public:
  CliHost(bool collectDialogs) : collectDialogs_(collectDialogs) {}

  void Load(std::string text, std::string topic) {
    text_ = std::move(text);
    topic_ = std::move(topic);
    dialogs_.clear();
  }
  const std::vector<Dialog>& Dialogs() const { return dialogs_; }

  std::string Text() override { return text_; }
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
    if (collectDialogs_) {
      dialogs_.push_back(std::move(d));
    } else {
      std::fflush(stdout);
      std::fprintf(stderr, "[%s] %s\n", d.caption.c_str(), d.text.c_str());
    }
  }

  bool collectDialogs_;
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
      if (arg == "--topic" || arg == "--lists") {
        if (i + 1 >= argc) {
          std::fprintf(stderr, "orna-cli: %s needs a value\n", arg.c_str());
          return kExitUsage;
        }
        if (arg == "--topic") { o.topic = argv[++i]; o.hasTopic = true; }
        else o.listsDir = argv[++i];
        continue;
      }
      std::fprintf(stderr, "orna-cli: unknown option %s\n", arg.c_str());
      return kExitUsage;
    }
    o.files.push_back(arg);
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

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int rc = ParseArguments(argc, argv, options); rc != 0) return rc < 0 ? kExitOk : rc;

  SystemClock clock;
  Protocol protocol(clock, RegionalSettings::FromEnvironment());
  RunState state;
  state.StartDir = fs::CurrentDirectory();
  AnalysisOptions analysisOptions;
  analysisOptions.listsDir = options.listsDir.empty() ? DefaultListsDir() : options.listsDir;

  CliHost host(options.json);
  std::vector<std::string> runLines;  // unstamped, UTF-8
  protocol.OnAppend([&](const Protocol::Line& line) {
    const std::string message = cp1251::ToUtf8(line.message);
    if (options.json) {
      runLines.push_back(message);
    } else {
      const std::string text = options.noStamp ? message : cp1251::ToUtf8(line.stamp) + message;
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fputc('\n', stdout);
    }
  });

  for (const std::string& file : options.files) {
    TextLoadResult loaded;
    if (file == "-") {
      std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
      if (bytes.size() > kMaxTextBytes) loaded.status = TextLoadStatus::TooLarge;
      else if (!DecodeTextBytes(bytes, loaded.text)) loaded.status = TextLoadStatus::Binary;
    } else {
      loaded = LoadTextFile(file);
    }
    if (loaded.status != TextLoadStatus::Ok) {
      std::fflush(stdout);
      std::fprintf(stderr, "orna-cli: %s\n", LoadFailure(file, loaded).c_str());
      return kExitUnreadableFile;
    }

    const std::string topic = options.hasTopic ? cp1251::Lower(cp1251::FromUtf8(options.topic))
                                               : cp1251::Lower(CleanFileNameTopic(state, cp1251::FromUtf8(BaseName(file))));
    host.Load(std::move(loaded.text), topic);
    runLines.clear();
    const RunOutcome outcome = Analysis(state, host, protocol, analysisOptions, options.quiet);

    if (options.json) {
      std::string o = "{\"file\":" + json::Quote(cp1251::ToUtf8(cp1251::FromUtf8(file)));
      o += ",\"topic\":" + json::Quote(cp1251::ToUtf8(topic));
      o += ",\"verdict\":";
      o += VerdictName(outcome.verdict);
      o += ",\"decided_at\":" + (outcome.decidedAt.empty() ? std::string("null") : json::Quote(outcome.decidedAt));
      o += ",\"stopped\":" + (outcome.stoppedLine.empty() ? std::string("null") : json::Quote(cp1251::ToUtf8(outcome.stoppedLine)));
      o += ",\"metrics\":{\"symbols\":" + std::to_string(state.SourceText.size());
      o += ",\"service_symbols\":" + std::to_string(outcome.serviceSymbols);
      o += ",\"words\":" + std::to_string(state.WordCount);
      o += ",\"avg_word_length\":" + Number(state.AvgWordLength);
      o += ",\"low_share\":" + Number(state.LowShare);
      o += ",\"high_share\":" + Number(state.HighShare);
      o += ",\"share_difference\":" + Number(state.ShareDifference);
      o += ",\"share_ratio\":" + Number(state.ShareRatio) + "}";
      o += ",\"dialogs\":[";
      for (size_t i = 0; i < host.Dialogs().size(); ++i) {
        if (i) o += ",";
        o += "{\"caption\":" + json::Quote(host.Dialogs()[i].caption) + ",\"text\":" + json::Quote(host.Dialogs()[i].text) + "}";
      }
      o += "],\"protocol\":[";
      for (size_t i = 0; i < runLines.size(); ++i) {
        if (i) o += ",";
        o += json::Quote(runLines[i]);
      }
      o += "]}\n";
      std::fwrite(o.data(), 1, o.size(), stdout);
    }
    std::fflush(stdout);
    if (outcome.listError) return kExitListError;
  }
  return kExitOk;
}
