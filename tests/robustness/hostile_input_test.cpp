// Hostile input for the engine and for orna-cli: empty, binary, huge,
// unreadable and vanishing files, odd file names, broken word lists and
// thresholds. Each case states what the user sees and checks that the run
// ends properly and nothing is lost. docs/robustness.md lists them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/lists/word_list.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "tests/oracle/whole_run.h"
#include "tests/support/recording_host.h"

namespace orna::testing {
namespace {

namespace stdfs = std::filesystem;

// A scratch folder, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    std::string tmpl = (stdfs::temp_directory_path() / "orna-hostile-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
  }
  ~Scratch() {
    std::error_code ec;
    stdfs::permissions(dir_, stdfs::perms::owner_all, stdfs::perm_options::add, ec);
    stdfs::remove_all(dir_, ec);
  }
  stdfs::path operator/(const std::string& name) const { return dir_ / name; }
  const stdfs::path& Path() const { return dir_; }
  stdfs::path Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }

 private:
  stdfs::path dir_;
};

std::string ReadFile(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// The fast run gives the literal engine's events one by one, and gets as far
// as step 2.2.
void ExpectRunAsLiteral(const orna_oracle::RunInput& input) {
  const orna_oracle::RunRecord fast = orna_oracle::RunFast({input});
  const orna_oracle::RunRecord literal = orna_oracle::RunLiteral({input});
  ASSERT_EQ(fast.events.size(), literal.events.size());
  for (size_t i = 0; i < fast.events.size(); ++i) ASSERT_EQ(fast.events[i], literal.events[i]) << "event " << i;
  std::string all;
  for (const std::string& e : fast.events) all += e + "\n";
  EXPECT_TRUE(Contains(all, cp1251::FromUtf8("Шаг 2.2 - выполнен"))) << cp1251::ToUtf8(all);
}

// orna-cli, started directly (no shell), in a working folder, with its
// standard input from a file (or /dev/null).
struct CliResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

// Limits of the child beside its deadline: a file-size limit (a full disk,
// which holds for root too) and an address-space limit.
struct CliLimits {
  rlim_t fileSize = RLIM_INFINITY;
  rlim_t addressSpace = RLIM_INFINITY;
};

// A child still running after deadlineSeconds is killed by its alarm. Its
// standard output goes to output when one is given.
CliResult RunCli(const std::vector<std::string>& args, const stdfs::path& cwd, const std::string& input = "/dev/null",
                 unsigned deadlineSeconds = 0, const std::string& output = "", CliLimits limits = {}) {
  const stdfs::path outPath = output.empty() ? cwd / ".cli-out" : stdfs::path(output), errPath = cwd / ".cli-err";
  std::vector<char*> argv;
  std::string exe = ORNA_CLI_PATH;
  argv.push_back(exe.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(120);
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (limits.fileSize != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG, as on a full disk
      const rlimit limit{limits.fileSize, limits.fileSize};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (limits.addressSpace != RLIM_INFINITY) {
      const rlimit limit{limits.addressSpace, limits.addressSpace};
      setrlimit(RLIMIT_AS, &limit);
    }
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(121);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    if (deadlineSeconds != 0) alarm(deadlineSeconds);  // the alarm outlives execv
    execv(argv[0], argv.data());
    _exit(122);
  }
  CliResult r;
  int ws = 0;
  waitpid(pid, &ws, 0);
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  r.out = output.empty() ? ReadFile(outPath) : std::string();
  r.err = ReadFile(errPath);
  if (output.empty()) stdfs::remove(outPath);
  stdfs::remove(errPath);
  return r;
}

const std::string kFixtureLists = ORNA_FIXTURE_LISTS_DIR;

// A UTF-8 text that the fixture lists classify as free at step 4.3.
std::string FreeText() {
  std::string t;
  for (int i = 0; i < 250; ++i) t += "мирок жизнь ходит ладно ";
  return t + "\n";
}

const char* const kEnded = "  Исследование завершено";
const char* const kStarted = "  Исследование запущено";

// ---------------------------------------------------------------------------
// Text files as the main window and the batch run load them.

TEST(HostileText, LoaderOutcomes) {
  Scratch s;
  const auto empty = s.Write("empty.txt", "");
  const auto zeros = s.Write("zeros.txt", std::string(4096, '\0'));
  const auto png = s.Write("image.txt", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  const auto odd = s.Write("odd.txt",
                           "a\x1A"
                           "b\rc\r\nd\n\re");
  stdfs::create_directory(s / "folder.txt");
  stdfs::create_symlink(s / "nowhere.txt", s / "dangling.txt");

  struct Case {
    std::string name, path;
    TextLoadStatus status;
    std::string text;  // for Ok
    std::string error = "";
  } cases[] = {
      {"empty file: an empty text", empty, TextLoadStatus::Ok, ""},
      {"NUL bytes: refused as binary", zeros, TextLoadStatus::Binary, ""},
      {"binary data with NUL: refused", png, TextLoadStatus::Binary, ""},
      // Ctrl-Z is an ordinary byte of a text; every line break becomes CR LF.
      {"Ctrl-Z and lone CRs", odd, TextLoadStatus::Ok,
       "a\x1A"
       "b\r\nc\r\nd\r\n\r\ne"},
      {"a folder named x.txt", (s / "folder.txt").string(), TextLoadStatus::Unreadable, "", "это папка"},
      {"a dangling link", (s / "dangling.txt").string(), TextLoadStatus::Missing, "", "файл не найден"},
      // Opens, but every read fails (also for root): the unreadable file.
      {"a file whose reads fail", "/proc/self/mem", TextLoadStatus::Unreadable, "", "ошибка чтения"},
      {"a path through a plain file", (s / "empty.txt/x.txt").string(), TextLoadStatus::Unreadable, "",
       "путь проходит через файл, а не через папку"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLoadResult r = LoadTextFile(c.path);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.error, c.error);  // in the program's own language
  }
}

TEST(HostileText, FileWithoutReadPermissionIsUnreadable) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file; /proc/self/mem stands in for it above";
  Scratch s;
  const auto p = s.Write("locked.txt", "text");
  chmod(p.c_str(), 0);
  EXPECT_EQ(LoadTextFile(p.string()).status, TextLoadStatus::Unreadable);
}

TEST(HostileText, HugeFilesAreRefusedWithoutReadingThem) {
  Scratch s;
  // 500 MB, sparse: refused from its size alone, before any byte is read.
  const auto huge = s / "huge.txt";
  { std::ofstream(huge, std::ios::binary); }
  stdfs::resize_file(huge, 500ull << 20);
  const TextLoadResult r = LoadTextFile(huge.string());
  EXPECT_EQ(r.status, TextLoadStatus::TooLarge);
  EXPECT_TRUE(r.text.empty());
  // Exactly the limit passes; one byte more does not.
  const auto edge = s.Write("edge.txt", std::string(1000, 'a'));
  EXPECT_EQ(LoadTextFile(edge.string(), 1000).status, TextLoadStatus::Ok);
  EXPECT_EQ(LoadTextFile(edge.string(), 999).status, TextLoadStatus::TooLarge);
  // A stream without a size (a device) is cut off at the limit, not read forever.
  EXPECT_EQ(LoadTextFile("/dev/zero", 1 << 20).status, TextLoadStatus::TooLarge);
}

TEST(HostileText, NamedPipeWithoutWriterDoesNotHang) {
  Scratch s;
  const auto fifo = s / "pipe.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Nobody writes: the load ends with an empty text instead of waiting forever.
  const TextLoadResult r = LoadTextFile(fifo.string());
  EXPECT_EQ(r.status, TextLoadStatus::Ok);
  EXPECT_TRUE(r.text.empty());
}

// A writer that holds the pipe open and writes nothing: the read ends after
// its idle deadline, with a reason.
TEST(HostileText, NamedPipeWithASilentWriterEndsAtItsDeadline) {
  Scratch s;
  const auto fifo = s / "pipe.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // holds a writer end open
  ASSERT_GE(writer, 0);
  const auto start = std::chrono::steady_clock::now();
  const fs::ReadResult silent = fs::ReadWholeFile(fifo.string(), kMaxTextBytes, /*idleSeconds=*/1);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  EXPECT_EQ(silent.status, fs::ReadStatus::Unreadable);
  EXPECT_EQ(fs::ReadErrorText(silent.errorCode),
            "это канал или устройство, из которого 10 с не приходит ни байта (в него никто не пишет)");
  close(writer);
}

// Long lines, Ctrl-Z and lone CRs in a text reach the end of a run.
TEST(HostileText, OddTextsRunToTheEnd) {
  std::string longLine;
  while (longLine.size() < 100000) longLine += "мирок жизнь ходит ладно ";
  const std::pair<const char*, std::string> cases[] = {
      {"a 100 000-byte line", longLine},
      {"Ctrl-Z between words",
       [] {
         std::string t;
         for (int i = 0; i < 300; ++i) t += "мирок\x1A жизнь ладно ";
         return t;
       }()},
      {"lone CRs as line ends",
       [] {
         std::string t;
         for (int i = 0; i < 300; ++i) t += "мирок жизнь\rладно\r";
         return t;
       }()},
      {"no space at all", std::string(6000, 'x')},
  };
  for (const auto& [name, utf8] : cases) {
    SCOPED_TRACE(name);
    RunFixture fx;
    fx.options.listsDir = kFixtureLists;
    std::string text;
    ASSERT_TRUE(DecodeTextBytes(cp1251::FromUtf8(utf8), text));
    fx.host.text = text;
    fx.host.topic = " ";
    const RunOutcome out = Analysis(fx.state, fx.host, fx.GetProtocol(), fx.options, true);
    EXPECT_TRUE(out.passedChecks);
    EXPECT_FALSE(out.listError);
    EXPECT_EQ(fx.host.progress >= 25, true);
    EXPECT_TRUE(fx.host.startEnabled && fx.host.protocolEnabled);
    ASSERT_GE(fx.GetProtocol().Lines().size(), 2u);
    EXPECT_EQ(cp1251::ToUtf8(fx.GetProtocol().Lines().end()[-2].message), kEnded);
  }
}

// ---------------------------------------------------------------------------
// orna-cli with bad files: a clear message on standard error, the right exit
// status, and the runs before the bad file kept.

TEST(HostileCli, BadTextFiles) {
  Scratch s;
  s.Write("empty.txt", "");
  s.Write("zeros.txt", std::string(100, '\0'));
  stdfs::create_directory(s / "x.txt");
  stdfs::create_symlink(s / "nowhere.txt", s / "dangling.txt");
  { std::ofstream(s / "huge.txt"); }
  stdfs::resize_file(s / "huge.txt", 500ull << 20);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err, out;
  } cases[] = {
      {"empty file: the run's own warning",
       {"empty.txt"},
       0,
       "[Предупреждение] Предупреждение анализатора: вы не ввели текст для исследования.",
       "  Не задан текст для анализа"},
      {"NUL bytes", {"zeros.txt"}, 3, "orna-cli: файл не похож на текст (в нём есть нулевые байты): zeros.txt", ""},
      {"a folder named x.txt", {"x.txt"}, 3, "orna-cli: не удалось прочитать файл x.txt: это папка\n", ""},
      {"a dangling link", {"dangling.txt"}, 3, "orna-cli: файл не найден: dangling.txt", ""},
      {"a file whose reads fail",
       {"/proc/self/mem"},
       3,
       "orna-cli: не удалось прочитать файл /proc/self/mem: ошибка чтения\n",
       ""},
      {"500 MB", {"huge.txt"}, 3, "orna-cli: файл слишком велик (больше 128 МиБ): huge.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--no-stamp", "--lists", kFixtureLists};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli(args, s.Path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(Contains(r.err, c.err)) << r.err;
    EXPECT_TRUE(Contains(r.out, c.out)) << r.out;
    if (c.status == 3) {
      EXPECT_EQ(r.out, "");  // nothing analysed, nothing half-written
    }
  }
}

// A write that fails is never reported as success: the output to a device
// that is full, or to a file system that fills up part of the way, ends the
// series with status 5 and the reason.
TEST(HostileCli, OutputThatCannotBeWrittenIsAFailure) {
  Scratch s;
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) files.push_back(s.Write("t" + std::to_string(i) + ".txt", FreeText()).string());
  for (const char* form : {"--json", "--csv", "--no-stamp"}) {
    SCOPED_TRACE(form);
    std::vector<std::string> args = {form, "--quiet", "--lists", kFixtureLists};
    args.insert(args.end(), files.begin(), files.end());
    const CliResult full = RunCli(args, s.Path(), "/dev/null", 60, "/dev/full");
    EXPECT_EQ(full.status, 5);
    EXPECT_TRUE(Contains(full.err, "orna-cli: не удалось записать вывод: нет места на устройстве")) << full.err;

    // 1 KiB of room: the output stops there, and so does the series.
    const stdfs::path out = s / "out";
    CliLimits limits;
    limits.fileSize = 1 << 10;
    const CliResult cut = RunCli(args, s.Path(), "/dev/null", 60, out.string(), limits);
    EXPECT_EQ(cut.status, 5);
    EXPECT_TRUE(Contains(cut.err, "orna-cli: не удалось записать вывод: файл превысил допустимый размер")) << cut.err;
    EXPECT_LE(stdfs::file_size(out), 1u << 10);
    args.insert(args.begin(), {"--jobs", "4"});
    EXPECT_EQ(RunCli(args, s.Path(), "/dev/null", 60, out.string(), limits).status, 5);
  }
}

// Memory that runs out for one file is that file's failure: "недостаточно
// памяти", status 6, and the files after it are analysed. Under the
// sanitizers the address space cannot be limited (their shadow memory).
TEST(HostileCli, AFileThatDoesNotFitInMemoryIsSkipped) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  Scratch s;
  std::string big;
  const std::string words = cp1251::FromUtf8("мирок жизнь ходит ладно ");
  while (big.size() < (60u << 20)) big += words;
  s.Write("big.txt", big);
  s.Write("small.txt", FreeText());
  CliLimits limits;
  limits.addressSpace = 200u << 20;
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    const CliResult r =
        RunCli({"--json", "--no-stamp", "--jobs", jobs, "--lists", kFixtureLists, "big.txt", "small.txt"}, s.Path(),
               "/dev/null", 120, "", limits);
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_TRUE(
        Contains(r.err, "orna-cli: недостаточно памяти, чтобы прочитать и проанализировать big.txt: файл пропущен"))
        << r.err;
    EXPECT_FALSE(Contains(r.out, "\"file\":\"big.txt\""));
    EXPECT_TRUE(Contains(r.out, "\"file\":\"small.txt\"")) << r.out;
  }
}

