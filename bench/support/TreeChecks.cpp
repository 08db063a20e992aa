#include "support/TreeChecks.h"

#include <sstream>
#include <stdexcept>

#include "definition/TreeWalk.h"
#include "definition/XmlDocument.h"

namespace kal::bench {

using kal::definition::Node;
using kal::definition::TreeWalk;

std::string sLastReachedId(const Node& root) {
  // Each level lists its nodes in the same order breadth-first and depth-first, so the
  // last node breadth-first is the last one pre-order meets on the deepest level.
  const Node* pLast = &root;
  std::size_t deepest = 0;
  for (TreeWalk walk(root); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_event == TreeWalk::Event::kEnter && step.m_depth >= deepest) {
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
