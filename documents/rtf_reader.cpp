// RTF: the text layer, read in one pass with an explicit stack of groups, so
// that unbalanced or deeply nested braces cost neither stack nor more than
// linear time. Bytes written as \'xx are in the document's code page
// (\ansicpg, or the current font's \fcharset); \uN is a code point followed by
// \ucN fallback characters, which are skipped.
//
// Some versions of Word write Russian text with a declared \ansicpg (or a
// font's \fcharset) of a Western page while the bytes of the \'xx escapes
// are Windows-1251. A first pass counts what those bytes make: when in the
// declared page they are mostly not letters of its words (no Western word
// is all accented letters) and in Windows-1251 they are Russian letters with
// the vowels of Russian words, the text is read as Windows-1251.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "documents/readers.h"

namespace orna::documents {

namespace {

// The code page of an RTF \ansicpg number or a font's \fcharset.
std::string CodePageName(long cpg) {
  switch (cpg) {
    case 1251:
      return "windows-1251";
    case 1252:
      return "windows-1252";
    case 1250:
      return "windows-1250";
    case 866:
      return "cp866";
    case 20866:
      return "koi8-r";
    case 21866:
      return "koi8-u";
    case 10007:
      return "maccyrillic";
    case 28595:
      return "iso-8859-5";
    case 28591:
      return "iso-8859-1";
    default:
      return {};
  }
}

std::string CharsetCodePage(long charset) {
  switch (charset) {
    case 204:
      return "windows-1251";
    case 238:
      return "windows-1250";
    case 0:
      return "windows-1252";
    default:
      return {};
  }
}

// Destinations whose text the page does not show.
bool IsSkippedDestination(std::string_view word) {
  static constexpr std::string_view kSkipped[] = {
      "fonttbl",    "colortbl",
      "stylesheet", "info",
      "pict",       "objdata",
      "fldinst",    "header",
      "headerl",    "headerr",
      "headerf",    "footer",
      "footerl",    "footerr",
      "footerf",    "footnote",
      "annotation", "atnid",
      "atnauthor",  "xe",
      "tc",         "tcn",
      "bkmkstart",  "bkmkend",
      "themedata",  "colorschememapping",
      "datastore",  "latentstyles",
      "listtable",  "listoverridetable",
      "rsidtbl",    "generator",
      "xmlnstbl",   "mmathPr",
      "pgdsctbl",   "operator",
      "author",     "title",
      "subject",    "keywords",
      "comment",    "doccomm",
      "filetbl",    "revtbl",
      "pn",         "pntext",
      "pntxta",     "pntxtb",
      "listtext",   "nonshppict",
      "shpinst",    "private",
      "userprops",  "wgrffmtfilter",
      "panose",     "falt",
      "fname",      "protusertbl",
      "ftnsep",     "ftnsepc",
      "aftnsep",    "aftnsepc",
      "defchp",     "defpap",
      "blipuid",    "passwordhash",
      "template",
  };
  for (std::string_view s : kSkipped)
    if (word == s) return true;
  return false;
}

bool IsCyrillicPage(const std::string& page) {
  return page == "windows-1251" || page == "koi8-r" || page == "koi8-u" || page == "cp866" || page == "maccyrillic" ||
         page == "iso-8859-5";
}

// What the bytes read in a Western page make, for the first pass.
struct PageEvidence {
  std::uint64_t bytes = 0;        // bytes of 0x80 and above read in a Western page
  std::uint64_t wordLetters = 0;  // of them, letters next to a Latin letter of the same word
  std::uint64_t russian = 0;      // of them, Russian letters in Windows-1251
  std::uint64_t vowels = 0;       // of those, vowels

  bool LooksLikeWindows1251() const {
    if (bytes < 16) return false;
    return wordLetters * 2 < bytes && russian * 10 >= bytes * 9 && vowels * 4 >= russian && vowels * 10 <= russian * 6;
  }
};

struct Group {
  bool skip = false;     // inside a destination that shows nothing
  int uc = 1;            // fallback characters after \uN
  std::string codePage;  // for \'xx: the current font's; empty for the document's
  bool inFontTable = false;
};

// The open groups as a stack of frames, each frame standing for `repeat`
// groups nested in one another with the same state: a run of "{" costs one
// frame, not one per brace, so 127 MiB of braces take no memory to speak of.
// A group gets a frame of its own only when a control word changes its state.
struct Frame {
  Group group;
  size_t repeat = 1;
};

class RtfParser {
 public:
  // With evidence, a first pass: nothing is written, the bytes are counted.
  // With windows1251, bytes that a Western page would read are read in it.
  RtfParser(std::string_view in, const ReadBudgets& budgets, LineBuilder& lines, PageEvidence* evidence,
            bool windows1251)
      : in_(in), lines_(lines), evidence_(evidence), windows1251_(windows1251), maxFrames_(budgets.rtfMaxGroupStates) {}