// The file fields of --json and --csv carry the name as the file system has
// it: names outside Windows-1251 stay apart, a byte that is no UTF-8 is the
// \udcXX of Python's os.fsdecode, and a control character never breaks a
// CSV row. The topic line keeps what the code page gives.
TEST(HostileCli, FileNamesReachJsonAndCsvAsTheFileSystemHasThem) {
  Scratch s;
  const std::vector<std::pair<std::string, std::string>> names = {
      // the name, and how the JSON string and the CSV cell write it
      {"日本.txt", "日本.txt"},
      {"αβγ.txt", "αβγ.txt"},
      {"😀.txt", "😀.txt"},
      {"bad\xff\xfe.txt", "bad\\udcff\\udcfe.txt"},
      {"line\nbreak.txt", "line\\u000abreak.txt"},
  };
  for (const auto& [name, written] : names) s.Write(name, FreeText());
  const CliResult json = RunCli({"--json", "--lists", kFixtureLists, "--batch", "."}, s.Path());
  const CliResult csv = RunCli({"--csv", "--lists", kFixtureLists, "--batch", "."}, s.Path());
  ASSERT_EQ(json.status, 0) << json.err;
  ASSERT_EQ(csv.status, 0) << csv.err;
  for (const auto& [name, written] : names) {
    const std::string jsonForm = name == "line\nbreak.txt" ? "line\\nbreak.txt" : written;
    EXPECT_TRUE(Contains(json.out, "\"file\":\"./" + jsonForm + "\"")) << jsonForm << "\n" << json.out;
    EXPECT_TRUE(Contains(csv.out, "\r\n" + written + ";")) << written << "\n" << csv.out;
  }
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), static_cast<long>(names.size()) + 1);
  EXPECT_TRUE(Contains(json.out, "\"topic\":\"  ??\"")) << "the topic line keeps the code page's '?'";
}

