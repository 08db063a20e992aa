// The tree behind kal_tree: its root node and what the C interface keeps about the tree,
// the stream load or save running on it. A change is refused while one runs, so that a
// host callback of that load or save can never change what the reader or writer holds.
#pragma once

#include "Failure.h"
#include "KalDefinitionNative.h"
#include "definition/Node.h"

namespace kal::native {

struct Tree {
  kal::definition::Node m_root;
  int m_streamUses = 0;  // stream loads and saves running on the tree
};

inline Tree& treeOf(kal_tree* tree) {
  return *reinterpret_cast<Tree*>(tree);
}
inline kal_tree* treePointer(Tree& tree) {
  return reinterpret_cast<kal_tree*>(&tree);
}

// Throws TreeBusyError when a stream load or save runs on `tree`; `tree` may be null (a
// free-standing item).
inline void vChangeAllow(const Tree* tree) {
  if (tree != nullptr && tree->m_streamUses > 0) {
    throw TreeBusyError();
  }
}

// Marks a stream load or save running on a tree for its lifetime.
class StreamUse {
 public:
  explicit StreamUse(Tree& tree) noexcept : m_tree(tree) { ++m_tree.m_streamUses; }
  StreamUse(const StreamUse&) = delete;
  StreamUse& operator=(const StreamUse&) = delete;
  ~StreamUse() { --m_tree.m_streamUses; }

 private:
  Tree& m_tree;
};

}  // namespace kal::native
