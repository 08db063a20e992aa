/*
 * Recognises a subtree that vanished at one path and turned up at another. The caller hands in the
 * one-sided subtrees, vPair matches them by content hash and then by full comparison, and pMoveOf
 * answers from the result. That order is fixed: each move points at key trails stored in the two
 * lists, so a list that grew after pairing could leave them dangling.
 */
#include "kaldef/SubtreeMoves.h"

#include <algorithm>
#include <deque>
#include <functional>

#include "definition/TreeWalk.h"

namespace kal::tools {

namespace {

using definition::TreeWalk;

std::size_t hashMix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t itemHash(const definition::Item& item) {
  const std::hash<std::string> text;
  return hashMix(hashMix(text(item.sIdGet()), text(item.sNameGet())), text(item.sDescriptionGet()));
}

// The hash of a subtree's contents, all but the key of its top: each node's item, then
// each child's key and subtree. Post-order on the walk's explicit stack.
std::size_t subtreeHash(const definition::Node& top) {
  // One partial hash per node still open, the top's at the bottom. For a top T with one child C
  // under key k, leaving C turns T's entry into mix(mix(T, k), C). Leaving T empties the stack, so
  // no key is mixed in for it.
  std::vector<std::size_t> open;
  std::size_t hash = 0;
  for (TreeWalk walk(top); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_event == TreeWalk::Event::kEnter) {
      open.push_back(itemHash(step.m_pNode->item()));
      continue;
    }
    hash = open.back();
    open.pop_back();
    if (!open.empty()) {
      open.back() = hashMix(hashMix(open.back(), std::hash<std::string>()(*step.m_pKey)), hash);
    }
  }
  return hash;
}

}  // namespace

// Two walks in step take the same steps exactly when the subtrees are equal.
bool boSubtreesEqual(const definition::Node& a, const definition::Node& b) {
  TreeWalk walkA(a);
  TreeWalk walkB(b);
  for (;;) {
    const bool boNextA = walkA.boNext();
    if (boNextA != walkB.boNext()) {
      return false;
    }
    if (!boNextA) {
      return true;
    }
    const TreeWalk::Step& stepA = walkA.step();
    const TreeWalk::Step& stepB = walkB.step();
    // Depths are compared before keys: once A is known to be below its top, B is too, and both
    // keys can be read.
    if (stepA.m_event != stepB.m_event || stepA.m_depth != stepB.m_depth ||
        (stepA.m_depth > 0 && *stepA.m_pKey != *stepB.m_pKey) ||
        stepA.m_pNode->item() != stepB.m_pNode->item()) {
      return false;
    }
  }
}

bool SubtreeMoves::Move::boRename() const {
  // The sizes must match first, as std::equal takes its length from m_pFrom alone. Both trails
  // need at least one key. From a, b to a, c is a rename; from a, b to d, b is not.
  return m_pFrom->size() == m_pTo->size() &&
         std::equal(m_pFrom->begin(), m_pFrom->end() - 1, m_pTo->begin(),
                    [](const std::string* a, const std::string* b) { return *a == *b; });
}

void SubtreeMoves::vRemovedAdd(const definition::Node& node, const KeyTrail& keys) {
  m_removed.push_back({&node, keys, subtreeHash(node)});
}

void SubtreeMoves::vAddedAdd(const definition::Node& node, const KeyTrail& keys) {
  m_added.push_back({&node, keys, subtreeHash(node)});
}

void SubtreeMoves::vPair() {
  std::unordered_map<std::size_t, std::deque<const Subtree*>> unpaired;
  for (const Subtree& removed : m_removed) {
    unpaired[removed.m_hash].push_back(&removed);
  }
  for (const Subtree& added : m_added) {
    const auto bucket = unpaired.find(added.m_hash);
    if (bucket == unpaired.end()) {
      continue;
    }
    std::deque<const Subtree*>& candidates = bucket->second;
    for (auto pCandidate = candidates.begin(); pCandidate != candidates.end(); ++pCandidate) {
      const Subtree& removed = **pCandidate;
      // An equal hash only nominates a candidate; this comparison decides.
      if (boSubtreesEqual(*removed.m_pNode, *added.m_pNode)) {
        const Move move{&removed.m_keys, &added.m_keys};
        m_moves.emplace(removed.m_pNode, move);
        m_moves.emplace(added.m_pNode, move);
        candidates.erase(pCandidate);
        break;
      }
    }
  }
}

const SubtreeMoves::Move* SubtreeMoves::pMoveOf(const definition::Node& node) const {
  // Looked up by address, so a node inside a moved subtree gives null; only its root is filed.
  const auto found = m_moves.find(&node);
  return found == m_moves.end() ? nullptr : &found->second;
}

}  // namespace kal::tools
