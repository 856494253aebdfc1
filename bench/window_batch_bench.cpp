// The folder batch run of the window against orna-cli --batch on the same
// folder: wall time, CPU time and memory. Not a test: it drives the program's
// own windows (offscreen unless QT_QPA_PLATFORM says otherwise) as a user
// would — folder chosen, OK pressed, results window shown — and prints one
// table. See README.md ("The window's folder batch against orna-cli").
//
//   orna_window_batch_bench FOLDER [--rounds N] [--protocol-shown] [--cli PATH]
//   orna_window_batch_bench --points N [--resizes K] [--hold SECONDS]
//
// FOLDER is read with the program's lists (lists/ of the source tree, which
// is made the start folder); bench/make_link_folders.sh makes folders of
// links to the corpus texts. --points draws N distinct synthetic files in the
// results window and times its resizes, beside one QScatterSeries of the same
// points (the map as it was drawn before); --hold leaves the window shown
// that many seconds after, to be looked at (under a real display).

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScatterSeries>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"
#include "report/batch_table.h"
#include "ui/batch_results_window.h"
#include "ui/folder_batch_dialog.h"
#include "ui/main_window.h"
#include "ui/protocol_window.h"
#include "ui/windows.h"
#include "widgets/window_kit.h"

extern char** environ;

namespace {

using namespace orna;

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

// The process's resident memory now and at its peak, in MiB, from /proc.
double StatusMiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(static_cast<int>(std::strlen(field))).trimmed().split(' ')[0].toDouble() / 1024.0;
  return -1;
}
double ResidentMiB() { return StatusMiB("VmRSS:"); }
double PeakMiB() { return StatusMiB("VmHWM:"); }
// Starts a new peak from the present resident size (Linux 4.0 and later).
void ResetPeak() {
  const int fd = open("/proc/self/clear_refs", O_WRONLY);
  if (fd >= 0) {
    if (write(fd, "5", 1) != 1) std::fprintf(stderr, "could not reset the peak of the resident size\n");
    close(fd);
  }
}

struct ProcessRun {
  double wall = 0, cpu = 0, peakMiB = 0;
  int status = -1;
  std::string out;
};

