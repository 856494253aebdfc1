// What every reader shares: the way out for a file that cannot be read, the
// builder of the pasted text's lines and its Windows-1251 counting, the
// encodings found by statistics, and a walk over XML that needs no stack.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "documents/document_text.h"

namespace orna::documents {

// Thrown by a reader for a file it cannot read; the message is the reason in
// Russian UTF-8, shown after the file's name.
struct ReadFailure {
  ReadStatus status;
  std::string message;
};
[[noreturn]] void Refuse(std::string message);
[[noreturn]] void RefuseTooLarge();

// Whether a code point is a letter of some script: what "letters lost" counts.
bool IsLetter(char32_t cp);

// Builds the text as a paste gives it: the lines a reader ends with Break(),
// with every line that holds nothing visible left out, joined by CR LF,
// converted to Windows-1251 on the way with every character it cannot hold
// counted and made '?'.
class LineBuilder {
 public:
  LineBuilder(std::uint64_t maxBytes, bool collapseSpaces);

  // Where spaces collapse (HTML, ODF, FB2) a run of white space, line breaks
  // included, is one space and none at a line's start or end; elsewhere
  // (Word, RTF, PDF) spaces stay as they are and a line break in the text
  // ends the line.
  void SetCollapseSpaces(bool collapse) { collapse_ = collapse; }
  bool CollapseSpaces() const { return collapse_; }

  void Char(char32_t cp);
  // A space or tab that stays even where spaces collapse (ODF's <text:s/>).
  void LiteralSpace(char32_t cp);
  void Text(std::string_view utf8);  // invalid UTF-8 becomes '?'
  void Break();
  // UTF-8 text whose lines are apart by '\n', as a reader process sends a
  // page: each line but the last ends with a break.
  void Lines(std::string_view utf8);

  // Moves the text and the counts into result.
  void Finish(DocumentText& result);

 private:
  void Put(char byte);

  std::uint64_t maxBytes_;
  bool collapse_;
  std::string out_;
  size_t lineStart_ = 0;      // where the current line begins in out_
  bool lineVisible_ = false;  // whether it holds more than white space
  bool pendingSpace_ = false;
  std::uint64_t replaced_ = 0, lostLetters_ = 0, keptLetters_ = 0;
};

// Decodes bytes of a single-byte code page into Windows-1251 with the counts,
// the line breaks left for the caller. The name is one of the canonical names
// of CanonicalEncodingName.
void RecodeSingleByte(std::string_view bytes, const std::string& encoding, DocumentText& result);
void RecodeUtf16(std::string_view bytes, bool bigEndian, DocumentText& result);
// UTF-8 to Windows-1251 as the platform does it, with the counts.
void RecodeUtf8(std::string_view bytes, DocumentText& result);

// The code points of a single-byte code page by its canonical name; 0xFFFD
// for a byte the page leaves unassigned.
const std::array<char32_t, 256>& CodePageTable(const std::string& encoding);

// Decodes bytes of any known encoding to UTF-8, for parsers that want it.
std::string ToUtf8(std::string_view bytes, const std::string& encoding);

// The Cyrillic single-byte encoding the statistics find in bytes that are not
// UTF-8: "koi8-r", "cp866", "maccyrillic", "iso-8859-5", or "windows-1251"
// whenever they are unsure or find Windows-1251.
std::string DetectCyrillicEncoding(std::string_view bytes);

// Refuses markup with more tags than the budget lets one parsed tree hold
// (each "<" counts: a bound on the elements and the texts between them).
void CheckMarkupBudget(std::string_view bytes, const ReadBudgets& budgets);

// Whether the bytes begin as a zip archive does.
bool IsZipBytes(std::string_view bytes);
// The first bytes of markup in lower case, after a byte-order mark and white
// space; empty when the bytes do not begin with '<'.
std::string MarkupHead(std::string_view bytes);

// Whether a compound file (Word 97–2003, a password-protected Office
// document) bears the name of a stream in its directory (UTF-16).
bool HasUtf16Name(std::string_view bytes, std::string_view name);

// A count as a Russian text writes it, thousands apart: "4 000 000".
std::string SpacedNumber(std::uint64_t n);

}  // namespace orna::documents
