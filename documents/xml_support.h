// What the readers of XML formats share: parsing a document held in memory
// within the budgets, and walking its elements without recursion. Only these
// readers need pugixml; the plain-text and RTF readers do without it.
#pragma once

#include <string_view>

#include <pugixml.hpp>

#include "documents/read_budgets.h"

namespace orna::documents {

// Parses XML held in memory. DTDs are skipped, so no entity is declared or
// fetched: only the five predefined entities and character references expand.
// Markup past the budget is refused before it is parsed.
void LoadXml(pugi::xml_document& doc, std::string_view bytes, const char* what, const ReadBudgets& budgets);

// Local name of an element, without its namespace prefix.
std::string_view LocalName(const pugi::xml_node& node);

// Walks the elements below root in document order without recursion, so that
// nesting a million deep costs no stack. enter returns false to skip an
// element's contents; leave is called for every element entered.
template <class Enter, class Leave, class OnText>
void WalkXml(const pugi::xml_node& root, Enter enter, Leave leave, OnText onText) {
  pugi::xml_node node = root.first_child();
  while (node && node != root) {
    bool descend = false;
    if (node.type() == pugi::node_element)
      descend = enter(node);
    else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
      onText(node);
    if (descend && node.first_child()) {
      node = node.first_child();
      continue;
    }
    if (node.type() == pugi::node_element && descend) leave(node);
    while (node != root && !node.next_sibling()) {
      node = node.parent();
      if (node != root && node.type() == pugi::node_element) leave(node);
    }
    if (node == root) break;
    node = node.next_sibling();
  }
}

}  // namespace orna::documents
