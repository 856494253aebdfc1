// The file-system calls the analyser needs. Paths are UTF-8 file names.
#pragma once

#include <cstdint>
#include <string>

namespace orna::fs {

std::string CurrentDirectory();
// Returns false when the directory cannot be made current.
bool SetCurrentDirectory(const std::string& path);

// Whether a file of that name exists: a regular file, or a link to one.
// Folders do not count, as on the platform the analyser comes from.
bool FileExists(const std::string& path);

bool DirectoryExists(const std::string& path);

enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };

struct ReadResult {
  ReadStatus status = ReadStatus::Ok;
  std::string bytes;
  std::string error;  // the system's reason, UTF-8, when not Ok
  int errorCode = 0;  // errno, when not Ok
};

// How long a pipe or a device may keep a read waiting for its next bytes: a
// named pipe whose writer holds it open and writes nothing would otherwise
// stop the program for good.
inline constexpr int kIdleReadSeconds = 10;

// Reads a whole file. Files above maxBytes are refused before reading; a file
// that is not a regular one (a pipe, a device) is Unreadable with ETIMEDOUT
// when it gives no byte for idleSeconds.
ReadResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes = UINT64_MAX,
                         int idleSeconds = kIdleReadSeconds);

// Why a file could not be read (the errorCode of a ReadResult), in Russian
// UTF-8: the texts and the word lists give the same reasons, and the C
// library's own text would come in English.
std::string ReadErrorText(int errorCode);

// Why a write failed (an errno), in Russian UTF-8, as ReadErrorText words a
// read's reasons; empty for a code it does not know, where the caller has
// only its own words.
std::string WriteErrorText(int errorCode);

}  // namespace orna::fs
