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
  return NameIn(n, {"head", "script", "style", "noscript", "template", "title", "meta", "link", "object",
                    "embed", "iframe", "svg", "math", "select", "button", "textarea"});
}

bool IsBlock(const xmlNode* n) {
  return NameIn(n, {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th", "tr", "table", "ul", "ol",
                    "dl", "dt", "dd", "blockquote", "pre", "section", "article", "header", "footer", "nav", "aside",
                    "main", "figure", "figcaption", "hr", "address", "caption", "form", "fieldset", "legend",
                    "center", "body", "details", "summary", "tbody", "thead", "tfoot", "hgroup"});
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

// Where the declarations of a leading <!DOCTYPE …[ … ]> lie, so that they can
// be cut out: libxml2's HTML parser knows no such block and hands every
// <!ENTITY …> in it on as the page's text, where a browser shows none of it.
// Empty when the page has none. The block ends at the first "]" that only
// blanks part from a ">", as the page's own reader cuts it.
std::pair<size_t, size_t> InternalSubset(std::string_view page) {
  size_t at = 0;
  while (at < page.size() && std::isspace(static_cast<unsigned char>(page[at]))) ++at;
  constexpr std::string_view kDoctype = "<!doctype";
  if (page.size() - at < kDoctype.size()) return {0, 0};
  for (size_t i = 0; i < kDoctype.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(page[at + i])) != kDoctype[i]) return {0, 0};
  const size_t open = page.find_first_of("[>", at + kDoctype.size());
  if (open == std::string_view::npos || page[open] != '[') return {0, 0};
  for (size_t close = page.find(']', open + 1); close != std::string_view::npos; close = page.find(']', close + 1)) {
    size_t after = close + 1;
    while (after < page.size() && std::isspace(static_cast<unsigned char>(page[after]))) ++after;
    if (after < page.size() && page[after] == '>') return {open, after};
  }
  return {0, 0};
}

// What libxml2 reported while it parsed one page.
struct ParseErrors {
  bool outOfMemory = false;
  static void Note(void* self, xmlError* error) {
    if (error && error->code == XML_ERR_NO_MEMORY) static_cast<ParseErrors*>(self)->outOfMemory = true;
  }
};

xmlDoc* ParseHtml(const std::string& utf8) {
  InitLibxml();
  if (utf8.size() > static_cast<size_t>(INT32_MAX)) RefuseTooLarge();
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                      HTML_PARSE_NOIMPLIED | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT;
  const auto [from, to] = InternalSubset(utf8);
  std::string withoutSubset;
  if (to > from) withoutSubset = utf8.substr(0, from) + utf8.substr(to);
  const std::string& page = to > from ? withoutSubset : utf8;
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

void ReadHtml(std::string_view bytes, const std::string& fallbackEncoding, LineBuilder& lines, std::string& encoding) {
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
  std::unique_ptr<xmlDoc, DocFree> doc(ParseHtml(utf8));
  lines.SetCollapseSpaces(true);
  ReadTree(doc.get(), lines, /*epub=*/false);
}

void ReadXhtmlChapter(std::string_view bytes, LineBuilder& lines) {
  std::string encoding = DeclaredEncoding(bytes);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3), encoding = "utf-8";
  if (encoding.empty() || encoding == "utf-16le" || encoding == "utf-16be") encoding = "utf-8";
  std::unique_ptr<xmlDoc, DocFree> doc(ParseHtml(ToUtf8(bytes, encoding)));
  lines.SetCollapseSpaces(true);
  ReadTree(doc.get(), lines, /*epub=*/true);
  lines.Break();
}

}  // namespace orna::documents
