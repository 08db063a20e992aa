// Editing a tree beyond adding by identifier: a child under a key of the caller's, removal
// of a child's subtree (logged, so that pointers into it can be told from valid ones) and
// moves, on the product's editing functions.
#include <string>
#include <utility>
#include <vector>

#include "Failure.h"
#include "Records.h"
#include "Removal.h"
#include "Texts.h"
#include "Trees.h"
#include "definition/TreeWalk.h"
#include "kal/definition/TreeEdit.h"

using namespace kal::native;

namespace kal::native {

namespace {

// Every node of the subtree below and including `top`.
std::vector<const kal::definition::Node*> subtreeNodes(const kal::definition::Node& top) {
  std::vector<const kal::definition::Node*> nodes;
  for (kal::definition::TreeWalk walk(top); walk.boNext();) {
    // Counting only the entering step lists a node once, whatever other events the walk reports
    // for it.
    if (walk.step().m_event == kal::definition::TreeWalk::Event::kEnter) {
      nodes.push_back(walk.step().m_pNode);
    }
  }
  return nodes;
}

}  // namespace

// Expects `change` to be held on `state` by the caller. The subtree's addresses are collected and
// logged while its nodes still exist, then the nodes go, then the count and the parent index
// follow. An unknown key gives false and leaves log and count as they were.
bool boSubtreeRemove(ParentsKeep& change, Tree& state, kal::definition::Node& parent,
                     std::string_view sKey) {
  const kal::definition::Node::Children& children = parent.children();
  const auto entry = children.find(sKey);
  if (entry == children.end()) {
    change.vMade([](ParentIndex&) {});
    return false;
  }
  // Everything that can fail comes first: once the log has room for the subtree, the
  // records and the removal cannot fail.
  const std::vector<const kal::definition::Node*> removed = subtreeNodes(entry->second);
  state.m_removed.vReserve(removed.size());
  // With a count of 4, every node of this subtree is logged under 5, and 5 becomes the count once
  // the subtree is gone. This load and the later store are not one atomic increment; they rely on
  // `change` keeping other changes out.
  const std::uint64_t removal = state.m_removals.load(std::memory_order_relaxed) + 1;
  for (const kal::definition::Node* pNode : removed) {
    state.m_removed.vRecord(pNode, removal);
  }
  kal::definition::boChildRemove(parent, sKey);
  state.m_removals.store(removal, std::memory_order_relaxed);
  // The nodes are gone by now, so `removed` serves as a list of addresses that must not be
  // followed.
  change.vMade([&](ParentIndex& parents) { parents.vRemoved(removed); });
  return true;
}

}  // namespace kal::native

extern "C" {

kal_status kal_node_child_add(kal_tree* tree, kal_node* node, const uint16_t* key,
                              int32_t keyLength, const kal_tree* itemTree, const kal_item* item,
                              kal_node** child) {
  return statusGuard([&] {
    ParentsKeep change(treeOf(tree));
    // An item from the same tree needs no second hold: `change` already has that tree, and a tree
    // being changed admits no other use.
    const ReadUse source(itemTree != tree ? sourceTreeOf(itemTree) : nullptr);
    const std::string sKey = utf8From(key, keyLength);
    kal::definition::Node record;
    record.item() = itemOf(item);
    *child = nodePointer(kal::definition::nodeChildInsert(nodeOf(node), sKey, std::move(record)));
    // The node is found again by its key, since `record` was moved from. A throwing insert never
    // gets here.
    change.vMade([&](ParentIndex& parents) { parents.vPlaced(nodeOf(node), sKey); });
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_child_remove(kal_tree* tree, kal_node* node, const uint16_t* key,
                                 int32_t keyLength, int32_t* boRemoved) {
  return statusGuard([&] {
    Tree& state = treeOf(tree);
    ParentsKeep change(state);
    const std::string sKey = utf8From(key, keyLength);
    *boRemoved = boSubtreeRemove(change, state, nodeOf(node), sKey) ? 1 : 0;
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_child_move(kal_tree* tree, kal_node* node, const uint16_t* key,
                               int32_t keyLength, kal_node* newParent, const uint16_t* newKey,
                               int32_t newKeyLength) {
  return statusGuard([&]() -> kal_status {
    ParentsKeep change(treeOf(tree));
    const std::string sKey = utf8From(key, keyLength);
    const std::string sNewKey = utf8From(newKey, newKeyLength);
    // Caught here because statusGuard would report a missing key's std::out_of_range only as
    // KAL_STATUS_OTHER.
    try {
      kal::definition::nodeChildMove(nodeOf(node), sKey, nodeOf(newParent), sNewKey);
      change.vMade([&](ParentIndex& parents) { parents.vPlaced(nodeOf(newParent), sNewKey); });
    } catch (const kal::definition::MoveIntoSubtreeError& e) {
      return statusFail(KAL_STATUS_INTO_OWN_SUBTREE, e.what());
    } catch (const std::out_of_range&) {
      return statusFail(KAL_STATUS_NO_SUCH_KEY, "no child under the key '" + sKey + "'");
    }
    return KAL_STATUS_OK;
  });
}

// Reads the atomic count without taking a hold on the tree, and returns it directly instead of a
// status.
int64_t kal_tree_removal_count(const kal_tree* tree) {
  return static_cast<int64_t>(treeOf(tree).m_removals.load(std::memory_order_relaxed));
}

// `removalsSeen` is the count from when the caller got its pointer. A node logged under 5 is
// removed for a caller that saw 4 (5 > 4), but not for one that saw 5, whose pointer may be to a
// new node at a reused address.
kal_status kal_tree_node_removed(const kal_tree* tree, const kal_node* node, int64_t removalsSeen,
                                 int32_t* boRemoved) {
  return statusGuard([&] {
    const ReadUse use(&treeOf(tree));
    const auto removal = static_cast<int64_t>(treeOf(tree).m_removed.removalOf(node));
    *boRemoved = removal > removalsSeen ? 1 : 0;
    return KAL_STATUS_OK;
  });
}

}  // extern "C"
