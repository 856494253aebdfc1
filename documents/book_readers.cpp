// E-books: FictionBook (.fb2, also zipped) and EPUB. Only the body text is
// read: an FB2's notes and comments bodies, its description and pictures, an
// EPUB's navigation, title page and notes are left out.
#include <cctype>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "documents/readers.h"
#include "documents/xml_support.h"
#include "platform/cp1251.h"

namespace orna::documents {

void ReadFb2(std::string_view bytes, const ReadBudgets& budgets, LineBuilder& lines, std::string& encoding) {
  // pugixml reads UTF-8 and UTF-16 only; a book in a Cyrillic code page is
  // decoded first as it declares.
  std::string utf8;
  // Views either the caller's bytes or utf8 above, which is declared outside the branches so that
  // the view stays valid until the parse.
  std::string_view xml = bytes;
  // A byte order mark outranks the XML declaration: the bytes then go to pugixml undecoded, and
  // encoding only records what the mark says.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    encoding = "utf-8";
  } else if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    encoding = bytes[0] == '\xFF' ? "utf-16le" : "utf-16be";
  } else {
    encoding = DeclaredEncoding(bytes);
    // Without a declaration, bytes that are valid UTF-8 count as UTF-8; the Cyrillic detection is
    // asked only when they are not.
    if (encoding.empty()) encoding = cp1251::IsValidUtf8(bytes) ? "utf-8" : DetectCyrillicEncoding(bytes);
    if (encoding != "utf-8" && encoding != "utf-16le" && encoding != "utf-16be") {
      utf8 = ToUtf8(bytes, encoding);
      // The declaration would still name the old encoding: pugixml is told.
      xml = utf8;
    }
  }
  // Checked on the text pugixml will get, so after decoding, and before the parse builds a tree
  // from it.
  CheckMarkupBudget(xml, budgets);
  pugi::xml_document doc;
  // parse_ws_pcdata keeps text nodes that are white space alone. Without it the space between a
  // strong and an emphasis element would vanish and their words would run together.
  const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_doctype;
  // The same data pointer means nothing was decoded, and pugixml finds the encoding itself.
  // Decoded text is forced to UTF-8, because its declaration may still say windows-1251.
  const pugi::xml_encoding as = xml.data() == bytes.data() ? pugi::encoding_auto : pugi::encoding_utf8;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), options, as);
  // Lack of memory says nothing about the book, so it leaves as bad_alloc and not as a refusal for
  // damaged XML.
  if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
  if (!parsed) Refuse(std::string("книга FB2 повреждена: в её XML ошибка (") + parsed.description() + ")");
  const pugi::xml_node book = doc.document_element();
  if (LocalName(book) != "FictionBook") Refuse("это не книга FB2");
  lines.SetCollapseSpaces(true);
  bool any = false;
  for (pugi::xml_node body : book.children()) {
    if (LocalName(body) != "body") continue;
    // pugixml gives an empty string for a missing attribute, so a body without a name is read as
    // main text.
    const std::string_view name = body.attribute("name").value();
    if (name == "notes" || name == "comments" || name == "footnotes") continue;
    any = true;
    WalkXml(
        body,
        [&](const pugi::xml_node& e) {
          const std::string_view local = LocalName(e);
          if (local == "binary" || local == "image") return false;
          if (local == "a" && std::string_view(e.attribute("type").value()) == "note") return false;
          if (local == "p" || local == "v" || local == "subtitle" || local == "text-author" || local == "td" ||
              local == "th" || local == "title" || local == "section" || local == "epigraph" || local == "stanza" ||
              local == "poem" || local == "cite" || local == "tr")
            lines.Break();
          return true;
        },
        [&](const pugi::xml_node& e) {
          // Here the inline elements are listed and the rest end the line, the reverse of the
          // callback above: an element unknown to both lists still separates its text from what
          // follows.
          const std::string_view local = LocalName(e);
          if (local != "a" && local != "strong" && local != "emphasis" && local != "style" &&
              local != "strikethrough" && local != "sub" && local != "sup" && local != "code")
            lines.Break();
        },
        [&](const pugi::xml_node& t) { lines.Text(t.value()); });
  }
  // A body that was found is enough, even one without text; only a book whose bodies are all
  // absent or left out by name is refused.
  if (!any) Refuse("в книге FB2 нет основного текста (элемента body)");
}

