/*
 * Wraps POSIX calls for the current directory, existence checks and reading files, reporting their
 * failures through return values. ReadWholeFile runs open, fstat, a read loop and close, and fills
 * a ReadResult whose errorCode ReadErrorText can turn into a message.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/large_buffer.h"

namespace orna::fs {

// The buffer doubles while getcwd finds it too short (ERANGE); another failure, such as a removed
// directory, gives an empty string.
std::string CurrentDirectory() {
  std::string buf(4096, '\0');
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

bool SetCurrentDirectory(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ReadResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
  ReadResult result;
  // Opened without waiting, so that a named pipe nobody writes to reads as
  // empty instead of stopping the program; reads block as usual afterwards.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // Skipped for a failed open: fcntl on −1 would overwrite the errno that the next branch reports.
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (fd < 0) {
    result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
    result.errorCode = errno;
    result.error = std::strerror(errno);
    return result;
  }
  struct stat st {};
  // Opening a directory for reading succeeds, so folders are caught here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    result.status = ReadStatus::Unreadable;
    result.errorCode = S_ISDIR(st.st_mode) ? EISDIR : errno;
    result.error = std::strerror(result.errorCode);
    close(fd);
    return result;
  }
  // Only a regular file's st_size is taken as its length; other kinds are limited in the loop.
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    result.status = ReadStatus::TooLarge;
    close(fd);
    return result;
  }
  if (S_ISREG(st.st_mode)) ReserveLarge(result.bytes, static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = ReadStatus::Unreadable;
      result.errorCode = errno;
      result.error = std::strerror(errno);
      result.bytes.clear();
      break;
    }
    result.bytes.append(buf, static_cast<size_t>(n));
    // Exactly maxBytes still passes; an excess is noticed at most one 64 KiB buffer late.
    if (result.bytes.size() > maxBytes) {  // a pipe or a file that grew
      result.status = ReadStatus::TooLarge;
      result.bytes.clear();
      break;
    }
  }
  close(fd);
  return result;
}

// Codes without a case, 0 included, get the general text.
std::string ReadErrorText(int errorCode) {
  switch (errorCode) {
    case ENOENT: return "файл не найден";
    case EACCES: case EPERM: return "нет прав на чтение";
    case EISDIR: return "это папка";
    case ENOTDIR: return "путь проходит через файл, а не через папку";
    case ELOOP: return "слишком много символических ссылок";
    case ENAMETOOLONG: return "слишком длинное имя";
    default: return "ошибка чтения";
  }
}

}  // namespace orna::fs
