// Reader processes: a library that is not safe on several threads, or whose
// work and memory a file can make unbounded, runs in a small program of our
// own (documents/*_process.cpp) started for one file, with limits. The
// program takes the file's bytes as its standard input and sends what it
// finds back through a pipe in frames; it is ended when its budget runs out.
// It is started directly (posix_spawn, no shell), from the folder this code
// was loaded from, never from a path the user or the environment gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orna::documents {

// The frame kinds every reader program ends with; its own kinds are letters.
inline constexpr char kFrameDone = '\x01';
inline constexpr char kFrameFailure = '\x02';  // data: the program's own code for what it refuses
inline constexpr char kFrameOutOfMemory = '\x03';

// How a reader program ended.
struct ReaderEnd {
  enum Kind {
    Done,         // it sent kFrameDone
    Refused,      // it sent kFrameFailure; code says why
    OutOfTime,    // the processor or the wall-clock budget ran out
    OutOfMemory,  // the memory budget ran out
    Crashed,      // any other end: the library failed on this file
    Missing,      // the program is not installed beside this code
  } kind;
  std::string code;
};

// Runs the program `name` (found beside this code) with args, the bytes as its
// standard input, and passes each frame of its own kinds to onFrame as it
// arrives (onFrame may throw: the program is then ended). The program is
// ended after wallSeconds whatever it does; memoryBytes is its memory
// budget, which tells an abort for want of memory from a crash.
ReaderEnd RunReaderProgram(const char* name, const std::vector<std::string>& args, std::string_view input,
                           unsigned wallSeconds, std::uint64_t memoryBytes,
                           const std::function<void(char kind, std::string_view data)>& onFrame);

// The path of the reader module `name` (a shared object), found where
// RunReaderProgram looks for its programs, or empty when it is not there.
std::string FindReaderModule(const char* name);

// For the reader programs themselves: sets their limits (processor seconds,
// bytes of address space beyond what the program holds now; no core file),
// and writes a frame to standard output, ending the program when nobody
// reads it any more.
void SetReaderProgramLimits(unsigned cpuSeconds, std::uint64_t memoryBytes);
void SendFrame(char kind, std::string_view data);
// The whole of standard input, the document the reader program is given.
std::string ReadReaderInput();
// Sends the last frame and ends the reader program without exit handlers:
// nothing there needs them, and a leak check of a sanitizer build would only
// speak of the libraries' caches.
[[noreturn]] void EndReaderProgram(char kind, std::string_view code = {});

}  // namespace orna::documents
