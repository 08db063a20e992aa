// A text picture of a whole native tree: every item's three texts and every child under
// its key, in key order, each text with its length before it so that no byte is ambiguous.
// Two trees are equal when their pictures are; with addresses shown, equal pictures also
// mean the very same node records. Iterative: trees may nest deeper than a stack allows.
#pragma once

#include <cstdio>
#include <string>

#include "definition/Node.h"
#include "definition/TreeWalk.h"

namespace kal::test {

enum class Addresses { Omitted, Shown };

// `pLeftOut`, when given, is a node of the tree whose subtree the picture leaves out.
inline std::string treePicture(const kal::definition::Node& root,
                               Addresses addresses = Addresses::Omitted,
                               const kal::definition::Node* pLeftOut = nullptr) {
  using kal::definition::TreeWalk;
  const auto vTextAppend = [](std::string& sPicture, const std::string& sText) {
    sPicture += std::to_string(sText.size());
    sPicture += ':';
    sPicture += sText;
  };
  std::string sPicture;
  for (TreeWalk walk(root); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_pNode == pLeftOut) {
      if (step.m_event == TreeWalk::Event::kEnter) {
        walk.vChildrenSkip();
      }
      continue;
    }
    if (step.m_event == TreeWalk::Event::kLeave) {
      sPicture += ')';
      continue;
    }
    sPicture += '(';
    if (addresses == Addresses::Shown) {
      char sAddress[32];
      std::snprintf(sAddress, sizeof sAddress, "@%p ", static_cast<const void*>(step.m_pNode));
      sPicture += sAddress;
    }
    if (step.m_pKey != nullptr) {
      vTextAppend(sPicture, *step.m_pKey);
    }
    const kal::definition::Item& item = step.m_pNode->item();
    vTextAppend(sPicture, item.sIdGet());
    vTextAppend(sPicture, item.sNameGet());
    vTextAppend(sPicture, item.sDescriptionGet());
  }
  return sPicture;
}

}  // namespace kal::test
