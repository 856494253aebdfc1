// Word (.docx) and OpenDocument (.odt) documents: the body's paragraphs in
// document order. Headers, footers, footnotes and comments live in parts of
// their own (Word) or in elements left out below (OpenDocument), so only the
// body is read.
#include <string>

#include "documents/readers.h"
#include "documents/xml_support.h"

namespace orna::documents {

namespace {

// The main part named by the package's relationships, word/document.xml when
// they name none.
std::string MainDocumentPart(ZipArchive& zip, const ReadBudgets& budgets) {
  if (!zip.Has("_rels/.rels")) return "word/document.xml";
  pugi::xml_document rels;
  LoadXml(rels, zip.Read("_rels/.rels"), "документ Word", budgets);
  for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
    const std::string type = r.attribute("Type").value();
    if (type.size() >= 15 && type.compare(type.size() - 15, 15, "/officeDocument") == 0) {
      std::string target = r.attribute("Target").value();
      while (!target.empty() && target.front() == '/') target.erase(0, 1);
      if (!target.empty() && zip.Has(target)) return target;
    }
  }
  return "word/document.xml";
}

}  // namespace

void ReadDocx(ZipArchive& zip, const ReadBudgets& budgets, LineBuilder& lines) {
  const std::string part = MainDocumentPart(zip, budgets);
  if (!zip.Has(part)) Refuse("в документе Word нет основной части (word/document.xml)");
  pugi::xml_document doc;
  LoadXml(doc, zip.Read(part), "документ Word", budgets);
  pugi::xml_node body = doc.document_element().child("w:body");
  if (!body) body = doc.document_element();
  WalkXml(
      body,
      [&](const pugi::xml_node& e) {
        const std::string_view name = e.name();
        // Deleted tracked changes, field instructions and the copy of a
        // drawing kept for old readers hold no text the page shows.
        if (name == "w:del" || name == "w:moveFrom" || name == "w:instrText" || name == "w:delText" ||
            name == "mc:Fallback" || name == "w:sectPr" || name == "w:pPr" || name == "w:rPr")
          return false;
        if (name == "w:tab" || name == "w:ptab")
          lines.Char('\t');
        else if (name == "w:br" || name == "w:cr")
          lines.Break();
        else if (name == "w:noBreakHyphen")
          lines.Char('-');
        else if (name == "w:sym")
          lines.Char(' ');
        return true;
      },
      [&](const pugi::xml_node& e) {
        const std::string_view name = e.name();
        if (name == "w:p" || name == "w:tc") lines.Break();
      },
      [&](const pugi::xml_node& t) {
        const std::string_view parent = t.parent().name();
        if (parent == "w:t") lines.Text(t.value());
      });
}

namespace {

bool IsOdfEncrypted(ZipArchive& zip, const ReadBudgets& budgets) {
  if (!zip.Has("META-INF/manifest.xml")) return false;
  pugi::xml_document manifest;
  LoadXml(manifest, zip.Read("META-INF/manifest.xml"), "документ OpenDocument", budgets);
  for (pugi::xml_node entry : manifest.document_element().children()) {
    if (std::string_view(entry.attribute("manifest:full-path").value()) == "content.xml" &&
        entry.child("manifest:encryption-data"))
      return true;
  }
  return false;
}

}  // namespace

void ReadOdt(ZipArchive& zip, const ReadBudgets& budgets, LineBuilder& lines) {
  if (IsOdfEncrypted(zip, budgets)) Refuse("документ защищён паролем: снимите пароль и сохраните документ заново");
  if (!zip.Has("content.xml")) Refuse("в документе OpenDocument нет содержимого (content.xml)");
  pugi::xml_document doc;
  LoadXml(doc, zip.Read("content.xml"), "документ OpenDocument", budgets);
  pugi::xml_node text = doc.document_element().child("office:body").child("office:text");
  if (!text) Refuse("документ OpenDocument не текстовый: в нём нет текста документа");
  WalkXml(
      text,
      [&](const pugi::xml_node& e) {
        const std::string_view name = e.name();
        // Notes, comments, the record of tracked changes (which holds the
        // deleted text) and declarations show nothing in the body's place.
        if (name == "text:note" || name == "office:annotation" || name == "text:tracked-changes" ||
            name == "text:sequence-decls" || name == "text:variable-decls" || name == "text:user-field-decls" ||
            name == "office:forms" || name == "text:table-of-content-source" || name == "svg:desc" ||
            name == "svg:title")
          return false;
        if (name == "text:s") {
          const int count = e.attribute("text:c").as_int(1);
          for (int i = 0; i < count && i < 1024; ++i) lines.LiteralSpace(' ');
        } else if (name == "text:tab") {
          lines.LiteralSpace('\t');
        } else if (name == "text:line-break") {
          lines.Break();
        } else if (name == "text:p" || name == "text:h") {
          lines.Break();
        }
        return true;
      },
      [&](const pugi::xml_node& e) {
        const std::string_view name = e.name();
        if (name == "text:p" || name == "text:h" || name == "table:table-cell") lines.Break();
      },
      [&](const pugi::xml_node& t) { lines.Text(t.value()); });
}

}  // namespace orna::documents
