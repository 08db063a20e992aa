// Builds a native tree in document order through the public tree operations: each node
// goes in at the end of its parent's children (documents list them in key order) with
// Node::nodeAdd under its key, refusing a key that is there already, and each text is
// copied into the record from a buffer that is reused, as a reader decodes into one. The
// limit and both anchors build their trees through this one class, so all of them make
// the very same tree by the very same means.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "definition/Node.h"
#include "support/DocumentGenerator.h"

namespace kal::bench {

// The attributes of one element that make up a node, gathered as an XML parser hands
// them over; the views stay valid as long as the parser's values do.
struct NodeAttributes {
  // Keeps `sValue` when `sAttribute` is one of the node's; ignores the others (format).
  void vSet(std::string_view sAttribute, std::string_view sValue);
  // The key attribute, or the identifier when there is none.
  std::string_view sKeyGet() const { return m_boKeyGiven ? m_sKey : m_sId; }

  std::string_view m_sKey;
  std::string_view m_sId;
  std::string_view m_sName;
  std::string_view m_sDescription;
  bool m_boKeyGiven = false;
};

class TreeBuilder {
 public:
  // Starts with `root` open; its item is given by vRootItemSet.
  explicit TreeBuilder(kal::definition::Node& root) : m_open{&root} {}

  void vRootItemSet(std::string_view sId, std::string_view sName, std::string_view sDescription);
  // Adds a child to the innermost open node and opens it. Throws std::invalid_argument
  // (DuplicateKeyError) for a key its parent has already.
  void vNodeOpen(std::string_view sKey, std::string_view sId, std::string_view sName,
                 std::string_view sDescription);
  void vNodeClose() { m_open.pop_back(); }

  // The same from an element's attributes.
  void vRootItemSet(const NodeAttributes& node) {
    vRootItemSet(node.m_sId, node.m_sName, node.m_sDescription);
  }
  void vNodeOpen(const NodeAttributes& node) {
    vNodeOpen(node.sKeyGet(), node.m_sId, node.m_sName, node.m_sDescription);
  }

 private:
  void vItemFill(kal::definition::Item& item, std::string_view sId, std::string_view sName,
                 std::string_view sDescription);

  std::vector<kal::definition::Node*> m_open;
  std::string m_sText;              // the reused buffer
  kal::definition::Item m_keyItem;  // names the key of the node that goes in
};

// A document's texts split already, packed in document order into one buffer as a reader
// finds them in its input: what the limit of a load builds its tree from.
class SplitTexts {
 public:
  explicit SplitTexts(const GeneratedDocument& document);

  // The limit of a load: the document's tree built from these texts.
  void vTreeBuild(kal::definition::Node& root) const;

 private:
  struct Entry {
    std::size_t m_depth;
    std::string_view m_sId;
    std::string_view m_sName;
    std::string_view m_sDescription;
  };

  std::string m_buffer;
  std::vector<Entry> m_entries;
};

}  // namespace kal::bench
