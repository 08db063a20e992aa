// A text picture of a whole native tree, every item's three texts and every child under its
// key in key order, with lengths before texts so that no byte is ambiguous. Two trees are
// equal when their pictures are. Iterative: documents can nest deeper than a stack allows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "definition/Node.h"

namespace kal::fuzz {

inline void vTextAppend(std::string& sPicture, const std::string& sText) {
  sPicture += std::to_string(sText.size());
  sPicture += ':';
  sPicture += sText;
}

inline std::string treePicture(kal::definition::Node& root) {
  using kal::definition::Node;
  using kal::definition::details::NodeAccess;
  std::string sPicture;
  // The nodes still to draw, each with the key it is held under, last one first.
  std::vector<std::pair<const std::string*, Node*>> pending{{nullptr, &root}};
  while (!pending.empty()) {
    const auto [pKey, pNode] = pending.back();
    pending.pop_back();
    if (pNode == nullptr) {
      sPicture += ')';  // the end of a children map
      continue;
    }
    sPicture += '(';
    if (pKey != nullptr) {
      vTextAppend(sPicture, *pKey);
    }
    const kal::definition::Item& item = pNode->item();
    vTextAppend(sPicture, item.sIdGet());
    vTextAppend(sPicture, item.sNameGet());
    vTextAppend(sPicture, item.sDescriptionGet());
    pending.emplace_back(nullptr, nullptr);
    Node::Children& children = NodeAccess::children(*pNode);
    for (auto entry = children.rbegin(); entry != children.rend(); ++entry) {
      pending.emplace_back(&entry->first, &entry->second);
    }
  }
  return sPicture;
}

}  // namespace kal::fuzz
