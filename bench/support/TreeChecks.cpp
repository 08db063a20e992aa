#include "support/TreeChecks.h"

#include <sstream>
#include <stdexcept>

#include "definition/TreeWalk.h"
#include "definition/XmlDocument.h"

namespace kal::bench {

using kal::definition::Node;
using kal::definition::TreeWalk;

bool boTreesEqual(const Node& a, const Node& b) {
  // Both walks in step: the same events at the same depths, under the same keys with
  // the same items, mean the same tree.
  TreeWalk walkA(a);
  TreeWalk walkB(b);
  for (;;) {
    const bool boStepA = walkA.boNext();
    if (boStepA != walkB.boNext()) {
      return false;
    }
    if (!boStepA) {
      return true;
    }
    const TreeWalk::Step& stepA = walkA.step();
    const TreeWalk::Step& stepB = walkB.step();
    if (stepA.m_event != stepB.m_event || stepA.m_depth != stepB.m_depth ||
        (stepA.m_depth > 0 && *stepA.m_pKey != *stepB.m_pKey) ||
        !(stepA.m_pNode->item() == stepB.m_pNode->item())) {
      return false;
    }
  }
}

std::string sLastReachedId(const Node& root) {
  // Each level lists its nodes in the same order breadth-first and depth-first, so the
  // last node breadth-first is the last one pre-order meets on the deepest level.
  const Node* pLast = &root;
  std::size_t deepest = 0;
  for (TreeWalk walk(root); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_event == TreeWalk::Event::Enter && step.m_depth >= deepest) {
      deepest = step.m_depth;
      pLast = step.m_pNode;
    }
  }
  return pLast->item().sIdGet();
}

void vTreeLoad(Node& root, std::string_view text) {
  std::istringstream input{std::string(text)};
  kal::definition::ReadResult result;
  if (!kal::definition::XmlDocument(root).boRead(input, result)) {
    throw std::runtime_error("the reader refused a generated document: " + result.m_sMessage);
  }
}

}  // namespace kal::bench