TEST(HostileCli, HugeStandardInputIsRefused) {
  Scratch s;
  { std::ofstream(s / "huge.txt"); }
  stdfs::resize_file(s / "huge.txt", 500ull << 20);
  const CliResult r = RunCli({"--no-stamp", "--lists", kFixtureLists, "-"}, s.Path(), (s / "huge.txt").string());
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(Contains(r.err, "файл слишком велик")) << r.err;
}

// A file that vanishes after the list of files was made: the runs before it
// stand whole in the output, the file is named, and nothing after it runs.
TEST(HostileCli, FileRemovedBetweenListingAndLoading) {
  Scratch s;
  s.Write("a.txt", FreeText());
  s.Write("c.txt", FreeText());
  const CliResult r = RunCli({"--no-stamp", "--quiet", "--lists", kFixtureLists, "a.txt", "b.txt", "c.txt"}, s.Path());
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(Contains(r.err, "файл не найден: b.txt")) << r.err;
  EXPECT_EQ(r.out.find(kStarted), r.out.rfind(kStarted));  // one run only
  EXPECT_TRUE(Contains(r.out, std::string(kEnded) + "\n  \n"));
}

// Names with line breaks, quotes, shell syntax and characters outside the
// code page: the topic line is made of them, nothing reaches a shell, and the
// JSON output stays one valid line per file.
TEST(HostileCli, StrangeFileNames) {
  Scratch s;
  const std::string names[] = {
      "line\nbreak.txt",
      "quote \" and ' .txt",
      "$(touch pwned) `touch pwned2`; rm -f keep.txt.txt",
      "日本語 и ёлка.txt",
      std::string("bad\xFF\xFEutf8.txt"),
      "-starts-with-dash.txt",
  };
  s.Write("keep.txt", "keep");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    s.Write(name, FreeText());
    const CliResult r = RunCli({"--json", "--quiet", "--lists", kFixtureLists, "--", name}, s.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    // One object on one line: every control character is escaped.
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
    EXPECT_TRUE(cp1251::IsValidUtf8(r.out));
    EXPECT_TRUE(Contains(r.out, "\"verdict\":\"free\"")) << r.out;
    EXPECT_TRUE(Contains(r.out, "\"topic\":\"  ")) << r.out;
  }
  EXPECT_FALSE(stdfs::exists(s / "pwned"));
  EXPECT_FALSE(stdfs::exists(s / "pwned2"));
  EXPECT_TRUE(stdfs::exists(s / "keep.txt"));
  // A character outside the code page becomes '?' in the topic line.
  const CliResult r = RunCli({"--json", "--quiet", "--lists", kFixtureLists, "日本語 и ёлка.txt"}, s.Path());
  EXPECT_TRUE(Contains(r.out, "\"topic\":\"  ??? и ёлка\"")) << r.out;
}

