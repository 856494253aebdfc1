#include "documents/xml_support.h"

#include <new>
#include <string>

#include "documents/read_support.h"

namespace orna::documents {

void LoadXml(pugi::xml_document& doc, std::string_view bytes, const char* what, const ReadBudgets& budgets) {
  CheckMarkupBudget(bytes, budgets);
  // No parse_doctype: the DTD is skipped unread, so an entity bomb or an
  // external entity declares nothing; parse_ws_pcdata keeps the spaces that
  // are text (Word's <w:t xml:space="preserve"> </w:t>).
  const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_doctype;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
  // Memory that ran out is no damage of the document: the host says so.
  if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
  if (!parsed) Refuse(std::string(what) + " повреждён: в его XML ошибка (" + parsed.description() + ")");
}

std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace orna::documents
