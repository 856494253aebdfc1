// orna-server: the analyser as a local HTTP service for editors. It speaks
// LanguageTool's API, which LibreOffice and many other editors already have a
// client for, and its own /v1/analyse, which answers what orna-cli --json
// prints. By default it listens on this machine only.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "engine/lists/lists_folder.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "platform/version.h"
#include "server/analysis_server.h"

using namespace orna;

namespace {

// Turns the command line into ServerSettings, binds an AnalysisServer and serves until SIGINT or
// SIGTERM arrives. Arguments are read from left to right and the lists folder is checked before
// the address is bound, so a usage error ends the process without listening. The main thread then
// stays in Serve while a second thread waits for the stop signals and calls Stop. The signal mask
// has to be set before any other thread exists, and both threads are joined up before the server
// is destroyed.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitCannotListen = 3;

constexpr const char* kUsage =
    "Запуск: orna-server [--host АДРЕС] [--port ПОРТ] [--lists ПАПКА] [--target formal|free]\n"
    "                    [--threads N] [--max-check-bytes N] [--timeout СЕКУНДЫ] [--log-texts]\n"
    "        orna-server --help | --version\n"
    "\n"
    "Анализатор как локальный сервис HTTP для редакторов. Он говорит на языке API\n"
    "LanguageTool (GET /v2/languages, POST /v2/check): LibreOffice и другие редакторы\n"
    "подчёркивают в абзаце слова, которые сближают текст с нежелательным стилем.\n"
    "POST /v1/analyse (JSON: text, topic, explain, explain_window) отвечает тем же\n"
    "объектом, что печатает orna-cli --json --no-stamp; GET /v1/health — проверка.\n"
    "\n"
    "  --host АДРЕС    адрес, на котором слушать (по умолчанию 127.0.0.1: только эта\n"
    "                  машина). Другой адрес открывает сервис сети; об этом пишется\n"
    "                  предупреждение.\n"
    "  --port ПОРТ     порт (по умолчанию 8081, как у LanguageTool).\n"
    "  --lists ПАПКА   папка семи списков слов .qlv, как у orna-cli (по умолчанию\n"
    "                  ./lists, если она есть, иначе установленные списки).\n"
    "  --target formal|free  какой стиль нужен тексту, если запрос /v2/check не задал\n"
    "                  поле target: formal (по умолчанию) — подчёркиваются слова сильно\n"
    "                  многозначных групп, free — слабо многозначных.\n"
    "  --threads N     сколько запросов выполнять одновременно (по умолчанию по числу\n"
    "                  процессоров); остальные ждут очереди.\n"
    "  --max-check-bytes N  наибольшее тело запроса /v2/check в байтах (по умолчанию\n"
    "                  1048576); у /v1/analyse предел — 128 МиБ, как у текста.\n"
    "  --timeout СЕКУНДЫ  сколько ждать медленного клиента при чтении и записи и\n"
    "                  простаивающего соединения (по умолчанию 10).\n"
    "  --log-texts     писать в журнал и тела запросов с текстами. Без него журнал\n"
    "                  называет только адрес, метод, путь, код ответа и размеры.\n"
    "  --version       показать версию программы и завершиться.\n";

// Returns the exit code so that main can print the reason and leave in one statement.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "orna-server: %s\n(orna-server --help — справка)\n", message.c_str());
  return kExitUsage;
}

// A whole number in [low, high], or nothing.
std::optional<long long> NumberIn(const std::string& text, long long low, long long high) {
  // Signs, spaces and fractions are refused, and leading zeros pass: "0080" gives 80. At most 18
  // digits stay below the long long limit of about 9.2e18, so stoll cannot throw.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const long long n = std::stoll(text);
  if (n < low || n > high) return std::nullopt;
  return n;
}

std::mutex logMutex;

