#include "kaldef/KeyPath.h"

#include "kaldef/TextEscape.h"
#include "kaldef/TreeWalk.h"

namespace kal::tools {

namespace {

// Keeps the keys from the walk's top down to the current node, and stops at the target.
class PathRecorder {
 public:
  PathRecorder(const definition::Node& target, std::vector<const std::string*>& keys)
      : m_target(target), m_keys(keys) {}

  bool boEnter(const std::string* pKey, definition::Node& node, std::size_t depth, bool) {
    if (depth > 0) {
      m_keys.resize(depth - 1);
      m_keys.push_back(pKey);
    }
    return &node != &m_target;
  }

  void vLeave(definition::Node&, std::size_t) {}

 private:
  const definition::Node& m_target;
  std::vector<const std::string*>& m_keys;
};

}  // namespace

std::optional<NodeLocation> nodeLocate(definition::Node& root, std::string_view sId) {
  definition::Node* const pNode = root.pNodeByIdGet(sId);
  if (pNode == nullptr) {
    return std::nullopt;
  }
  // The node has no link to its parent: the walk from the root finds the way to it. The
  // found node is always the root or one of its descendants, so the walk ends on it.
  NodeLocation location{pNode, {}};
  PathRecorder recorder(*pNode, location.m_keys);
  vTreeWalk(root, nullptr, recorder);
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