  void Parse() {
    if (in_.substr(0, 5) != "{\\rtf") Refuse("это не RTF");
    frames_.push_back(Frame{});
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        ++frames_.back().repeat;
        pendingSkip_ = 0;
      } else if (c == '}') {
        ++pos_;
        // A closing brace too many is ignored rather than ending the text.
        if (frames_.size() > 1 || frames_.back().repeat > 1) {
          if (--frames_.back().repeat == 0) frames_.pop_back();
        }
        pendingSkip_ = 0;
      } else if (c == '\\') {
        ControlWord();
      } else if (c == '\r' || c == '\n') {
        ++pos_;
      } else {
        ++pos_;
        Byte(static_cast<unsigned char>(c));
      }
    }
    // Groups left open at the end are closed by the end of the file.
  }

 private:
  const Group& Top() const { return frames_.back().group; }
  // The innermost group, about to change: it leaves the frame it shares.
  Group& Changing() {
    Frame& top = frames_.back();
    if (top.repeat == 1) return top.group;
    if (frames_.size() >= maxFrames_)
      Refuse("в RTF больше " + SpacedNumber(maxFrames_) +
             " вложенных групп с разным оформлением: такой документ не читается");
    --top.repeat;
    Frame inner{top.group, 1};
    frames_.push_back(std::move(inner));
    return frames_.back().group;
  }

  void Out(char32_t cp) {
    if (evidence_) {
      const bool latin = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
      if (latin && pendingLetter_) ++evidence_->wordLetters;
      pendingLetter_ = false;
      afterLatin_ = latin;
      return;
    }
    lines_.Char(cp);
  }
  void Break() {
    if (evidence_) {
      pendingLetter_ = afterLatin_ = false;
      return;
    }
    lines_.Break();
  }

  // A byte of 0x80 or above read in a Western page, counted in the first pass.
  void Count(unsigned char b, char32_t declared) {
    ++evidence_->bytes;
    const bool russian = b >= 0xC0 || b == 0xA8 || b == 0xB8;
    if (russian) {
      ++evidence_->russian;
      const unsigned char lower = b == 0xA8 ? 0xB8 : (b >= 0xC0 && b < 0xE0 ? b + 0x20 : b);
      static constexpr unsigned char kVowels[] = {0xE0, 0xE5, 0xB8, 0xE8, 0xEE, 0xF3, 0xFB, 0xFD, 0xFE, 0xFF};
      if (std::find(std::begin(kVowels), std::end(kVowels), lower) != std::end(kVowels)) ++evidence_->vowels;
    }
    const bool letter = IsLetter(declared);
    if (letter && afterLatin_)
      ++evidence_->wordLetters, pendingLetter_ = false;
    else
      pendingLetter_ = letter;
    afterLatin_ = false;
  }

  void Emit(char32_t cp) {
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (!Top().skip) Out(cp);
  }

  void Byte(unsigned char b) {
    if (b < 0x80) {
      Emit(b);
      return;
    }
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (Top().skip) return;
    // An unbalanced brace may close the group that named the code page: the
    // document's page (\ansicpg) holds for every group without a font's own.
    const std::string& named = !Top().codePage.empty() ? Top().codePage : defaultCodePage_;
    const std::string& page = named.empty() ? kWestern : named;
    if (IsCyrillicPage(page)) {
      Out(CodePageTable(page)[b]);
    } else if (evidence_) {
      Count(b, CodePageTable(page)[b]);
    } else {
      Out(CodePageTable(windows1251_ ? kWindows1251 : page)[b]);
    }
  }