// --batch over a folder of odd entries: only regular, visible *.txt files
// are analysed, every path is inside the folder, and no entry stops the batch.
TEST(HostileCli, BatchFolderWithOddEntries) {
  Scratch s;
  stdfs::create_directory(s / "in");
  for (const char* name : {"a.txt", "line\nbreak.txt", "$(touch pwned).txt", "B.TXT"})
    s.Write(std::string("in/") + name, FreeText());
  stdfs::create_directory(s / "in/sub.txt");                    // a folder
  stdfs::create_symlink(s / "nowhere", s / "in/dangling.txt");  // a dangling link
  s.Write("in/.hidden.txt", FreeText());                        // hidden
  ASSERT_EQ(mkfifo((s / "in/pipe.txt").c_str(), 0600), 0);      // not a regular file
  const CliResult r = RunCli({"--json", "--quiet", "--lists", kFixtureLists, "--batch", "in"}, s.Path());
  EXPECT_EQ(r.status, 0) << r.err;
  size_t lines = 0;
  for (char c : r.out) lines += c == '\n';
  EXPECT_EQ(lines, 4u) << r.out;
  EXPECT_FALSE(Contains(r.out, "sub.txt") || Contains(r.out, "dangling") || Contains(r.out, "hidden") ||
               Contains(r.out, "pipe.txt"))
      << r.out;
  EXPECT_FALSE(stdfs::exists(s / "pwned") || stdfs::exists(s / "in/pwned"));
}

