/*
 * Extracts the text layer of a DjVu held in memory by driving djvulibre's message loop. Document
 * feeds the bytes to the decoder on request and notes errors; ExtractDjvuText pumps its messages
 * until the document, and then each page's text, is ready. A page's expression is flattened into
 * lines by PageStrings, the lines are joined over hyphens by JoinPageLines, and the result goes to
 * the callback in blocks. Blocks are sent before the last errors are known, so a caller must look
 * at the returned code before it keeps the text.
 */
#include "documents/djvu_text_layer.h"

#include <libdjvu/ddjvuapi.h>
#include <libdjvu/miniexp.h>

#include <utility>
#include <vector>

namespace orna::documents {

namespace {

// The first code point of UTF-8 text, or 0.
char32_t FirstCodePoint(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (b(0) < 0x80) return b(0);
  // For example D0 B4 gives 0x10 << 6 | 0x34 = 0x434, the letter "д". Longer sequences, cut ones
  // and stray continuation bytes end in 0, which neither letter test below accepts.
  if ((b(0) & 0xE0) == 0xC0 && s.size() >= 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if ((b(0) & 0xF0) == 0xE0 && s.size() >= 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return 0;
}

// The last code point of UTF-8 text and its length in bytes.
std::pair<char32_t, size_t> LastCodePoint(std::string_view s) {
  // Steps back over at most three continuation bytes, the most a UTF-8 character has, to reach its
  // lead byte.
  size_t start = s.size();
  while (start > 0 && (static_cast<unsigned char>(s[start - 1]) & 0xC0) == 0x80 && s.size() - start < 3) --start;
  if (start == 0) return {0, 0};
  --start;
  return {FirstCodePoint(s.substr(start)), s.size() - start};
}

// Covers a to z, the Cyrillic small letters with ё (0x451), and the Latin-1 small letters without
// the division sign 0xF7.
bool IsLowerLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 0x430 && c <= 0x45F) || (c >= 0xDF && c <= 0xFF && c != 0xF7);
}

// Deliberately broad above ASCII: it only judges the character before a hyphen, and the narrower
// IsLowerLetter must also accept the one after it.
bool IsLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
}

// Owns the djvulibre context and document and answers their messages. The bytes are only viewed,
// so they must outlive the object. Copying is deleted because two owners would release the same
// handles twice.
class Document {
 public:
  Document(std::string_view bytes) : bytes_(bytes) {
    context_ = ddjvu_context_create("orna");
    // The URL is only a name: djvulibre asks for the data through DDJVU_NEWSTREAM messages. If
    // either creation fails, document_ stays null, which callers must check through get().
    if (context_) document_ = ddjvu_document_create(context_, "file://orna/input.djvu", FALSE);
  }
  ~Document() {
    if (document_) ddjvu_document_release(document_);
    if (context_) ddjvu_context_release(context_);
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  ddjvu_document_t* get() const { return document_; }
  bool indirect() const { return indirect_; }
  bool failed() const { return failed_; }

  // Handles the messages that arrived; waits for one first when asked.
  void Messages(bool wait) {
    // Blocks until a message comes, so ask for it only while something is still being decoded.
    if (wait) ddjvu_message_wait(context_);
    while (const ddjvu_message_t* message = ddjvu_message_peek(context_)) {
      if (message->m_any.tag == DDJVU_ERROR) failed_ = true;  // a damaged or cut file
      if (message->m_any.tag == DDJVU_NEWSTREAM) {
        const int id = message->m_newstream.streamid;
        if (id == 0) {
          ddjvu_stream_write(document_, 0, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
          ddjvu_stream_close(document_, 0, FALSE);
        } else {
          // Another file of an indirect document: there is none here.
          indirect_ = true;
          // TRUE marks the stream as stopped, so that the decoder gives up on this file and does
          // not wait for its data.
          ddjvu_stream_close(document_, id, TRUE);
        }
      }
      // Peek leaves the message in the queue and pop frees it, so its fields must be read before
      // this.
      ddjvu_message_pop(context_);
    }
  }

 private:
  std::string_view bytes_;
  ddjvu_context_t* context_ = nullptr;
  ddjvu_document_t* document_ = nullptr;
  bool indirect_ = false;
  bool failed_ = false;
};

// The strings of a page's text, in order, without recursion: with "line" as
// the finest detail each line zone holds its text as one string.
void PageStrings(miniexp_t page, std::vector<std::string>& lines) {
  std::vector<miniexp_t> stack{page};
  while (!stack.empty()) {
    miniexp_t zone = stack.back();
    stack.pop_back();
    if (miniexp_stringp(zone)) {
      const std::string_view text = miniexp_to_str(zone);
      size_t start = 0;
      // Runs once more after the last '\n', so "a\nb" gives two lines and an empty string gives
      // one empty line.
      for (size_t nl = text.find('\n');; nl = text.find('\n', start)) {
        lines.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
      }
      continue;
    }
    if (!miniexp_consp(zone)) continue;
    // (type x0 y0 x1 y1 content...): the content, pushed in reverse.
    miniexp_t content = zone;
    for (int i = 0; i < 5 && miniexp_consp(content); ++i) content = miniexp_cdr(content);
    std::vector<miniexp_t> children;
    for (; miniexp_consp(content); content = miniexp_cdr(content)) children.push_back(miniexp_car(content));
    // The stack is popped from its end, so the reversed order brings the first child out first and
    // keeps the reading order.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
}

}  // namespace

void JoinPageLines(const std::vector<std::string>& lines, std::string& out) {
  bool joined = false;  // the line before ended in a joined hyphen
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    while (joined && !line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    std::string_view next;
    for (size_t j = i + 1; j < lines.size() && next.empty(); ++j) {
      next = lines[j];
      while (!next.empty() && (next.front() == ' ' || next.front() == '\t')) next.remove_prefix(1);
    }
    bool join = false;
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\xC2\xAD") {  // U+00AD
      line.remove_suffix(2);
      join = true;
    } else if (line.size() >= 2 && line.back() == '-' &&
               IsLetter(LastCodePoint(line.substr(0, line.size() - 1)).first) && IsLowerLetter(FirstCodePoint(next))) {
      // "сло-" before "во" gives "слово", while "Нью-" before "Йорк" keeps its hyphen and its line
      // end.
      line.remove_suffix(1);
      join = true;
    }
    out.append(line);
    if (!join) out.push_back('\n');
    joined = join;
  }
}

std::string ExtractDjvuText(std::string_view bytes, int maxPages, const std::function<void(std::string_view)>& text) {
  Document doc(bytes);
  if (!doc.get()) return "open";
  while (!ddjvu_document_decoding_done(doc.get())) doc.Messages(true);
  doc.Messages(false);
  // Tested before the decoding error, since a refused component file can itself make decoding fail
  // and "open" would hide the real reason.
  if (doc.indirect()) return "indirect";
  if (ddjvu_document_decoding_error(doc.get())) return "open";
  const int pages = ddjvu_document_get_pagenum(doc.get());
  if (pages > maxPages) return "pages";
  bool anyText = false;
  std::string block;
  std::vector<std::string> lines;
  for (int i = 0; i < pages; ++i) {
    // miniexp_dummy means that the text is not there yet; handling messages lets the decoding go
    // on.
    miniexp_t page;
    while ((page = ddjvu_document_get_pagetext(doc.get(), i, "line")) == miniexp_dummy) doc.Messages(true);
    lines.clear();
    if (page != miniexp_nil) PageStrings(page, lines);
    // Safe for lines, which hold copies; the expression itself must not be used after this.
    ddjvu_miniexp_release(doc.get(), page);
    for (const std::string& line : lines)
      if (line.find_first_not_of(" \t\r\f\v") != std::string::npos) anyText = true;
    JoinPageLines(lines, block);
    // Puts an empty line between pages, and ends the line when the page's last one finished in a
    // soft hyphen.
    block.push_back('\n');
    if (block.size() >= (1u << 16)) {
      text(block);
      block.clear();
    }
  }
  text(block);
  // Collects errors that arrived after the last wait, so that damage is reported before a lack of
  // text.
  doc.Messages(false);
  // Pages that could not be decoded: a cut file, whose text is not whole.
  if (doc.failed()) return "open";
  return anyText ? std::string() : "scan";
}

}  // namespace orna::documents
