#include "documents/reader_process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <new>

extern char** environ;

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ORNA_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORNA_SANITIZED 1
#endif

namespace orna::documents {

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsReadableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// The folder of the program or shared object this code is part of: the
// executable itself, or the Python module's extension.
std::string OwnFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnFolder), &info) && info.dli_fname &&
      std::strstr(info.dli_fname, ".so") != nullptr && info.dli_fname[0] == '/') {
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved)) return Folder(resolved);
  }
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  exe[n] = '\0';
  return Folder(exe);
}

// Beside this code (the build tree, the wheel's package), in the libexec
// folder next to the bin folder it runs from, in that of the prefix an
// installed Python module lies in (PREFIX/lib/pythonX/site-packages/orna,
// whatever the prefix: /usr, /usr/local, ~/.local), or in the libexec folder
// of the prefix it was built for.
// A module (executable false) need only be a readable regular file.
std::string FindProgram(const char* name, bool executable = true) {
  static const std::string own = OwnFolder();
#ifdef ORNA_INSTALLED_LIBEXEC_DIR
  const std::string installed = std::string(ORNA_INSTALLED_LIBEXEC_DIR) + "/" + name;
#else
  const std::string installed;
#endif
  const auto under = [](const std::string& prefix, const char* program) {
    return prefix.empty() ? std::string() : prefix + "/libexec/orna/" + program;
  };
  for (const std::string& candidate :
       {own.empty() ? std::string() : own + "/" + name, under(own.empty() ? own : Folder(own), name),
        under(own.empty() ? own : Folder(Folder(Folder(Folder(own)))), name), installed}) {
    if (candidate.empty()) continue;
    if (executable ? IsExecutableFile(candidate) : IsReadableFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace

std::string FindReaderModule(const char* name) { return FindProgram(name, false); }

namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

struct Child {
  pid_t pid = -1;
  int status = 0;
  bool reaped = false;
  rusage usage{};

  void Reap() {
    while (!reaped) {
      const pid_t got = ::wait4(pid, &status, 0, &usage);
      if (got == pid) {
        reaped = true;
      } else if (got < 0 && errno != EINTR) {
        status = -1;  // reaped elsewhere (SIGCHLD ignored): its end is unknown
        reaped = true;
      }
    }
  }
  void Kill() {
    if (!reaped) ::kill(pid, SIGKILL);
    Reap();
  }
  ~Child() {
    if (pid > 0) Kill();
  }
};

// The bytes as a file of their own in memory, to be the program's input.
int InputFile(std::string_view input) {
  const int fd = ::memfd_create("orna-reader-input", MFD_CLOEXEC);
  if (fd < 0) throw std::bad_alloc();
  if (!WriteAll(fd, input.data(), input.size()) || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    throw std::bad_alloc();
  }
  return fd;
}

}  // namespace

ReaderEnd RunReaderProgram(const char* name, const std::vector<std::string>& args, std::string_view input,
                           unsigned wallSeconds, std::uint64_t memoryBytes,
                           const std::function<void(char kind, std::string_view data)>& onFrame) {
  const std::string program = FindProgram(name);
  if (program.empty()) return {ReaderEnd::Missing, {}};
  Fd in{InputFile(input)};
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::bad_alloc();
  Fd readEnd{fds[0]}, writeEnd{fds[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The parent's ignored SIGPIPE (Python ignores it) is not the program's.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  Child child;
  const int spawned = ::posix_spawn(&child.pid, program.c_str(), &actions, &attributes, argp.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    child.pid = -1;
    if (spawned == ENOMEM || spawned == EAGAIN) throw std::bad_alloc();
    return {ReaderEnd::Missing, {}};
  }
  ::close(writeEnd.fd);
  writeEnd.fd = -1;
  ::close(in.fd);
  in.fd = -1;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
  std::string pending;
  std::string buffer(1 << 16, '\0');
  ReaderEnd end{ReaderEnd::Crashed, {}};
  bool ended = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      child.Kill();
      return {ReaderEnd::OutOfTime, {}};
    }
    pollfd p{readEnd.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (ready <= 0) continue;  // interrupted, or the deadline is checked above
    const ssize_t n = ::read(readEnd.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer.data(), static_cast<size_t>(n));
    size_t at = 0;
    while (pending.size() - at >= 5) {
      std::uint32_t size;
      std::memcpy(&size, pending.data() + at + 1, 4);
      if (pending.size() - at - 5 < size) break;
      const char kind = pending[at];
      const std::string_view data(pending.data() + at + 5, size);
      if (kind == kFrameDone)
        end = {ReaderEnd::Done, {}}, ended = true;
      else if (kind == kFrameFailure)
        end = {ReaderEnd::Refused, std::string(data)}, ended = true;
      else if (kind == kFrameOutOfMemory)
        end = {ReaderEnd::OutOfMemory, {}}, ended = true;
      else if (!ended)
        onFrame(kind, data);
      at += 5 + size;
    }
    pending.erase(0, at);
  }
  child.Reap();
  if (ended) return end;
  if (child.status != -1 && WIFSIGNALED(child.status) &&
      (WTERMSIG(child.status) == SIGXCPU || WTERMSIG(child.status) == SIGKILL))
    return {ReaderEnd::OutOfTime, {}};
  // A library that finds no memory at the address-space limit often aborts
  // instead of throwing; a program that ended so after taking most of its
  // budget ran out of memory.
  if (child.status != -1 && static_cast<std::uint64_t>(child.usage.ru_maxrss) * 1024 >= memoryBytes / 2)
    return {ReaderEnd::OutOfMemory, {}};
  return {ReaderEnd::Crashed, {}};
}

void SetReaderProgramLimits(unsigned cpuSeconds, std::uint64_t memoryBytes) {
  const auto set = [](int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    ::setrlimit(resource, &limit);
  };
  set(RLIMIT_CORE, 0, 0);
  // SIGXCPU at the budget, SIGKILL a second later should it be caught.
  set(RLIMIT_CPU, cpuSeconds, cpuSeconds + 1);
#ifndef ORNA_SANITIZED
  // The sanitizers reserve terabytes of address space for their shadow
  // memory: under them the memory budget is not set.
  std::uint64_t now = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    unsigned long long pages = 0;
    if (std::fscanf(statm, "%llu", &pages) == 1) now = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    std::fclose(statm);
  }
  set(RLIMIT_AS, now + memoryBytes, now + memoryBytes);
#else
  (void)memoryBytes;
#endif
}

void SendFrame(char kind, std::string_view data) {
  char header[5];
  const auto size = static_cast<std::uint32_t>(data.size());
  header[0] = kind;
  std::memcpy(header + 1, &size, 4);
  if (!WriteAll(1, header, sizeof header) || !WriteAll(1, data.data(), data.size())) ::_exit(2);
}

std::string ReadReaderInput() {
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(0, chunk, sizeof chunk);
    if (n > 0)
      bytes.append(chunk, static_cast<size_t>(n));
    else if (n == 0)
      return bytes;
    else if (errno != EINTR)
      ::_exit(2);
  }
}

void EndReaderProgram(char kind, std::string_view code) {
  SendFrame(kind, code);
  ::_exit(0);
}

}  // namespace orna::documents
