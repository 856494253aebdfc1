// Web pages and the chapters of an EPUB: the text a browser shows, through
// libxml2's HTML parser (forgiving, as browsers are, and fetching nothing).
// Scripts, styles and the page's head are left out; block elements end a
// line, and spaces collapse as a browser collapses them.
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "documents/readers.h"
#include "platform/cp1251.h"

namespace orna::documents {

namespace {

void InitLibxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

bool NameIs(const xmlNode* n, const char* name) {
  return n->name && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool NameIn(const xmlNode* n, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (NameIs(n, name)) return true;
  return false;
}

bool IsHidden(const xmlNode* n) {
  return NameIn(n, {"head", "script", "style", "noscript", "template", "title", "meta", "link", "object", "embed",
                    "iframe", "svg", "math", "select", "button", "textarea"});
}

bool IsBlock(const xmlNode* n) {
  return NameIn(n,
                {"p",          "div",        "h1",      "h2",      "h3",      "h4",     "h5",       "h6",     "li",
                 "td",         "th",         "tr",      "table",   "ul",      "ol",     "dl",       "dt",     "dd",
                 "blockquote", "pre",        "section", "article", "header",  "footer", "nav",      "aside",  "main",
                 "figure",     "figcaption", "hr",      "address", "caption", "form",   "fieldset", "legend", "center",
                 "body",       "details",    "summary", "tbody",   "thead",   "tfoot",  "hgroup"});
}

// What an EPUB marks as a note, a reference to one, or the title page.
bool IsEpubNote(const xmlNode* n) {
  for (const char* attribute : {"epub:type", "type", "role", "class"}) {
    xmlChar* value = xmlGetProp(n, reinterpret_cast<const xmlChar*>(attribute));
    if (!value) continue;
    const std::string v(reinterpret_cast<const char*>(value));
    xmlFree(value);
    for (const char* word : {"footnote", "endnote", "rearnote", "noteref", "doc-noteref", "doc-endnotes",
                             "doc-footnote", "doc-endnote", "titlepage", "footnote-ref"}) {
      const size_t at = v.find(word);
      if (at == std::string::npos) continue;
      const size_t end = at + std::strlen(word);
      const bool startsWord = at == 0 || v[at - 1] == ' ' || v[at - 1] == ':';
      const bool endsWord = end == v.size() || v[end] == ' ' || v[end] == 's';
      if (startsWord && endsWord) return true;
    }
  }
  return false;
}

void ReadTree(xmlDoc* doc, LineBuilder& lines, bool epub) {
  // Every top-level node, not only the root element: a damaged page may
  // leave text beside it.
  xmlNode* const top = reinterpret_cast<xmlNode*>(doc);
  xmlNode* n = doc->children;
  if (!n) return;
  // No recursion: libxml2's own depth limit keeps trees shallow, but a walk
  // by the tree's links needs no limit at all.
  int preDepth = 0;
  for (;;) {
    bool descend = false;
    if (n->type == XML_ELEMENT_NODE) {
      if (!IsHidden(n) && !(epub && IsEpubNote(n))) {
        descend = true;
        if (IsBlock(n)) lines.Break();
        if (NameIs(n, "br")) lines.Break();
        if (NameIs(n, "pre") && preDepth++ == 0) lines.SetCollapseSpaces(false);
        if (NameIs(n, "img")) descend = false;
      }
    } else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      if (n->content) lines.Text(reinterpret_cast<const char*>(n->content));
    }
    if (descend && n->children) {
      n = n->children;
      continue;
    }
    // Leaving n (and, where it is the last child, its parents).
    for (;;) {
      if (n->type == XML_ELEMENT_NODE && descend) {
        if (IsBlock(n)) lines.Break();
        if (NameIs(n, "pre") && --preDepth == 0) lines.SetCollapseSpaces(true);
      }
      if (n->next) {
        n = n->next;
        break;
      }
      n = n->parent;
      descend = true;  // a parent was entered, or its child would not have been
      if (!n || n == top) return;
    }
  }
}

// Where the declarations of a <!DOCTYPE …[ … ]> lie, so that they can be cut
// out: libxml2's HTML parser knows no such block and hands every <!ENTITY …>
// in it on as the page's text, where a browser shows none of it. The block
// may stand anywhere: after an XML declaration or a comment (the XHTML of an
// EPUB), or further down a damaged page. Empty when the page has none past
// from. The block ends at the first "]" that only blanks part from a ">".
std::pair<size_t, size_t> InternalSubset(std::string_view page, size_t from) {
  constexpr std::string_view kDoctype = "<!doctype";
  for (size_t at = page.find("<!", from); at != std::string_view::npos; at = page.find("<!", at + 2)) {
    if (page.size() - at < kDoctype.size()) return {0, 0};
    bool doctype = true;
    for (size_t i = 2; i < kDoctype.size() && doctype; ++i)
      doctype = std::tolower(static_cast<unsigned char>(page[at + i])) == kDoctype[i];
    if (!doctype) continue;
    const size_t open = page.find_first_of("[>", at + kDoctype.size());
    if (open == std::string_view::npos) return {0, 0};
    if (page[open] != '[') continue;
    for (size_t close = page.find(']', open + 1); close != std::string_view::npos; close = page.find(']', close + 1)) {
      size_t after = close + 1;
      while (after < page.size() && std::isspace(static_cast<unsigned char>(page[after]))) ++after;
      if (after < page.size() && page[after] == '>') return {open, after};
    }
    return {0, 0};
  }
  return {0, 0};
}

// The page without the declaration blocks of its doctypes, in out; false,
// and out untouched, when it has none.
bool CutInternalSubsets(const std::string& page, std::string& out) {
  size_t copied = 0;
  for (auto [from, to] = InternalSubset(page, 0); to > from; std::tie(from, to) = InternalSubset(page, to)) {
    out.append(page, copied, from - copied);
    copied = to;
  }
  if (copied == 0) return false;
  out.append(page, copied, std::string::npos);
  return true;
}

// Refuses a start tag with more attributes than the budget: libxml2 checks
// each new attribute against all before it. Attributes are counted as the
// names a tag holds outside quoted values (an unquoted value after " = "
// counts too: a bound, not a parse).
void CheckAttributeBudget(std::string_view page, const ReadBudgets& budgets) {
  const size_t n = page.size();
  for (size_t i = page.find('<'); i != std::string_view::npos && i < n; i = page.find('<', i)) {
    ++i;
    if (i >= n || !std::isalpha(static_cast<unsigned char>(page[i]))) continue;
    while (i < n && page[i] != '>' && page[i] != '/' && !std::isspace(static_cast<unsigned char>(page[i]))) ++i;
    std::uint64_t attributes = 0;
    bool inName = false;
    while (i < n && page[i] != '>') {
      const char c = page[i];
      if (c == '"' || c == '\'') {
        const size_t close = page.find(c, i + 1);
        if (close == std::string_view::npos) return;
        i = close + 1;
        inName = true;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(c)) || c == '/') {
        inName = false;
      } else if (!inName && c != '=') {
        inName = true;
        if (++attributes > budgets.htmlMaxAttributesPerTag)
          Refuse("в веб-странице есть тег с больше чем " + SpacedNumber(budgets.htmlMaxAttributesPerTag) +
                 " атрибутами (бюджет разбора): такая страница не читается");
      }
      ++i;
    }
  }
}

// What libxml2 reported while it parsed one page.
struct ParseErrors {
  bool outOfMemory = false;
  static void Note(void* self, xmlError* error) {
    if (error && error->code == XML_ERR_NO_MEMORY) static_cast<ParseErrors*>(self)->outOfMemory = true;
  }
};

xmlDoc* ParseHtml(const std::string& utf8, const ReadBudgets& budgets) {
  InitLibxml();
  if (utf8.size() > static_cast<size_t>(INT32_MAX)) RefuseTooLarge();
  // XML_PARSE_HUGE lifts libxml2's depth limit of 256, past which it drops
  // the rest of the page: old pages leave hundreds of <font> open. The tree
  // is walked without recursion, and the markup budget bounds its size.
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                      HTML_PARSE_NOIMPLIED | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT | XML_PARSE_HUGE;
  CheckMarkupBudget(utf8, budgets);
  std::string cut;
  const std::string& page = CutInternalSubsets(utf8, cut) ? cut : utf8;
  CheckAttributeBudget(page, budgets);
  // libxml2 reports errors through this thread's handlers; a want of memory
  // leaves a partial tree (or none), which must not pass for the page.
  ParseErrors errors;
  xmlSetStructuredErrorFunc(&errors, ParseErrors::Note);
  xmlDoc* doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8", options);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (errors.outOfMemory) {
    if (doc) xmlFreeDoc(doc);
    throw std::bad_alloc();
  }
  if (!doc) Refuse("веб-страница не разбирается");
  return doc;
}

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

}  // namespace

