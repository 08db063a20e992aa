#include "kaldef/KeyPath.h"

#include "definition/TreeWalk.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

std::optional<NodeLocation> nodeLocate(definition::Node& root, std::string_view sId) {
  definition::Node* const pNode = root.pNodeByIdGet(sId);
  if (pNode == nullptr) {
    return std::nullopt;
  }
  // The node has no link to its parent: the walk from the root finds the way to it. The
  // found node is always the root or one of its descendants, so the walk ends on it.
  NodeLocation location{pNode, {}};
  for (definition::TreeWalk walk(root); walk.boNext();) {
    const definition::TreeWalk::Step& step = walk.step();
    if (step.m_event != definition::TreeWalk::Event::Enter) {
      continue;
    }
    if (step.m_depth > 0) {
      location.m_keys.resize(step.m_depth - 1);
      location.m_keys.push_back(step.m_pKey);
    }
    if (step.m_pNode == pNode) {
      break;
    }
  }
  return location;
}

std::string sKeyPath(const std::vector<const std::string*>& keys) {
  if (keys.empty()) {
    return "/";
  }
  std::string path;
  for (const std::string* pKey : keys) {
    path += '/';
    vKeySegmentAppend(path, *pKey);
  }
  return path;
}

}  // namespace kal::tools
