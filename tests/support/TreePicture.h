// A text picture of a whole native tree: every item's three texts and every child under
// its key, in key order, each text with its length before it so that no byte is ambiguous.
// Two trees are equal when their pictures are; with addresses shown, equal pictures also
// mean the very same node records. Iterative: trees may nest deeper than a stack allows.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "definition/Node.h"

namespace kal::test {

enum class Addresses { Omitted, Shown };

inline std::string treePicture(kal::definition::Node& root,
                               Addresses addresses = Addresses::Omitted) {
  using kal::definition::Node;
  using kal::definition::details::NodeAccess;
  const auto vTextAppend = [](std::string& sPicture, const std::string& sText) {
    sPicture += std::to_string(sText.size());
    sPicture += ':';
    sPicture += sText;
  };
  std::string sPicture;
  // The nodes still to draw, each with the key it is held under, last one first; a null
  // node marks the end of a children map.
  std::vector<std::pair<const std::string*, Node*>> pending{{nullptr, &root}};
  while (!pending.empty()) {
    const auto [pKey, pNode] = pending.back();
    pending.pop_back();
    if (pNode == nullptr) {
      sPicture += ')';
      continue;
    }
    sPicture += '(';
    if (addresses == Addresses::Shown) {
      char sAddress[32];
      std::snprintf(sAddress, sizeof sAddress, "@%p ", static_cast<const void*>(pNode));
      sPicture += sAddress;
    }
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

}  // namespace kal::test