// ---------------------------------------------------------------------------
// Word lists.

// Lists for a run that gets to the reliable groups (step 4.13): a text that
// the two criteria judge differently.
struct MixedRun {
  Scratch s;
  MixedRun() {
    stdfs::create_directory(s / "lists");
    WriteList("srv.qlv", "и \r\n");
    WriteList("punct.qlv", ".\r\n,\r\n");
    for (const char* n : {"letterslow.qlv", "letterslowadd.qlv"}) WriteList(n, "инф\r\n");
    for (const char* n : {"lettershigh.qlv", "lettershighadd.qlv"}) WriteList(n, "мир\r\n");
    WriteList("letterssure.qlv", "лад\r\n0\r\n");
    std::string text;
    for (int i = 0; i < 1000; ++i) text += i % 10 == 0 ? "инфор " : i % 20 == 1 ? "мирок " : "ладно ";
    s.Write("mixed.txt", cp1251::FromUtf8(text));
  }
  void WriteList(const std::string& name, const std::string& utf8) const {
    s.Write("lists/" + name, cp1251::FromUtf8(utf8));
  }
  CliResult Run() const { return RunCli({"--no-stamp", "--lists", "lists", "--topic", " ", "mixed.txt"}, s.Path()); }
};

TEST(HostileLists, MixedRunReachesTheReliableGroups) {
  MixedRun m;
  const CliResult r = m.Run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "  Шаг 4.13 - выполнен")) << r.out;
}

TEST(HostileLists, ThresholdsThatAreNotNumbersStopTheRun) {
  for (const std::string token : {"nan", "inf", ".", "2,5", "2.5%", "0x10", "1e"}) {
    SCOPED_TRACE(token);
    MixedRun m;
    m.WriteList("letterssure.qlv", "лад\r\n" + token + "\r\n");
    const CliResult r = m.Run();
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(Contains(r.err,
                         "[Ошибка] Ошибка анализатора: в файле со списком lists/letterssure.qlv порог словарной "
                         "группы лад не является числом: " +
                             token + "."))
        << r.err;
    EXPECT_TRUE(Contains(r.out,
                         "  Шаг 4.13 не выполнен: порог словарной группы лад в списке lists/letterssure.qlv не "
                         "является числом. Анализ прерван\n" +
                             std::string(kEnded) + "\n  \n"))
        << r.out;
  }
}

TEST(HostileLists, ThresholdsThatAreNumbers) {
  // -0, +.5, 1e400 (clamped: never reached), and a 65-digit token, of which
  // the 64 bytes form the threshold and the 65th begins the next group.
  const std::pair<std::string, const char*> cases[] = {
      {"-0", "свободных"},
      {"+.5", "свободных"},
      {"1e400", "формальных"},
      {std::string(65, '9'), "формальных"},
  };
  for (const auto& [token, style] : cases) {
    SCOPED_TRACE(token);
    MixedRun m;
    m.WriteList("letterssure.qlv", "лад\r\n" + token + "\r\n");
    const CliResult r = m.Run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(
        r.out, std::string("  Шаг 4.13 - выполнен. Доля надежных словарных групп характерна для ") + style + " стилей"))
        << r.out;
  }
}