// Runs a program to the end, its standard output kept in memory when asked
// (or thrown away), with its CPU time and peak memory from wait4.
ProcessRun RunProcess(const std::vector<std::string>& argv, bool keepOutput) {
  ProcessRun run;
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (keepOutput) {
    if (pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return run;
  posix_spawn_file_actions_destroy(&actions);
  if (keepOutput) {
    close(pipeFds[1]);
    char buffer[1 << 16];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      run.out.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
  }
  rusage usage{};
  wait4(pid, &run.status, 0, &usage);
  run.wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void ProcessAllEvents() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
}

// The protocol's messages, one a line, as orna-cli --no-stamp prints them.
std::string UnstampedProtocol(const Protocol& protocol) {
  std::string out;
  for (size_t i = 0; i < protocol.LineCount(); ++i) out += cp1251::ToUtf8(protocol.LineAt(i).message) + "\n";
  return out;
}

int BenchFolder(const QString& folder, int rounds, bool protocolShown, const std::string& cli) {
  const std::string lists = ORNA_SOURCE_DIR "/lists";
  const std::string dir = QFile::encodeName(folder).toStdString();
  const size_t files = QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files).size();

  // orna-cli first, in processes of their own.
  std::vector<double> cliWall, cliCpu, cliPeak, csvWall, csvCpu, csvPeak;
  ProcessRun cliProtocol, cliCsv;
  for (int r = 0; r < rounds; ++r) {
    ProcessRun p = RunProcess({cli, "--lists", lists, "--batch", dir}, false);
    ProcessRun c = RunProcess({cli, "--csv", "--lists", lists, "--batch", dir}, false);
    cliWall.push_back(p.wall), cliCpu.push_back(p.cpu), cliPeak.push_back(p.peakMiB);
    csvWall.push_back(c.wall), csvCpu.push_back(c.cpu), csvPeak.push_back(c.peakMiB);
  }
  cliProtocol = RunProcess({cli, "--no-stamp", "--lists", lists, "--batch", dir}, true);
  cliCsv = RunProcess({cli, "--csv", "--lists", lists, "--batch", dir}, true);
  for (const ProcessRun* run : {&cliProtocol, &cliCsv})
    if (run->status != 0) std::fprintf(stderr, "orna-cli ended with status %d\n", run->status);

  // The program's windows, started in the source tree so that they find lists/.
  fs::SetCurrentDirectory(ORNA_SOURCE_DIR);
  SystemClock clock;
  Protocol protocol(clock, RegionalSettings::FromEnvironment());
  RunState state;
  int dialogs = 0;
  widgets::SetModalHandler([&dialogs](QDialog*) {
    ++dialogs;
    return int(QDialog::Accepted);
  });
  const auto windows = ui::CreateWindows(state, protocol);
  ui::MainWindow& mainWindow = *windows->mainWindow;
  mainWindow.show();
  if (protocolShown) mainWindow.showProtocol();
  ProcessAllEvents();
  widgets::ReturnFreedMemory();
  const double startMiB = ResidentMiB();

  std::vector<double> wall, cpu, growth, after;
  bool sameProtocol = false, sameCsv = false;
  for (int r = 0; r < rounds; ++r) {
    ui::FolderBatchDialog& dialog = *windows->folderBatchDialog;
    mainWindow.showFolderBatch();
    dialog.OpenFolder(folder);
    ProcessAllEvents();
    const double before = ResidentMiB();
    ResetPeak();
    const double cpu0 = CpuSeconds();
    QElapsedTimer timer;
    timer.start();
    dialog.runFolderBatch();            // OK: returns with the results window shown
    QCoreApplication::processEvents();  // and painted
    wall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    cpu.push_back(CpuSeconds() - cpu0);
    growth.push_back(PeakMiB() - before);
    if (r == 0) {
      sameProtocol = UnstampedProtocol(protocol) == cliProtocol.out;
      ui::BatchResultsWindow* results = mainWindow.batchResultsWindow();
      const std::string csv = results != nullptr ? report::BatchCsv(results->Rows(), protocol.Settings()) : "";
      sameCsv = csv == cliCsv.out;
      if (!sameCsv) {
        QFile a(QStringLiteral("/tmp/orna-bench-window.csv")), b(QStringLiteral("/tmp/orna-bench-cli.csv"));
        if (a.open(QIODevice::WriteOnly)) a.write(csv.data(), static_cast<qint64>(csv.size()));
        if (b.open(QIODevice::WriteOnly)) b.write(cliCsv.out.data(), static_cast<qint64>(cliCsv.out.size()));
      }
    }
    // "Очистить", and the results window closed.
    windows->protocolWindow->clearProtocol();
    if (ui::BatchResultsWindow* results = mainWindow.batchResultsWindow()) results->close();
    ProcessAllEvents();
    after.push_back(ResidentMiB() - startMiB);
  }

  std::printf("folder: %s (%zu texts), %d round%s, medians; protocol window %s\n", dir.c_str(), files, rounds,
              rounds == 1 ? "" : "s", protocolShown ? "shown" : "hidden");
  std::printf("%-34s %9s %9s %12s\n", "", "wall (s)", "CPU (s)", "memory (MiB)");
  std::printf("%-34s %9.3f %9.3f %12.1f  peak\n", "orna-cli --batch (protocol)", Median(cliWall), Median(cliCpu),
              Median(cliPeak));
  std::printf("%-34s %9.3f %9.3f %12.1f  peak\n", "orna-cli --batch --csv", Median(csvWall), Median(csvCpu),
              Median(csvPeak));
  std::printf("%-34s %9.3f %9.3f %12.1f  growth to peak (start %.1f)\n", "window: OK to results shown", Median(wall),
              Median(cpu), Median(growth), startMiB);
  std::printf("%-34s %9s %9s %12.1f  above start\n", "window after Очистить + close", "", "", Median(after));
  std::printf("ratio window / orna-cli --batch: %.2f (wall), %.2f (CPU); growth - CLI peak: %+.1f MiB\n",
              Median(wall) / Median(cliWall), Median(cpu) / Median(cliCpu), Median(growth) - Median(cliPeak));
  std::printf("protocol lines as orna-cli --no-stamp --batch: %s; CSV as orna-cli --csv --batch: %s; dialogs: %d\n",
              sameProtocol ? "same" : "DIFFERENT", sameCsv ? "same" : "DIFFERENT", dialogs);
  widgets::SetModalHandler(nullptr);
  return sameProtocol && sameCsv ? 0 : 1;
}

// n distinct files spread over the map as the corpus spreads: the free
// styles short-worded with more strongly polysemantic groups, the formal ones
// long-worded with more weak groups, the unclassified between them.
std::vector<report::BatchRow> SyntheticRows(int n) {
  std::vector<report::BatchRow> rows;
  QRandomGenerator random(20240);
  const auto normal = [&random] {  // mean 0, standard deviation about 0.7
    double sum = 0;
    for (int k = 0; k < 6; ++k) sum += random.generateDouble();
    return sum - 3;
  };
  for (int i = 0; i < n; ++i) {
    report::BatchRow row;
    row.file = cp1251::FromUtf8("файл_" + std::to_string(i) + ".txt");
    row.topic = cp1251::FromUtf8("  файл " + std::to_string(i));
    const int kind = random.bounded(100);
    double x, y;
    if (kind < 50) {
      row.verdict = Verdict::Free, x = 5.2 + 0.35 * normal(), y = -2.0 + 1.4 * normal();
    } else if (kind < 85) {
      row.verdict = Verdict::Formal, x = 7.1 + 0.45 * normal(), y = 2.0 + 1.6 * normal();
    } else {
      row.verdict = Verdict::Unclassified, x = 6.4 + 0.3 * normal(), y = -1.0 + 0.9 * normal();
    }
    row.decidedAt = row.verdict == Verdict::Unclassified ? RunStep::FinalComparison : RunStep::Comparison;
    const double low = 1.5 + std::max(0.0, y) + 0.3 * std::abs(normal());
    row.point.avgWordLength = static_cast<Fixed4>(std::llround(x * 10000));
    row.point.shareDifference = static_cast<Fixed4>(std::llround(y * 10000));
    row.point.lowShare = static_cast<Fixed4>(std::llround(low * 10000));
    row.point.highShare = *row.point.lowShare - *row.point.shareDifference;
    rows.push_back(std::move(row));
  }
  return rows;
}

// CPU seconds per resize of a window whose size goes back and forth.
double CpuPerResize(QWidget* window, int resizes) {
  window->resize(1240, 720);
  ProcessAllEvents();
  const double cpu0 = CpuSeconds();
  for (int i = 0; i < resizes; ++i) {
    window->resize(i % 2 ? 1240 : 1100, i % 2 ? 720 : 640);
    QCoreApplication::processEvents();
  }
  return (CpuSeconds() - cpu0) / resizes;
}

int BenchPoints(int n, int resizes, int holdSeconds) {
  const RegionalSettings settings = RegionalSettings::Russian();
  std::vector<report::BatchRow> rows = SyntheticRows(n);

  // The map as it was drawn before: a scatter series per verdict.
  auto* former = new QChartView;
  auto* chart = new QChart;
  QScatterSeries* series[2] = {new QScatterSeries, new QScatterSeries};
  for (const report::BatchRow& row : rows)
    series[row.verdict == Verdict::Free ? 0 : 1]->append(static_cast<double>(*row.point.avgWordLength) / 1e4,
                                                         static_cast<double>(*row.point.shareDifference) / 1e4);
  for (QScatterSeries* s : series) {
    s->setMarkerSize(10);
    chart->addSeries(s);
  }
  chart->createDefaultAxes();
  former->setChart(chart);
  former->setRenderHint(QPainter::Antialiasing);
  former->show();
  const double formerCpu = CpuPerResize(former, resizes);
  delete former;

  ui::BatchResultsWindow window(settings, nullptr);
  window.ShowResults(QStringLiteral("/synthetic"), std::move(rows));
  window.show();
  const double nowCpu = CpuPerResize(&window, resizes);
  const int paints = window.MapPaints();
  std::printf("%d distinct points, %d resizes of the window\n", n, resizes);
  std::printf("  one QScatterSeries per verdict (before): %7.1f ms CPU per resize\n", formerCpu * 1000);
  std::printf("  the results window's map (now):          %7.1f ms CPU per resize; the points painted %d times\n",
              nowCpu * 1000, paints);
  if (holdSeconds > 0) {  // left on the screen a while, to be looked at
    window.resize(1240, 720);
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < holdSeconds * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(widgets::WindowFont());
  const QStringList args = QCoreApplication::arguments().mid(1);
  int rounds = 3, points = 0, resizes = 20, hold = 0;
  bool protocolShown = false;
  std::string cli = ORNA_CLI_PATH;
  QString folder;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QStringLiteral("--rounds") && i + 1 < args.size())
      rounds = std::max(1, args[++i].toInt());
    else if (a == QStringLiteral("--points") && i + 1 < args.size())
      points = args[++i].toInt();
    else if (a == QStringLiteral("--resizes") && i + 1 < args.size())
      resizes = std::max(1, args[++i].toInt());
    else if (a == QStringLiteral("--hold") && i + 1 < args.size())
      hold = args[++i].toInt();
    else if (a == QStringLiteral("--protocol-shown"))
      protocolShown = true;
    else if (a == QStringLiteral("--cli") && i + 1 < args.size())
      cli = args[++i].toStdString();
    else
      folder = QDir(a).absolutePath();
  }
  if (points > 0) return BenchPoints(points, resizes, hold);
  if (folder.isEmpty() || !QDir(folder).exists()) {
    std::fprintf(stderr,
                 "usage: orna_window_batch_bench FOLDER [--rounds N] [--protocol-shown] [--cli PATH]\n"
                 "       orna_window_batch_bench --points N [--resizes K] [--hold SECONDS]\n");
    return 2;
  }
  return BenchFolder(folder, rounds, protocolShown, cli);
}