namespace {

// A path inside the archive, relative to base's folder, with %XX decoded and
// ./ and ../ resolved.
std::string ResolveHref(const std::string& base, std::string href) {
  // The fragment is cut before decoding, so that an encoded %23 stays part of the name:
  // "a%231.xhtml#p2" gives "a#1.xhtml".
  const size_t hash = href.find('#');
  if (hash != std::string::npos) href.resize(hash);
  std::string decoded;
  for (size_t i = 0; i < href.size(); ++i) {
    // Both digits are checked first because std::stoi throws on text that is no number. A stray
    // '%' is copied as it is. The casts are needed since isxdigit is undefined for negative char
    // values.
    if (href[i] == '%' && i + 2 < href.size() && std::isxdigit(static_cast<unsigned char>(href[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(href[i + 2]))) {
      decoded.push_back(static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      decoded.push_back(href[i]);
    }
  }
  // The folder keeps its slash: "OEBPS/content.opf" gives "OEBPS/". A base without a slash lies at
  // the archive's root and adds nothing.
  const size_t slash = base.rfind('/');
  const std::string joined = (slash == std::string::npos ? std::string() : base.substr(0, slash + 1)) + decoded;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(start, end - start);
    // With base "OEBPS/content.opf", "../Text/./ch1.xhtml" becomes "Text/ch1.xhtml". A ".." at the
    // root has nothing to remove and is dropped, so the result never climbs out of the archive.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

}  // namespace

// Follows the book's own chain: container.xml names the .opf, the .opf's manifest maps ids to
// files, and its spine gives the reading order. Chapters go to lines in spine order, whatever
// their order in the manifest or the archive. A broken link at the start of the chain refuses the
// book; a broken spine entry only loses that chapter.
void ReadEpub(ZipArchive& zip, const ReadBudgets& budgets, LineBuilder& lines) {
  if (!zip.Has("META-INF/container.xml")) Refuse("в книге EPUB нет описания (META-INF/container.xml)");
  pugi::xml_document container;
  LoadXml(container, zip.Read("META-INF/container.xml"), "книга EPUB", budgets);
  std::string opfPath;
  for (pugi::xml_node n : container.document_element().child("rootfiles").children()) {
    if (LocalName(n) == "rootfile") {
      opfPath = n.attribute("full-path").value();
      // A container may name several renditions of the book; the first one is read, so that the
      // text is not taken twice.
      break;
    }
  }
  if (opfPath.empty() || !zip.Has(opfPath)) Refuse("в книге EPUB нет описания её частей (файла .opf)");
  pugi::xml_document opf;
  LoadXml(opf, zip.Read(opfPath), "книга EPUB", budgets);
  const pugi::xml_node package = opf.document_element();
  struct Item {
    std::string href, mediaType, properties;
  };
  // Filled completely before the spine is read, since the spine refers to its items by id alone.
  // If an id is repeated, the later item replaces the earlier.
  std::unordered_map<std::string, Item> manifest;
  for (pugi::xml_node n : package.children()) {
    if (LocalName(n) != "manifest") continue;
    for (pugi::xml_node item : n.children()) {
      if (LocalName(item) != "item") continue;
      manifest[item.attribute("id").value()] = Item{
          item.attribute("href").value(), item.attribute("media-type").value(), item.attribute("properties").value()};
    }
  }
  bool any = false;
  for (pugi::xml_node n : package.children()) {
    if (LocalName(n) != "spine") continue;
    for (pugi::xml_node ref : n.children()) {
      if (LocalName(ref) != "itemref") continue;
      if (std::string_view(ref.attribute("linear").value()) == "no") continue;
      const auto it = manifest.find(ref.attribute("idref").value());
      if (it == manifest.end()) continue;
      const Item& item = it->second;
      if (item.properties.find("nav") != std::string::npos) continue;
      if (item.mediaType != "application/xhtml+xml" && item.mediaType != "text/html") continue;
      // Hrefs are relative to the .opf's folder, while the archive is looked up by full path,
      // hence the resolving before Has.
      const std::string path = ResolveHref(opfPath, item.href);
      if (!zip.Has(path)) continue;
      ReadXhtmlChapter(zip.Read(path), budgets, lines);
      any = true;
    }
  }
  // Reached without a chapter when the spine is absent or empty, or when each of its entries was
  // skipped above.
  if (!any) Refuse("в книге EPUB нет ни одной главы с текстом");
}

}  // namespace orna::documents