TEST(HostileLists, EmptyThresholdTakesTheNextItemOrThePairBefore) {
  // A blank line where the threshold belongs: the next group is read as the
  // threshold, which is not a number.
  {
    MixedRun m;
    m.WriteList("letterssure.qlv", "лад\r\n\r\nмир\r\n1\r\n");
    const CliResult r = m.Run();
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(Contains(r.err, "не является числом: мир.")) << r.err;
  }
  // No threshold at the end of the file: the one of the pair before.
  {
    LettersSure record;
    std::string bad;
    Scratch s;
    const auto p = s.Write("sure.qlv", "a\r\n2.5\r\nb\r\n");
    ListFile f;
    std::string error;
    ASSERT_TRUE(f.Open(p.string(), error));
    EXPECT_EQ(f.NextPair(record, bad), ListFile::PairResult::Pair);
    EXPECT_EQ(f.NextPair(record, bad), ListFile::PairResult::Pair);
    EXPECT_EQ(record.name, "b");
    EXPECT_EQ(record.threshold, 25000);
    EXPECT_EQ(f.NextPair(record, bad), ListFile::PairResult::Done);
  }
}

TEST(HostileLists, OddLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> entries;
  } cases[] = {
      // Only CR LF and LF end a line; a lone CR is dropped, so an old Mac
      // file reads as one entry.
      {"CR-only line ends", "пре\rпри\rпро\r", {"преприпро"}},
      {"Ctrl-Z ends the list", "пре\r\nпри\x1Aпро\r\nраз\r\n", {"пре", "при"}},
      {"a 300-byte line", std::string(300, 'a') + "\r\nб\r\n", {std::string(300, 'a'), "б"}},
      {"only blanks and controls", "\r\n \t\x01\x1F\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    const auto p = s.Write("l.qlv", cp1251::FromUtf8(c.bytes));
    ListFile f;
    std::string error, entry;
    ASSERT_TRUE(f.Open(p.string(), error));
    std::vector<std::string> got;
    while (f.NextEntry(entry)) got.push_back(cp1251::ToUtf8(entry));
    EXPECT_EQ(got, c.entries);
  }
}

TEST(HostileLists, MissingListsFolder) {
  Scratch s;
  s.Write("t.txt", FreeText());
  // Named on the command line but not there: a usage error, and no run.
  const CliResult named = RunCli({"--no-stamp", "--lists", "no-such-folder", "t.txt"}, s.Path());
  EXPECT_EQ(named.status, 2);
  EXPECT_TRUE(Contains(named.err, "orna-cli: --lists: нет такой папки: no-such-folder")) << named.err;
  EXPECT_EQ(named.out, "");

  // A folder without a list in it: every list is missing, and the run says so.
  stdfs::create_directory(s / "empty-lists");
  const CliResult r = RunCli({"--no-stamp", "--lists", "empty-lists", "t.txt"}, s.Path());
  EXPECT_EQ(r.status, 0);
  // The service words are missing: reported, and the run goes on...
  EXPECT_TRUE(Contains(r.err, "[Ошибка] Ошибка анализатора: не найден файл со списком служебных слов.")) << r.err;
  // ...until the punctuation list, whose absence stops it.
  EXPECT_TRUE(Contains(r.err, "[Ошибка] Ошибка анализатора: не найден файл со списком знаков препинания.")) << r.err;
  EXPECT_TRUE(Contains(r.out, std::string(kEnded) + "\n  \n")) << r.out;
}

TEST(HostileLists, UnreadableListStopsTheRunAndTheBatch) {
  Scratch s;
  stdfs::create_directory(s / "lists");
  for (const auto& e : stdfs::directory_iterator(kFixtureLists))
    stdfs::copy_file(e.path(), s / "lists" / e.path().filename());
  // A list that exists but cannot be read, for root as well.
  stdfs::remove(s / "lists/punct.qlv");
  stdfs::create_symlink("/proc/self/mem", s / "lists/punct.qlv");
  s.Write("a.txt", FreeText());
  s.Write("b.txt", FreeText());
  const CliResult r = RunCli({"--no-stamp", "--lists", "lists", "a.txt", "b.txt"}, s.Path());
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(Contains(r.err, "[Ошибка] Ошибка анализатора: не удалось прочитать файл со списком lists/punct.qlv ("))
      << r.err;
  EXPECT_TRUE(
      Contains(r.out, "не удалось прочитать список lists/punct.qlv. Анализ прерван\n" + std::string(kEnded) + "\n  \n"))
      << r.out;
  EXPECT_EQ(r.out.find(kStarted), r.out.rfind(kStarted));  // b.txt is not analysed
}

