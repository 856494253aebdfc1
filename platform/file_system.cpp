/*
 * Wraps POSIX calls for the current directory, existence checks and whole-file reads, and words
 * errno values in Russian. ReadWholeFile reports failure through its result: a status, and for
 * system errors also the errno, which ReadErrorText can turn into a message. WriteErrorText does
 * the same for failed writes. Apart from the process's current directory, the functions share no
 * state.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/large_buffer.h"

namespace orna::fs {

// The buffer doubles while getcwd reports ERANGE, from 4096 to 8192 bytes and so on. Any other
// failure gives an empty string.
std::string CurrentDirectory() {
  std::string buf(4096, '\0');
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

// The directory belongs to the whole process, so relative paths used afterwards on any thread
// resolve against the new one.
bool SetCurrentDirectory(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

// False also covers a stat that failed, for example on a folder that may not be searched, so it
// does not prove the name is free.
bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ReadResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes, int idleSeconds) {
  ReadResult result;
  // Opened without waiting, so that a named pipe nobody writes to reads as
  // empty instead of stopping the program. A regular file's reads block as
  // usual afterwards; a pipe's or a device's wait in poll, up to the idle
  // deadline.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
    result.errorCode = errno;
    result.error = std::strerror(errno);
    return result;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    result.status = ReadStatus::Unreadable;
    // After a failed fstat the zeroed st is no directory, so errno is still the one fstat set.
    result.errorCode = S_ISDIR(st.st_mode) ? EISDIR : errno;
    result.error = std::strerror(result.errorCode);
    close(fd);
    return result;
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    // errorCode stays 0 and error empty here, so callers must tell this case by status.
    result.status = ReadStatus::TooLarge;
    close(fd);
    return result;
  }
  const bool regular = S_ISREG(st.st_mode);
  if (regular) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ReserveLarge(result.bytes, static_cast<size_t>(st.st_size));
  }
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    // A file that shrank since fstat also ends here, as Ok with fewer bytes.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p{fd, POLLIN, 0};
        // The wait starts anew each time, so 10 seconds (10000 ms) limits one silence, not the
        // whole read.
        if (poll(&p, 1, idleSeconds * 1000) != 0) continue;  // bytes, the end, or a signal
        result.status = ReadStatus::Unreadable;
        result.errorCode = ETIMEDOUT;
        result.error = std::strerror(ETIMEDOUT);
        result.bytes.clear();
        break;
      }
      result.status = ReadStatus::Unreadable;
      result.errorCode = errno;
      result.error = std::strerror(errno);
      result.bytes.clear();
      break;
    }
    result.bytes.append(buf, static_cast<size_t>(n));
    // Exactly maxBytes is accepted. Checking after each append keeps the excess within one 64 KiB
    // buffer.
    if (result.bytes.size() > maxBytes) {  // a pipe or a file that grew
      result.status = ReadStatus::TooLarge;
      result.bytes.clear();
      break;
    }
  }
  close(fd);
  return result;
}

std::string ReadErrorText(int errorCode) {
  switch (errorCode) {
    case ENOENT:
      return "файл не найден";
    case EACCES:
    case EPERM:
      return "нет прав на чтение";
    case EISDIR:
      return "это папка";
    case ENOTDIR:
      return "путь проходит через файл, а не через папку";
    case ELOOP:
      return "слишком много символических ссылок";
    case ENAMETOOLONG:
      return "слишком длинное имя";
    case ETIMEDOUT:
      return "это канал или устройство, из которого " + std::to_string(kIdleReadSeconds) +
             " с не приходит ни байта (в него никто не пишет)";
    // Unlisted codes, 0 included, still get a phrase, so the text is never empty.
    default:
      return "ошибка чтения";
  }
}

std::string WriteErrorText(int errorCode) {
  switch (errorCode) {
    case ENOSPC:
      return "нет места на устройстве";
    case EDQUOT:
      return "превышена дисковая квота";
    case EFBIG:
      return "файл превысил допустимый размер";
    case EIO:
      return "ошибка ввода-вывода";
    case EBADF:
      return "стандартный вывод закрыт";
    case EPIPE:
      return "читающая сторона канала закрыла его";
    case EACCES:
    case EPERM:
      return "нет прав на запись";
    case EROFS:
      return "файловая система только для чтения";
    // A write that creates its file fails so when a folder on the path is missing, hence the
    // different wording from a read.
    case ENOENT:
      return "нет такой папки";
    case ENOTDIR:
      return "путь проходит через файл, а не через папку";
    case EISDIR:
      return "это папка";
    case ENAMETOOLONG:
      return "слишком длинное имя";
    default:
      return {};
  }
}

}  // namespace orna::fs
