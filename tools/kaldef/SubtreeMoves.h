// Finding the subtrees that a change of a tree moved: a subtree that only the first tree
// has at its path (removed) and one that only the second has at its (added) are a move
// when they are equal: the same identifier, name and description, and children equal by
// key, each with its subtree; their own keys may differ. Under the same parent, a move is
// a rename of the key.
//
// Each removed subtree pairs with one added subtree at most. Where several are equal,
// they pair in the order they are given (the diff's, key order): each added subtree, in
// turn, with the first equal removed one not paired yet. Subtrees are compared by a hash
// of their contents first, so finding the moves takes time linear in the nodes given.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "definition/Node.h"

namespace kal::tools {

using KeyTrail = std::vector<const std::string*>;  // the keys from the root down to a node

// The same identifier, name and description, and children equal by key, each with its
// subtree; the keys of the two tops are not compared.
bool boSubtreesEqual(const definition::Node& a, const definition::Node& b);

class SubtreeMoves {
 public:
  struct Move {
    const KeyTrail* m_pFrom;
    const KeyTrail* m_pTo;
    bool boRename() const;  // the same parent
  };

  // One subtree that only one of the trees has, `keys` leading to it.
  void vRemovedAdd(const definition::Node& node, const KeyTrail& keys);
  void vAddedAdd(const definition::Node& node, const KeyTrail& keys);

  // Pairs the subtrees given so far. REQUIRES: nothing is added afterwards.
  void vPair();

  // The move the root of a given subtree takes part in, or null.
  const Move* pMoveOf(const definition::Node& node) const;

 private:
  struct Subtree {
    const definition::Node* m_pNode;
    KeyTrail m_keys;
    std::size_t m_hash;
  };

  std::vector<Subtree> m_removed;
  std::vector<Subtree> m_added;
  std::unordered_map<const definition::Node*, Move> m_moves;  // by either side's root
};

}  // namespace kal::tools