// A list past the size cap (a 30 GB sparse file, a megabyte-long line) is
// refused from its size, naming the file, in a run and in --check-lists.
TEST(HostileLists, ListPastTheSizeCapIsRefusedNamingTheFile) {
  Scratch s;
  stdfs::create_directory(s / "lists");
  for (const auto& e : stdfs::directory_iterator(kFixtureLists))
    stdfs::copy_file(e.path(), s / "lists" / e.path().filename());
  s.Write("a.txt", FreeText());
  const std::string reason = "(список больше 256 КиБ, такие списки не читаются)";
  for (const char* list : {"srv.qlv", "letterslow.qlv"}) {
    SCOPED_TRACE(list);
    const stdfs::path path = s / "lists" / list;
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(1 << 20, '\xE0') << "\r\n";
    const CliResult r = RunCli({"--no-stamp", "--lists", "lists", "a.txt"}, s.Path());
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(Contains(r.err, std::string("не удалось прочитать файл со списком lists/") + list + " " + reason))
        << r.err;
    const CliResult check = RunCli({"--check-lists", "lists"}, s.Path());
    EXPECT_EQ(check.status, 2);
    EXPECT_TRUE(Contains(check.err, std::string("lists/") + list + " " + reason)) << check.err;
    stdfs::resize_file(path, 30ull << 30);  // sparse: nothing of it is read
    EXPECT_EQ(RunCli({"--no-stamp", "--lists", "lists", "a.txt"}, s.Path(), "/dev/null", 60).status, 4);
    stdfs::copy_file(stdfs::path(kFixtureLists) / list, path, stdfs::copy_options::overwrite_existing);
  }
}

TEST(HostileLists, ListThatIsAFolderOrADanglingLinkCountsAsMissing) {
  for (bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "folder" : "dangling link");
    Scratch s;
    stdfs::create_directory(s / "lists");
    for (const auto& e : stdfs::directory_iterator(kFixtureLists))
      stdfs::copy_file(e.path(), s / "lists" / e.path().filename());
    stdfs::remove(s / "lists/punct.qlv");
    if (folder)
      stdfs::create_directory(s / "lists/punct.qlv");
    else
      stdfs::create_symlink(s / "nowhere", s / "lists/punct.qlv");
    s.Write("a.txt", FreeText());
    const CliResult r = RunCli({"--no-stamp", "--lists", "lists", "a.txt"}, s.Path());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.err, "не найден файл со списком знаков препинания")) << r.err;
  }
}

// Service-word lists of the shapes a user may write by hand: an entry of
// thousands of words, many lines of many words, one word over and over, very
// long words. orna-cli runs each to the end (a child that overruns a minute
// is killed and fails the case), and the whole run, every protocol line and
// member of the run state, equals a run on the literal primitives.
std::string NumberedWord(int k) {
  // Distinct lower-case words of three to five letters: а..у as digits.
  std::string w = "\xF4";  // ф
  for (int v = k;; v /= 20) {
    w.push_back(static_cast<char>(0xE0 + v % 20));
    if (v < 20) break;
  }
  return w;
}

std::string WordsLine(int from, int count) {
  std::string line;
  for (int k = from; k < from + count; ++k) line += NumberedWord(k) + " ";
  return line;
}

TEST(HostileLists, ServiceWordListsOfEveryShape) {
  struct Shape {
    const char* name;
    std::string srv;   // Windows-1251, the lines of srv.qlv
    std::string text;  // what the text holds besides ordinary words
  };
  std::vector<Shape> shapes;
  shapes.push_back({"one line of 70 words", WordsLine(0, 70) + "\r\n", WordsLine(0, 70) + WordsLine(0, 35)});
  shapes.push_back({"one line of 500 words", WordsLine(0, 500) + "\r\n", WordsLine(0, 500) + WordsLine(100, 400)});
  shapes.push_back({"one line of 5000 words", WordsLine(0, 5000) + "\r\n", WordsLine(0, 5000)});
  {
    Shape eight{"8 lines of 100 words", "", ""};
    for (int line = 0; line < 8; ++line) {
      eight.srv += WordsLine(line * 100, 100) + "\r\n";
      eight.text += WordsLine(line * 100, line % 2 ? 100 : 50);
    }
    eight.text += WordsLine(700, 100) + WordsLine(0, 100);
    shapes.push_back(eight);
  }
  {
    std::string repeated;
    for (int i = 0; i < 10000; ++i) repeated += cp1251::W("и ");
    shapes.push_back({"one word 10 000 times on one line", repeated + "\r\n", repeated + repeated.substr(0, 3000)});
    std::string lines;
    for (int i = 0; i < 10000; ++i) lines += cp1251::W("и \r\n");
    shapes.push_back({"one word on 10 000 lines", lines, cp1251::W("кошка и и собака и ")});
  }
  {
    const std::string longWord(100000, '\xE0');
    const std::string midWord(5000, '\xE1');
    shapes.push_back({"very long words", longWord + " \r\n" + midWord + " " + midWord + " \r\n" + midWord + "\r\n",
                      longWord + " " + midWord + " " + midWord + " " + midWord + " " + longWord.substr(1) + " "});
  }

  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    Scratch s;
    stdfs::create_directory(s / "lists");
    for (const auto& e : stdfs::directory_iterator(kFixtureLists))
      stdfs::copy_file(e.path(), s / "lists" / e.path().filename());
    s.Write("lists/srv.qlv", shape.srv);
    const std::string text = cp1251::FromUtf8(FreeText()) + shape.text + "\r\n" + cp1251::FromUtf8(FreeText());
    s.Write("t.txt", text);

    const CliResult r = RunCli({"--no-stamp", "--lists", "lists", "--topic", " ", "t.txt"}, s.Path(), "/dev/null", 60);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "  Шаг 1.3 - выполнен")) << r.out;
    EXPECT_TRUE(Contains(r.out, kEnded)) << r.out;

    const orna_oracle::RunInput input{text, " ", (s / "lists").string(), true};
    ExpectRunAsLiteral(input);
  }
}

