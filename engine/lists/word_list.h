// Reading the word-list files. Every use opens the file and reads it from the
// beginning; only the entries parsed from a list's bytes are kept, on each
// thread, for the next list of the same bytes (ListFile::Entries).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/run/run_state.h"

namespace orna {

// The seven lists, as file names inside the lists folder.
namespace lists {
inline constexpr const char* kServiceWords = "srv.qlv";
inline constexpr const char* kPunctuation = "punct.qlv";
inline constexpr const char* kLow = "letterslow.qlv";
inline constexpr const char* kHigh = "lettershigh.qlv";
inline constexpr const char* kLowExtended = "letterslowadd.qlv";
inline constexpr const char* kHighExtended = "lettershighadd.qlv";
inline constexpr const char* kSure = "letterssure.qlv";
inline constexpr const char* kAll[] = {kServiceWords, kPunctuation, kLow, kHigh, kLowExtended, kHighExtended, kSure};
}  // namespace lists

// The largest list file read. The shipped lists hold a few hundred bytes and
// a list written by hand a few thousand words; a list of someone else's
// making could otherwise take gigabytes (the letter-group lists' search tree
// spends a node of up to a kilobyte per byte of an entry) and minutes per
// text. A larger list cannot be read: the run stops as for a list that
// cannot be read, naming the file.
inline constexpr std::uint64_t kMaxListBytes = 256u << 10;
inline constexpr const char* kListTooLargeReason = "список больше 256 КиБ, такие списки не читаются";

// Parses a threshold token: an optional sign, digits with an optional decimal
// point and fraction, an optional exponent; the point is always ".". Returns
// false for anything else. The value is in per cent, held as Fixed4; values
// beyond its range are clamped.
bool ParseThreshold(std::string_view token, Fixed4& value);

class ListFile {
 public:
  // Reads the whole file; false with the reason, in Russian UTF-8, when it cannot.
  bool Open(const std::string& path, std::string& error);
  // Takes the bytes a file of the list would hold.
  void OpenBytes(std::string bytes);
  // The list's bytes as taken (up to a Ctrl-Z), for OpenBytes elsewhere.
  const std::string& Bytes() const { return data_; }

  // The next entry of an ordinary list; false when the list is done.
  bool NextEntry(std::string& entry);
  // Every entry NextEntry gives from the start of the list, in order. A host
  // that runs text after text opens the same few lists at every step of
  // every run: the entries of a list's bytes are parsed once on a thread and
  // found again by those bytes.
  std::shared_ptr<const std::vector<std::string>> Entries() const;

  enum class PairResult { Pair, Done, BadThreshold };
  // The next group and threshold of the reliable list. When the file ends
  // after a group, the record keeps the threshold read before and the group
  // is still delivered as a pair. badToken receives a threshold that is not
  // a number.
  PairResult NextPair(LettersSure& record, std::string& badToken);

  // The line (from 1) that the entry or threshold just read is on, so that a
  // message about it can point there.
  int Line() const;

 private:
  bool SkipBlanks();  // false at the end of the list
  void ReadLine(std::string& line);

  std::string data_;
  size_t pos_ = 0;
};

// How opening a word list went. A list that does not exist and one that
// exists but cannot be read are different failures: the first has its own
// dialog at every step, the second stops the run.
enum class ListOpening { Opened, Missing, Unreadable };

// The contents of the lists by file name ("srv.qlv", ...), for a host that
// carries them to where the runs are instead of a folder; a name absent is a
// list that does not exist.
using ListBytes = std::map<std::string, std::string>;

// Opens the list at path: first whether it exists, then whether it can be
// read. error gets the reason when it is Unreadable. With inMemory, the list
// of path's file name comes from there instead (path still names it).
ListOpening OpenWordList(const std::string& path, ListFile& list, std::string& error,
                         const ListBytes* inMemory = nullptr);

// The seven lists of one run, read once at its start, so that all that reads
// them afterwards (the run's steps, the explanation of its text) sees the
// same bytes however the files change in between, and nothing reads them
// from disk again.
struct RunLists {
  // The lists that could be read, by file name; a name absent is a list that
  // does not exist.
  std::shared_ptr<const ListBytes> bytes;
  // The lists that exist but could not be read, with the reason: a run
  // reports each at the step that needs it, as if it had opened it there.
  std::map<std::string, std::string> unreadable;

  bool Taken() const { return bytes != nullptr; }
  // OpenWordList on these lists: the file name of path names the list.
  ListOpening Open(const std::string& path, ListFile& list, std::string& error) const;
  // The entries of an ordinary list in file order; false when it is missing
  // or unreadable.
  bool Entries(const char* name, std::vector<std::string>& entries) const;
};

// Reads the seven lists as OpenWordList opens them: pathOf gives the path of
// each (by its file name). With inMemory the lists are those, and nothing is
// read.
RunLists ReadRunLists(const std::function<std::string(const char*)>& pathOf,
                      const std::shared_ptr<const ListBytes>& inMemory);

}  // namespace orna
