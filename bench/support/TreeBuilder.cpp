/*
 * Turns generated texts into a native tree by keeping a stack of open nodes, whose top receives
 * the next child. A SplitTexts packs the document's texts once, and each vTreeBuild replays its
 * entries through a fresh TreeBuilder. The root's item is filled in place, while every other node
 * is added under its key first and then gets its texts by way of the reused m_sText.
 */
#include "support/TreeBuilder.h"

namespace kal::bench {

void NodeAttributes::vSet(std::string_view sAttribute, std::string_view sValue) {
  if (sAttribute == "id") {
    m_sId = sValue;
  } else if (sAttribute == "name") {
    m_sName = sValue;
  } else if (sAttribute == "description") {
    m_sDescription = sValue;
  } else if (sAttribute == "key") {
    m_sKey = sValue;
    // Set even for an empty key, so that sKeyGet then returns the empty key and not the
    // identifier.
    m_boKeyGiven = true;
  }
}

void TreeBuilder::vItemFill(kal::definition::Item& item, std::string_view sId,
                            std::string_view sName, std::string_view sDescription) {
  m_sText.assign(sId);
  item.vIdSet(m_sText);
  m_sText.assign(sName);
  item.vNameSet(m_sText);
  m_sText.assign(sDescription);
  item.vDescriptionSet(m_sText);
}

void TreeBuilder::vRootItemSet(std::string_view sId, std::string_view sName,
                               std::string_view sDescription) {
  vItemFill(m_open.front()->item(), sId, sName, sDescription);
}

void TreeBuilder::vNodeOpen(std::string_view sKey, std::string_view sId, std::string_view sName,
                            std::string_view sDescription) {
  // The node goes in carrying only its key; its texts are copied into it afterwards.
  m_sText.assign(sKey);
  m_keyItem.vIdSet(m_sText);
  kal::definition::Node& child = m_open.back()->nodeAdd(m_keyItem);
  vItemFill(child.item(), sId, sName, sDescription);
  // Pushed last: if nodeAdd refuses the key, the stack still ends at the parent.
  m_open.push_back(&child);
}

SplitTexts::SplitTexts(const GeneratedDocument& document) {
  std::size_t bytes = 0;
  for (const NodeTexts& node : document.m_nodes) {
    bytes += node.m_sId.size() + node.m_sName.size() + node.m_sDescription.size();
  }
  // Reserved whole first, so that the views taken below stay valid.
  m_buffer.reserve(bytes);
  const auto append = [this](const std::string& sText) {
    const std::size_t start = m_buffer.size();
    m_buffer += sText;
    return std::string_view(m_buffer).substr(start);
  };
  m_entries.reserve(document.m_nodes.size());
  for (const NodeTexts& node : document.m_nodes) {
    const std::string_view sId = append(node.m_sId);
    const std::string_view sName = append(node.m_sName);
    m_entries.push_back({node.m_depth, sId, sName, append(node.m_sDescription)});
  }
}

void SplitTexts::vTreeBuild(kal::definition::Node& root) const {
  TreeBuilder builder(root);
  std::size_t depth = 0;
  for (const Entry& entry : m_entries) {
    if (entry.m_depth == 0) {
      builder.vRootItemSet(entry.m_sId, entry.m_sName, entry.m_sDescription);
      continue;
    }
    // The stack holds the root plus `depth` nodes. Going from depth 3 to an entry of depth 2
    // closes two nodes, which leaves the parent at depth 1 on top; an entry one level deeper
    // closes none.
    for (; depth >= entry.m_depth; --depth) {
      builder.vNodeClose();
    }
    builder.vNodeOpen(entry.m_sId, entry.m_sId, entry.m_sName, entry.m_sDescription);
    depth = entry.m_depth;
  }
}

}  // namespace kal::bench