// Lists of thousands of entries made to change the text everywhere, of the
// shapes tests/robustness/hostile_lists.py makes at the size cap for the
// measurements: service words without their trailing space (alone and every
// other one with it), word beginnings as letter groups, pieces of the text as
// punctuation. Each is done in one ordered pass now; the whole run equals a
// run on the literal primitives.
TEST(HostileLists, ListsOfThousandsOfChangingEntriesRunAsTheCallsOneByOne) {
  std::string text;
  std::vector<std::string> words;
  {
    std::mt19937 rng(43);
    const std::string letters = cp1251::FromUtf8("абвгдеиклмнопрст");
    for (int w = 0; w < 900; ++w) {
      std::string word;
      for (int k = std::uniform_int_distribution<int>(1, 7)(rng); k > 0; --k)
        word.push_back(letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(rng)]);
      words.push_back(word);
    }
    for (int w = 0; w < 5000; ++w)
      text += words[std::uniform_int_distribution<size_t>(0, words.size() - 1)(rng)] + (w % 13 == 12 ? ". " : " ");
  }
  const auto lines = [](const std::vector<std::string>& entries) {
    std::string out;
    for (const std::string& e : entries) out += e + "\r\n";
    return out;
  };
  std::vector<std::string> bare, mixed, groups, pieces;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    bare.push_back(w.substr(0, 1 + i % w.size()));
    mixed.push_back(i % 2 ? w + " " : w.substr(0, 1 + i % w.size()));
    if (w.size() >= 2) groups.push_back(w.substr(0, 2 + i % (w.size() - 1)));
    pieces.push_back(text.substr(i * 5 % (text.size() - 3), 2 + i % 2));
  }
  const std::pair<const char*, std::pair<const char*, std::string>> cases[] = {
      {"service words without their space", {"srv.qlv", lines(bare)}},
      {"service words, every other one without", {"srv.qlv", lines(mixed)}},
      {"word beginnings as letter groups", {"letterslow.qlv", lines(groups)}},
      {"pieces of the text as punctuation", {"punct.qlv", lines(pieces)}},
  };
  for (const auto& [name, list] : cases) {
    SCOPED_TRACE(name);
    Scratch s;
    stdfs::create_directory(s / "lists");
    for (const auto& e : stdfs::directory_iterator(kFixtureLists))
      stdfs::copy_file(e.path(), s / "lists" / e.path().filename());
    s.Write("lists/" + std::string(list.first), list.second);
    const orna_oracle::RunInput input{text, " ", (s / "lists").string(), true};
    ExpectRunAsLiteral(input);
  }
}

// ---------------------------------------------------------------------------
// Nothing of a text or a file name reaches a shell: none of the program's
// sources starts one.
TEST(Security, NoShellIsEverStarted) {
  const char* const forbidden[] = {"system(", "popen(",  "QProcess", "execl(",
                                   "execlp(", "execvp(", "execve(",  "wordexp("};
  size_t files = 0;
  for (const char* dir : {"engine", "platform", "protocol", "widgets", "ui", "batch", "search", "cli", "documents"}) {
    const stdfs::path root = stdfs::path(ORNA_SOURCE_DIR) / dir;
    if (!stdfs::exists(root)) continue;
    for (const auto& e : stdfs::recursive_directory_iterator(root)) {
      const auto ext = e.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      ++files;
      const std::string code = ReadFile(e.path());
      for (const char* f : forbidden) EXPECT_FALSE(Contains(code, f)) << e.path() << " uses " << f;
      // The one program ever started is the reader process of PDFs, found
      // beside the analyser, started in one place.
      if (e.path().stem() != "reader_process") {
        EXPECT_FALSE(Contains(code, "posix_spawn") || Contains(code, "fork(")) << e.path() << " starts a process";
      }
    }
  }
  EXPECT_GT(files, 10u);
}

}  // namespace
}  // namespace orna::testing
