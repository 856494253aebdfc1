#include "cli/options.h"

#include <cstdio>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "documents/document_text.h"
#include "platform/version.h"

namespace orna::cli {
namespace {

constexpr const char* kUsage =
    "Usage: orna-cli [--topic TEXT] [--lists DIR] [--no-stamp] [--quiet] [--json | --csv] [--jobs N] [--encoding NAME] FILE...\n"
    "       orna-cli [--topic TEXT] [--lists DIR] [--no-stamp] [--quiet] [--json | --csv] [--jobs N] [--encoding NAME] --batch DIR [--documents]\n"
    "       orna-cli --check-lists [DIR]\n"
    "       orna-cli --help | --version\n"
    "\n"
    "Analyses each FILE as the ОРНА analyser's main window does and prints the protocol.\n"
    "FILE '-' is standard input. A plain text file is read as Windows-1251 with every\n"
    "line break made CR LF; a file that is valid UTF-8 with non-ASCII bytes is decoded\n"
    "as UTF-8, one with a byte-order mark as UTF-8 or UTF-16 as the mark says, and one\n"
    "that is neither in the Cyrillic code page the statistics find (KOI8-R, CP866,\n"
    "Mac Cyrillic; Windows-1251 when unsure). A document is read as the text a paste\n"
    "of it gives, one paragraph, list item, heading or table cell per line: .docx,\n"
    ".odt, .rtf, PDF with a text layer, .fb2 (also zipped), .epub, .html. The bytes\n"
    "decide the format, not the name. A .doc (Word 97-2003) is refused with the advice\n"
    "to save it as .docx. A character Windows-1251 cannot hold becomes '?'; when more\n"
    "than 1 % of the letters were lost so, a line on standard error says so.\n"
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
    "                it exists, else the lists installed with the program; neither\n"
    "                there is a usage error. A DIR that is no folder is a usage\n"
    "                error.\n"
    "  --no-stamp    leave the date-time text out of the protocol lines.\n"
    "  --quiet       quiet runs, as in the folder batch run: no result dialogs.\n"
    "  --json        print one JSON object per file instead of the protocol, with\n"
    "                the dialogs inside it: file, topic, verdict (free, formal,\n"
    "                unclassified or null), decided_at (4.3, 4.11, 4.14 or null),\n"
    "                stopped (the line of the failure that stopped the run, or null),\n"
    "                metrics (symbols, service_symbols, words, avg_word_length,\n"
    "                low_share, high_share, share_difference, share_ratio), dialogs\n"
    "                (caption and text), protocol (the run's unstamped lines), format\n"
    "                (txt, docx, odt, rtf, pdf, fb2, epub, html), encoding (the\n"
    "                encoding read, null for PDF and RTF) and replaced (characters\n"
    "                Windows-1251 could not hold).\n"
    "  --csv         print the table of the results window of the folder batch run\n"
    "                instead of the protocol, one row per file: UTF-8 with a\n"
    "                byte-order mark, fields separated by ';', a header line, the\n"
    "                decimal separator of the locale (a comma under Russian or no\n"
    "                settings). The dialogs still go to standard error.\n"
    "  --batch DIR   analyse the folder DIR as the folder batch run does (implies\n"
    "                --quiet); no FILE may be given with it.\n"
    "  --encoding NAME  read plain text in that encoding instead of finding it:\n"
    "                windows-1251, utf-8, utf-16le, utf-16be, koi8-r, koi8-u, cp866,\n"
    "                maccyrillic, iso-8859-5 (case, '-' and '_' do not matter).\n"
    "                A byte-order mark still decides first.\n"
    "  --documents   with --batch: take the documents listed above too, besides\n"
    "                *.txt (the batch run's mask stays *.txt without it).\n"
    "  --jobs N      analyse N files at a time on N threads (default 1). Each thread\n"
    "                has its own run state; the output comes in the order of the\n"
    "                files and is the same as with --jobs 1, the stamps being the\n"
    "                moments the lines were made.\n"
    "  --check-lists [DIR]  read the seven word lists of DIR (default: the folder\n"
    "                --lists takes by default) and every threshold of the reliable\n"
    "                groups as a run would, analyse nothing, and exit 0 when they\n"
    "                are fine, 2 with the file (and line) at fault when one is\n"
    "                missing, cannot be read or holds a threshold that is not a\n"
    "                number.\n"
    "  --help        show this text.\n"
    "  --version     print the program's version and stop.\n"
    "\n"
    "Output: protocol lines in UTF-8, one per line; every dialog of a run goes to\n"
    "standard error as '[caption] text' (the unclassified-result dialog as\n"
    "'[Результат] ' and the text of its first label).\n"
    "\n"
    "Exit status: 0 when every file was read and every run ended, whatever its\n"
    "verdict or failure; 2 for a usage error; 3 when a file could not be read\n"
    "(missing, unreadable, binary, larger than 128 MiB, or a document that cannot be\n"
    "read, expands past 128 MiB or is protected by a password; no further file is\n"
    "analysed); 4 when a word list exists but cannot be read or holds a threshold\n"
    "that is not a number (that run still ends, and no further file is analysed).\n"
    "\n"
    "The whole manual: man orna-cli.\n";

constexpr int kMaxJobs = 256;

// The number of --jobs, or 0 when the value is not a number from 1 to 256.
int JobCount(const std::string& value) {
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || n < 1 || n > kMaxJobs) return 0;
  return static_cast<int>(n);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "orna-cli: %s\n", message.c_str());
  return kExitUsage;
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, Options& options) {
  // The parser only reads the command line; the usage text above is the
  // program's own, and so are the messages and exit statuses of the errors.
  CLI::App app;
  app.set_help_flag("--help,-h");
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->disable_flag_override();

  std::string topic, batchDir, jobs = "1", encoding, checkLists;
  bool version = false;
  app.add_flag("--version", version);
  CLI::Option* topicOption = app.add_option("--topic", topic);
  app.add_option("--lists", options.listsDir);
  app.add_flag("--no-stamp", options.noStamp);
  app.add_flag("--quiet", options.quiet);
  app.add_flag("--json", options.json);
  app.add_flag("--csv", options.csv);
  CLI::Option* batchOption = app.add_option("--batch", batchDir);
  app.add_option("--jobs", jobs)->check([](const std::string& value) {
    return JobCount(value) ? std::string() : "--jobs needs a number from 1 to 256, not " + value;
  });
  CLI::Option* encodingOption = app.add_option("--encoding", encoding);
  app.add_flag("--documents", options.documents);
  CLI::Option* checkListsOption = app.add_option("--check-lists", checkLists)->expected(0, 1);
  app.add_option("FILE", options.files);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  } catch (const CLI::ValidationError& e) {
    // CLI11 puts the option's name before the check's own message.
    const std::string what = e.what();
    const size_t own = what.find("--jobs needs");
    return UsageError(own == std::string::npos ? what : what.substr(own));
  } catch (const CLI::ExtrasError&) {
    const std::vector<std::string> extras = app.remaining();
    return UsageError("unknown option " + (extras.empty() ? std::string() : extras.front()));
  } catch (const CLI::ArgumentMismatch& e) {
    // A value option as the last word: the only way one can lack its value.
    const std::string last = argc > 1 ? argv[argc - 1] : "";
    if (last == "--topic" || last == "--lists" || last == "--jobs" || last == "--batch" || last == "--encoding")
      return UsageError(last + " needs a value");
    return UsageError(e.what());
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }

  if (version) {
    std::printf("orna-cli %s\n", kVersion);
    return kExitOk;
  }
  if (checkListsOption->count() > 0) {
    if (!options.files.empty() || batchOption->count() > 0) return UsageError("--check-lists takes no FILE and no --batch");
    options.checkLists = checkLists.empty() ? options.listsDir : checkLists;
    return std::nullopt;
  }
  if (options.json && options.csv) return UsageError("--json and --csv cannot be given together");
  if (topicOption->count() > 0) options.topic = topic;
  options.jobs = JobCount(jobs);
  if (encodingOption->count() > 0) {
    options.encoding = documents::CanonicalEncodingName(encoding);
    if (options.encoding.empty())
      return UsageError("--encoding: неизвестная кодировка «" + encoding + "»; известны: " + documents::KnownEncodingNames());
  }
  if (options.documents && batchOption->count() == 0) return UsageError("--documents действует только вместе с --batch");
  if (batchOption->count() > 0) {
    if (!options.files.empty()) return UsageError("--batch takes no FILE");
    options.batchDir = batchDir;
    options.quiet = true;
    return std::nullopt;
  }
  if (options.files.empty()) {
    std::fputs("orna-cli: no FILE given\n", stderr);
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace orna::cli