std::string DeclaredEncoding(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, 4096);
  std::string lower(head);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const char* key : {"charset=", "encoding="}) {
    size_t at = lower.find(key);
    while (at != std::string::npos) {
      size_t i = at + std::strlen(key);
      while (i < lower.size() && (lower[i] == '"' || lower[i] == '\'' || lower[i] == ' ')) ++i;
      size_t end = i;
      while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) || lower[end] == '-' ||
                                    lower[end] == '_' || lower[end] == ':' || lower[end] == '.'))
        ++end;
      const std::string name = CanonicalEncodingName(std::string_view(lower).substr(i, end - i));
      if (!name.empty()) return name;
      at = lower.find(key, end);
    }
  }
  return {};
}

void ReadHtml(std::string_view bytes, const std::string& fallbackEncoding, const ReadBudgets& budgets,
              LineBuilder& lines, std::string& encoding) {
  encoding = fallbackEncoding;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
    encoding = "utf-8";
  } else if (bytes.substr(0, 2) == "\xFF\xFE") {
    bytes.remove_prefix(2);
    encoding = "utf-16le";
  } else if (bytes.substr(0, 2) == "\xFE\xFF") {
    bytes.remove_prefix(2);
    encoding = "utf-16be";
  } else if (const std::string declared = DeclaredEncoding(bytes); !declared.empty()) {
    encoding = declared;
  } else if (encoding.empty()) {
    encoding = cp1251::IsValidUtf8(bytes) ? "utf-8" : DetectCyrillicEncoding(bytes);
  }
  // A page that declares UTF-16 but is read from ASCII-compatible bytes says
  // something untrue; its bytes decide.
  if ((encoding == "utf-16le" || encoding == "utf-16be") && bytes.substr(0, 1) == "<") encoding = "utf-8";
  const std::string utf8 = ToUtf8(bytes, encoding);
  std::unique_ptr<xmlDoc, DocFree> doc(ParseHtml(utf8, budgets));
  lines.SetCollapseSpaces(true);
  ReadTree(doc.get(), lines, /*epub=*/false);
}

void ReadXhtmlChapter(std::string_view bytes, const ReadBudgets& budgets, LineBuilder& lines) {
  std::string encoding = DeclaredEncoding(bytes);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3), encoding = "utf-8";
  if (encoding.empty() || encoding == "utf-16le" || encoding == "utf-16be") encoding = "utf-8";
  std::unique_ptr<xmlDoc, DocFree> doc(ParseHtml(ToUtf8(bytes, encoding), budgets));
  lines.SetCollapseSpaces(true);
  ReadTree(doc.get(), lines, /*epub=*/true);
  lines.Break();
}

}  // namespace orna::documents
