#include "ParentIndex.h"

#include <exception>

#include "definition/TreeWalk.h"

namespace kal::native {

using kal::definition::Node;
using kal::definition::TreeWalk;

ParentIndex::Entry ParentIndex::entryOf(Node& root, const Node& node, std::uint64_t changes) {
  if (!boCurrent(changes)) {
    vBuild(root);
    m_changes = changes;
  }
  const auto found = m_entries.find(&node);
  return found != m_entries.end() ? found->second : Entry{};
}

void ParentIndex::vPlaced(Node& parent, std::string_view sKey) noexcept {
  const auto entry = parent.children().find(sKey);
  if (entry == parent.children().end()) {
    return;
  }
  try {
    m_entries.insert_or_assign(&entry->second, Entry{&parent, &entry->first});
  } catch (const std::exception&) {
    m_boBuilt = false;
    m_entries.clear();
  }
}

void ParentIndex::vRemoved(const std::vector<const Node*>& nodes) noexcept {
  for (const Node* pNode : nodes) {
    m_entries.erase(pNode);
  }
}

void ParentIndex::vBuild(Node& root) {
  m_boBuilt = false;
  m_entries.clear();
  for (TreeWalk walk(root); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_event == TreeWalk::Event::kEnter && step.m_depth > 0) {
      // The walk only reads; the table hands the parent out for changes.
      m_entries.emplace(step.m_pNode, Entry{const_cast<Node*>(walk.pParentGet()), step.m_pKey});
    }
  }
  m_boBuilt = true;
}

}  // namespace kal::native
