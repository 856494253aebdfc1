// Which words decided a run: the words of the text that the group counts
// took, the service words the preprocessing took out, and the two criteria
// along a long text.
//
// The run's buffers lose every link to positions in the text once the
// preprocessing has removed marks and words. The run's trace (RunTrace)
// tells which bytes each of its deletions kept and where its group counts
// hit, and the marks are led back from there to the text as it was loaded.
// The weak and strong counts are thus the run's own sums of the first group
// passes, hit for hit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/analysis.h"
#include "engine/run/fixed4.h"
#include "engine/run/run_trace.h"

namespace orna {

// One byte, so that a mark (below) takes 16 bytes: a long text has hundreds
// of thousands of them.
enum class MarkKind : std::uint8_t { Weak, Strong, Service, Reliable };

// One marked word. start and length are in bytes of the loaded text, which is
// Windows-1251, so in characters as well.
struct ExplainMark {
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  MarkKind kind = MarkKind::Weak;
  // For weak, strong and reliable marks: the word at start does not begin
  // with the group, because the preprocessing or an earlier hit joined pieces
  // of words before the group was matched (see the manual).
  bool joined = false;
  // The list entry that matched, as an index into Explanation::groups.
  std::uint32_t group = 0;
};

// One window of the rolling profile: words [firstWord, firstWord + words) of
// the text, bytes [start, end). The words that cut the text into windows are
// runs of characters between blanks that hold a letter or a digit; the
// figures of a window divide by its word starts as the run counts them
// (CountWordStarts), so that a window's figures are those the run's formulas
// give for its passage.
struct ProfileWindow {
  std::uint32_t start = 0, end = 0;
  std::uint32_t firstWord = 0, words = 0;
  std::int32_t weak = 0, strong = 0;  // weak and strong marks that begin inside
  Fixed4 avgWordLength = 0;           // (symbols − service symbols) / words, as the first criterion counts
  Fixed4 lowShare = 0, highShare = 0;
  Fixed4 shareDifference = 0;  // lowShare − highShare
};

struct ExplainSettings {
  std::uint32_t windowWords = 1000;   // the window of the profile; it moves by half of it
  std::uint32_t minimumWords = 3000;  // a text of this many words or fewer gets no profile
};

inline constexpr std::uint32_t kMinimumWindowWords = 10;

struct Explanation {
  std::vector<ExplainMark> marks;  // by start; on one word weak before strong before reliable
  // The entries the marks name, Windows-1251: the service list's without
  // their final space, then the weak, strong and reliable groups.
  std::vector<std::string> groups;
  const std::string& GroupOf(const ExplainMark& mark) const { return groups[mark.group]; }
  std::int32_t weak = 0, strong = 0;
  std::int32_t joined = 0;  // weak and strong marks with joined set
  std::uint32_t words = 0;  // the words of the text, as the profile counts them
  std::vector<ProfileWindow> profile;
};

// The explanation of a run from what the run used, and nothing else (no
// file is read):
// - text: the text as the run got it (RunHost::Text: Windows-1251, line
//   breaks CR LF), which the run itself empties; the host keeps a copy;
// - trace: what the run kept (AnalysisOptions::trace set for the run), with
//   the lists as the run read them;
// - reliableGroups: the groups step 4.13 took, in its order
//   (ReliableGroupsOf(outcome.steps); empty when the run did not get there).
// A list that was missing or unreadable gives no marks of its kind. A run
// that stopped at its input checks is explained as if its stage 1 had run:
// the explanation does that stage itself, the same way, with the run's lists.
// The profile's window is settings.windowWords. Any thread; the trace and
// the text are only read.
Explanation Explain(std::string_view text, const RunTrace& trace, const std::vector<std::string>& reliableGroups,
                    const ExplainSettings& settings = {});

// The same for a host that is done with the trace and whose memory never
// shrinks (the page's engine): each part of the trace but its lists is given
// back as soon as the explanation has used it, and text() (the text as
// above, which must stay valid until the call returns) is called only once
// the trace's maps have been used, so that a copy the host makes then takes
// their memory. The same explanation as Explain.
Explanation ExplainSpending(const std::function<std::string_view()>& text, RunTrace& trace,
                            const std::vector<std::string>& reliableGroups, const ExplainSettings& settings = {});

// The profile alone, for marks already found (as when the window size changes).
std::vector<ProfileWindow> ProfileOf(std::string_view text, const std::vector<ExplainMark>& marks,
                                     const std::vector<std::string>& punctuation, const ExplainSettings& settings,
                                     std::uint32_t* words = nullptr);

// The entries of the punctuation list of a run's lists (RunTrace::lists;
// empty when it is missing), for ProfileOf.
std::vector<std::string> PunctuationEntries(const RunLists& lists);

// The groups step 4.13 took, in its order; empty when the run did not get there.
std::vector<std::string> ReliableGroupsOf(const StepFigures& steps);

const char* MarkKindName(MarkKind kind);  // "weak", "strong", "service", "reliable"

// Whether a byte is part of a word for the marks and the profile: a letter of
// Windows-1251 or a digit.
bool IsWordByte(unsigned char c);

// What a mark at start of the loaded text covers: its word's length (letters,
// digits, and a hyphen between two of them; at least 1), and whether the word
// begins with the group as one of a group count's two passes matches it
// (unchanged, or all in capitals, with ё and Ё as е and Е); upper is the
// group in capitals.
std::uint32_t WordLengthAt(std::string_view text, std::uint32_t start);
bool BeginsWithGroup(std::string_view text, std::uint32_t start, const std::string& group, const std::string& upper);

}  // namespace orna
