// DjVu: the hidden text layer through djvulibre's ddjvu interface. Runs in
// the reader process orna-djvu-reader (documents/djvu_reader_process.cpp)
// and in the DjVu fuzz target, never in a program
// that reads files on several threads: djvulibre decodes in threads of its
// own and keeps its text layer's expressions in one heap per process.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orna::documents {

// Sends the text layer, page by page, to `text` in blocks of UTF-8 in which
// '\n' ends a line: one line of the layer a line, a word broken by a hyphen
// at a line's end joined back. Returns empty when the document was read, or
// "open" (not a DjVu djvulibre can open), "indirect" (a document of several
// files), "pages" (more than maxPages pages), "scan" (no text on any page).
std::string ExtractDjvuText(std::string_view bytes, int maxPages, const std::function<void(std::string_view)>& text);

// Appends one page's lines to out, each followed by '\n', with a word that a
// hyphen splits at a line's end joined back: a soft hyphen always; a hard
// one after a letter when the next line goes on with a lower-case letter
// (as books are set; "кто-нибудь" broken at its own hyphen loses it).
void JoinPageLines(const std::vector<std::string>& lines, std::string& out);

}  // namespace orna::documents
