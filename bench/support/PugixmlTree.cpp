#include "support/PugixmlTree.h"

#include "support/TreeBuilder.h"

namespace kal::bench {

namespace {

NodeAttributes nodeAttributesRead(const pugi::xml_node& element) {
  NodeAttributes node;
  for (const pugi::xml_attribute& attribute : element.attributes()) {
    node.vSet(attribute.name(), attribute.value());
  }
  return node;
}

}  // namespace

bool boPugixmlLoad(std::string_view text, pugi::xml_document& document) {
  return document.load_buffer(text.data(), text.size());
}

void vPugixmlTreeBuild(const pugi::xml_document& document, kal::definition::Node& root) {
  TreeBuilder builder(root);
  const pugi::xml_node definition = document.document_element();
  builder.vRootItemSet(nodeAttributesRead(definition));
  // Depth first without recursion: down to the first child, else on to the next
  // sibling, else back up closing nodes until one has a next sibling.
  pugi::xml_node element = definition.first_child();
  while (element && element != definition) {
    builder.vNodeOpen(nodeAttributesRead(element));
    if (element.first_child()) {
      element = element.first_child();
      continue;
    }
    builder.vNodeClose();
    while (!element.next_sibling() && element.parent() != definition) {
      element = element.parent();
      builder.vNodeClose();
    }
    element = element.next_sibling();
  }
}

void vPugixmlSave(const pugi::xml_document& document, pugi::xml_writer& writer) {
  document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
}

}  // namespace kal::bench
