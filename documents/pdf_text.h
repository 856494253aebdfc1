// What reading a PDF's text layer comes to wherever the layer is read:
// poppler in the reader process orna-pdf-reader, or pdf.js in the page. Both
// hand over each page's text, and the rules here make the lines of the text
// of it, so that a PDF reads alike in both; the reasons a PDF is refused are
// worded here too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "documents/read_budgets.h"

namespace orna::documents {

struct PdfPageRules {
  // A letter and a hyphen at a line's end, with another line of the page
  // after it: the word goes on there. Poppler's layout joins such words
  // itself; pdf.js hands the lines over as they are drawn.
  bool joinHyphenatedWords = false;
};

// Appends a page, whose lines are apart by '\n', to text as lines apart by
// '\n' with a '\n' after the page: white space at a line's end is cut, and
// a soft hyphen there joins the line to the next. anyText is set when a line
// holds more than white space.
void AppendPdfPage(std::string_view page, const PdfPageRules& rules, std::string& text, bool& anyText);

// One piece of a page's text as a PDF reader finds it in drawing order, and
// whether a line ends after it.
struct PdfTextRun {
  std::string_view text;
  bool endsLine = false;
};
// The page's text of its runs, lines apart by '\n'.
std::string PdfPageText(const std::vector<PdfTextRun>& runs);

// Why a PDF was not read, in Russian UTF-8: code is what its reader found
// ("locked", "pages", "scan", "open", "time", "memory", "crashed", "missing").
std::string PdfRefusal(std::string_view code, const ReadBudgets& budgets);

}  // namespace orna::documents
