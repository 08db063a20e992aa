// Whole subtrees: a deep copy as a new tree, and a deep comparison. Both walk without
// recursion, so trees of any depth are copied and compared.
#include <memory>
#include <vector>

#include "Failure.h"
#include "Records.h"
#include "Trees.h"
#include "definition/TreeWalk.h"
#include "kal/definition/TreeEdit.h"

using namespace kal::native;

namespace {

using kal::definition::Node;
using kal::definition::TreeWalk;

const Node& constNodeOf(const kal_node* node) {
  return *reinterpret_cast<const Node*>(node);
}

// Puts a copy of everything below `source` below `copy`, in key order.
void vSubtreeCopy(const Node& source, Node& copy) {
  // The copy's node for each level the walk is on.
  std::vector<Node*> levels;
  for (TreeWalk walk(source); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_event != TreeWalk::Event::kEnter) {
      continue;
    }
    levels.resize(step.m_depth);
    if (step.m_depth == 0) {
      levels.push_back(&copy);
      continue;
    }
    Node child;
    child.item() = step.m_pNode->item();
    levels.push_back(
        &kal::definition::nodeChildInsert(*levels.back(), *step.m_pKey, std::move(child)));
  }
}

bool boSubtreesEqual(const Node& a, const Node& b) {
  TreeWalk walkA(a);
  TreeWalk walkB(b);
  for (;;) {
    const bool boMoreA = walkA.boNext();
    if (boMoreA != walkB.boNext()) {
      return false;
    }
    if (!boMoreA) {
      return true;
    }
    const TreeWalk::Step& stepA = walkA.step();
    const TreeWalk::Step& stepB = walkB.step();
    if (stepA.m_event != stepB.m_event || stepA.m_depth != stepB.m_depth) {
      return false;
    }
    if (stepA.m_event == TreeWalk::Event::kEnter &&
        ((stepA.m_depth > 0 && *stepA.m_pKey != *stepB.m_pKey) ||
         stepA.m_pNode->item() != stepB.m_pNode->item())) {
      return false;
    }
  }
}

}  // namespace

extern "C" {

kal_status kal_node_clone(const kal_tree* tree, const kal_node* node, kal_tree** copyTree) {
  return statusGuard([&] {
    const ReadUse use(&treeOf(tree));
    auto copy = std::make_unique<Tree>();
    copy->m_root.item() = constNodeOf(node).item();
    vSubtreeCopy(constNodeOf(node), copy->m_root);
    *copyTree = treePointer(*copy.release());
    vRecordsCount(+1);
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_equal(const kal_tree* treeA, const kal_node* a, const kal_tree* treeB,
                          const kal_node* b, int32_t* boEqual) {
  return statusGuard([&] {
    const ReadUse useA(&treeOf(treeA));
    const ReadUse useB(&treeOf(treeB));
    *boEqual = boSubtreesEqual(constNodeOf(a), constNodeOf(b)) ? 1 : 0;
    return KAL_STATUS_OK;
  });
}

}  // extern "C"