// Called from the main thread, the stopper thread and through settings.log; the lock covers the
// write and the flush, so lines from different threads do not mix.
void LogLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(logMutex);
  std::fprintf(stderr, "orna-server: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  server::ServerSettings settings;
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown. The limit of 256 applies to
  // --threads only, not to this default.
  settings.threads = cores == 0 ? 4 : cores;
  settings.maxBodyBytes = kMaxTextBytes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i onto the value, so the loop's own ++i steps past it: for "--port 9000" at 1 and 2,
    // the next argument read is 3. The value is taken even when it looks like an option.
    const auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    } else if (arg == "--version") {
      std::printf("orna-server %s\n%s\n", kVersion, kLicenseText);
      return kExitOk;
    } else if (arg == "--log-texts") {
      settings.logTexts = true;
    } else if (arg == "--host" || arg == "--port" || arg == "--lists" || arg == "--target" || arg == "--threads" ||
               arg == "--max-check-bytes" || arg == "--timeout") {
      if (!value(v)) return UsageError(arg + ": нужно значение");
      if (arg == "--host") {
        if (v.empty()) return UsageError("--host: нужен адрес");
        settings.host = v;
      } else if (arg == "--port") {
        // Port 0, which ServerSettings reads as any free port, is refused on the command line.
        const auto port = NumberIn(v, 1, 65535);
        if (!port) return UsageError("--port: нужно число от 1 до 65535, а не «" + v + "»");
        settings.port = static_cast<int>(*port);
      } else if (arg == "--lists") {
        // An empty value counts as no folder given, and the default lookup below applies.
        settings.listsFolder = v;
      } else if (arg == "--target") {
        const auto target = server::TargetStyleNamed(v);
        if (!target) return UsageError("--target: нужно formal или free, а не «" + v + "»");
        settings.target = *target;
      } else if (arg == "--threads") {
        const auto threads = NumberIn(v, 1, 256);
        if (!threads) return UsageError("--threads: нужно число от 1 до 256, а не «" + v + "»");
        settings.threads = static_cast<std::size_t>(*threads);
      } else if (arg == "--max-check-bytes") {
        const auto bytes = NumberIn(v, 1, static_cast<long long>(kMaxTextBytes));
        if (!bytes)
          return UsageError("--max-check-bytes: нужно число байт от 1 до " + std::to_string(kMaxTextBytes) +
                            ", а не «" + v + "»");
        settings.maxCheckBytes = static_cast<std::size_t>(*bytes);
      } else {
        // Reached by --timeout alone, since the outer condition admits seven names and six have
        // branches above. An option added to that condition without a branch would be read as a
        // timeout.
        const auto seconds = NumberIn(v, 1, 3600);
        if (!seconds) return UsageError("--timeout: нужно число секунд от 1 до 3600, а не «" + v + "»");
        settings.timeoutSeconds = static_cast<int>(*seconds);
      }
    } else {
      return UsageError("неизвестный параметр " + arg);
    }
  }

  settings.startDir = fs::CurrentDirectory();
  if (!settings.listsFolder.empty() && !fs::DirectoryExists(settings.listsFolder))
    return UsageError("--lists: нет такой папки: " + settings.listsFolder);
  if (settings.listsFolder.empty() && !fs::DirectoryExists(DefaultListsFolder())) {
    std::fprintf(stderr, "orna-server: не найдена папка со списками: нет ни ./lists, ни %s (--lists ПАПКА задаёт её)\n",
                 DefaultListsFolder().c_str());
    return kExitUsage;
  }
  // Must be set before the server is built, because the constructor takes the settings by value.
  settings.log = LogLine;

  // SIGINT and SIGTERM (systemctl stop) end the service once the requests
  // in hand are answered; every thread but the one that waits for them has
  // them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask, so it precedes the server and the stopper. An unblocked SIGTERM
  // would end the process by default instead of reaching sigwait.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that goes away mid-answer must not end the process.
  signal(SIGPIPE, SIG_IGN);

  if (!server::IsLoopbackHost(settings.host))
    LogLine("внимание: адрес " + settings.host +
            " открыт не только этой машине — тексты смогут присылать и с других компьютеров сети");
  server::AnalysisServer server(settings);
  std::string error;
  // Binding comes before the stopper thread starts: returning from here with a joinable
  // std::thread would call std::terminate.
  if (!server.Bind(error)) {
    std::fprintf(stderr, "orna-server: %s\n", error.c_str());
    return kExitCannotListen;
  }
  LogLine("слушает http://" +
          (settings.host.find(':') != std::string::npos ? "[" + settings.host + "]" : settings.host) + ":" +
          std::to_string(server.port()) + " (LanguageTool: /v2, анализ: /v1/analyse)");

  std::thread stopper([&] {
    int signal = 0;
    // A signal that came after the mask was set stays pending and is picked up here. Stop runs on
    // an ordinary thread, not in a signal handler, so logging and locking are allowed.
    sigwait(&stopSignals, &signal);
    LogLine("остановлен по сигналу");
    server.Stop();
  });
  const bool served = server.Serve();
  // Serve returned on its own (not by a signal): wake the waiting thread.
  pthread_kill(stopper.native_handle(), SIGTERM);
  // The stopper holds references to server and stopSignals, so it must finish before main's locals
  // are destroyed.
  stopper.join();
  return served ? kExitOk : kExitCannotListen;
}