  static bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void ControlWord() {
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!IsAlpha(c)) {
      ++pos_;
      switch (c) {
        case '\'': {
          int hi = pos_ < in_.size() ? Hex(in_[pos_]) : -1;
          int lo = pos_ + 1 < in_.size() ? Hex(in_[pos_ + 1]) : -1;
          if (hi < 0 || lo < 0) return;
          pos_ += 2;
          Byte(static_cast<unsigned char>(hi * 16 + lo));
          return;
        }
        case '\\':
        case '{':
        case '}':
          Emit(static_cast<unsigned char>(c));
          return;
        case '~':
          Emit(0xA0);
          return;
        case '_':
          Emit('-');
          return;
        case '-':
          return;  // an optional hyphen, invisible unless a line breaks there
        case '*':
          starDestination_ = true;
          return;  // a destination an older reader may skip: this one does
        case '\r':
        case '\n':
          if (!Top().skip) Break();
          return;
        case '\t':
          Emit('\t');
          return;
        default:
          return;
      }
    }
    const size_t start = pos_;
    while (pos_ < in_.size() && IsAlpha(in_[pos_]) && pos_ - start < 32) ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    bool hasParam = false;
    long param = 0;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    const size_t digits = pos_;
    while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
      if (pos_ - digits < 10) param = param * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    hasParam = pos_ > digits;
    if (negative) param = -param;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    Word(word, hasParam, param);
  }

  void Word(std::string_view word, bool hasParam, long param) {
    const Group& g = Top();
    // \* before an unknown destination hides it; a known one decides itself.
    if (starDestination_) {
      starDestination_ = false;
      if (!g.skip) Changing().skip = true;
      return;
    }
    if (IsSkippedDestination(word)) {
      if (!g.skip || (word == "fonttbl" && !g.inFontTable)) {
        Group& changed = Changing();
        changed.skip = true;
        if (word == "fonttbl") changed.inFontTable = true;
      }
      return;
    }
    if (word == "bin") {
      // Binary data: skipped by length, not parsed.
      const size_t n = hasParam && param > 0 ? static_cast<size_t>(param) : 0;
      pos_ = n > in_.size() - pos_ ? in_.size() : pos_ + n;
      return;
    }
    if (word == "u" && hasParam) {
      long cp = param < 0 ? param + 65536 : param;
      if (pendingSkip_ == 0 && !g.skip) {
        if (cp >= 0xD800 && cp < 0xDC00) {
          highSurrogate_ = static_cast<char32_t>(cp);
        } else if (cp >= 0xDC00 && cp < 0xE000 && highSurrogate_) {
          Out(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (static_cast<char32_t>(cp) - 0xDC00));
          highSurrogate_ = 0;
        } else {
          Out(static_cast<char32_t>(cp));
        }
      }
      pendingSkip_ = g.uc;
      return;
    }
    if (pendingSkip_ > 0) {  // a control word counts as one fallback character
      --pendingSkip_;
      return;
    }
    if (word == "uc" && hasParam) {
      const int uc = param < 0 ? 0 : static_cast<int>(std::min(param, 16L));
      if (uc != g.uc) Changing().uc = uc;
    } else if (word == "ansicpg" && hasParam)
      defaultCodePage_ = CodePageName(param);
    else if (word == "f" && hasParam) {
      if (g.inFontTable)
        fontNumber_ = param;
      else {
        const auto it = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto& f) { return f.first == param; });
        const std::string& page = it != fonts_.end() ? it->second : std::string();
        if (page != g.codePage) Changing().codePage = page;
      }
    } else if (word == "fcharset" && hasParam && g.inFontTable) {
      if (fonts_.size() < 4096) fonts_.emplace_back(fontNumber_, CharsetCodePage(param));
    } else if (g.skip) {
      return;
    } else if (word == "par" || word == "line" || word == "cell" || word == "row" || word == "sect" || word == "page" ||
               word == "nestcell" || word == "column") {
      Break();
    } else if (word == "tab")
      Out('\t');
    else if (word == "emdash")
      Out(0x2014);
    else if (word == "endash")
      Out(0x2013);
    else if (word == "lquote")
      Out(0x2018);
    else if (word == "rquote")
      Out(0x2019);
    else if (word == "ldblquote")
      Out(0x201C);
    else if (word == "rdblquote")
      Out(0x201D);
    else if (word == "bullet")
      Out(0x2022);
    else if (word == "emspace" || word == "enspace" || word == "qmspace")
      Out(' ');
  }

  static inline const std::string kWestern = "windows-1252";
  static inline const std::string kWindows1251 = "windows-1251";

  std::string_view in_;
  LineBuilder& lines_;
  PageEvidence* evidence_;
  bool windows1251_;
  bool afterLatin_ = false, pendingLetter_ = false;  // the first pass's word context
  size_t pos_ = 0;
  std::vector<Frame> frames_;
  size_t maxFrames_;
  int pendingSkip_ = 0;
  bool starDestination_ = false;
  char32_t highSurrogate_ = 0;
  std::string defaultCodePage_;
  long fontNumber_ = 0;
  std::vector<std::pair<long, std::string>> fonts_;
};

}  // namespace

void ReadRtf(std::string_view bytes, const ReadBudgets& budgets, LineBuilder& lines, std::string& encoding) {
  PageEvidence evidence;
  RtfParser(bytes, budgets, lines, &evidence, false).Parse();
  const bool windows1251 = evidence.LooksLikeWindows1251();
  RtfParser(bytes, budgets, lines, nullptr, windows1251).Parse();
  // The encoding is named only when it is not the one the document declares.
  if (windows1251) encoding = "windows-1251";
}

}  // namespace orna::documents
