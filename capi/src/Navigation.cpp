// A node's parent and key (through the tree's parent table), its children one at a time,
// and the removal of a node itself.
#include <string>

#include "Failure.h"
#include "Records.h"
#include "Removal.h"
#include "Texts.h"
#include "Trees.h"

using namespace kal::native;

namespace {

// REQUIRES: a ReadUse of `tree` is held.
ParentIndex::Entry entryOf(kal_tree* tree, const kal_node* node) {
  Tree& state = treeOf(tree);
  // Passing the current change count lets the table notice that it is stale and rebuild itself
  // before it answers.
  return state.m_parents.entryOf(
      state.m_root, *reinterpret_cast<const kal::definition::Node*>(node), state.m_changes);
}

}  // namespace

extern "C" {

// The tree is not const although the call is a reading one: the lookup may have to build the
// parent table. The root yields a null parent with status OK.
kal_status kal_node_parent(kal_tree* tree, const kal_node* node, kal_node** parent) {
  return statusGuard([&] {
    const ReadUse use(&treeOf(tree));
    kal::definition::Node* pParent = entryOf(tree, node).m_pParent;
    *parent = pParent != nullptr ? nodePointer(*pParent) : nullptr;
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_key(kal_tree* tree, const kal_node* node, uint16_t* buffer, int32_t capacity,
                        int32_t* length) {
  return statusGuard([&]() -> kal_status {
    const ReadUse use(&treeOf(tree));
    // The pointer leads to the key stored in the parent's children, so the read use has to cover
    // the copying below as well.
    const std::string* pKey = entryOf(tree, node).m_pKey;
    // The root alone has no key, which a length of -1 reports. An empty key is still a non-null
    // pointer and takes the normal path below.
    if (pKey == nullptr) {
      *length = -1;
      return KAL_STATUS_OK;
    }
    return utf16CopyOut(*pKey, buffer, capacity, length);
  });
}

kal_status kal_node_child_count(const kal_tree* tree, const kal_node* node, int32_t* count) {
  return statusGuard([&] {
    const ReadUse use(&treeOf(tree));
    *count = hostLength(reinterpret_cast<const kal::definition::Node*>(node)->children().size());
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_child_get(const kal_tree* tree, kal_node* node, const uint16_t* key,
                              int32_t keyLength, kal_node** child) {
  return statusGuard([&] {
    const ReadUse use(&treeOf(tree));
    const std::string sKey = utf8From(key, keyLength);
    const kal::definition::Node::Children& children = nodeOf(node).children();
    // A missing key is no failure: the call returns status OK with a null child, so the host has
    // to test the pointer.
    const auto entry = children.find(sKey);
    *child = entry != children.end() ? nodePointer(entry->second) : nullptr;
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_children_list(const kal_tree* tree, kal_node* node, kal_node** children,
                                  int32_t capacity, int32_t* count) {
  return statusGuard([&]() -> kal_status {
    const ReadUse use(&treeOf(tree));
    const kal::definition::Node::Children& entries = nodeOf(node).children();
    *count = hostLength(entries.size());
    // The count is written before this test, so that the host can retry with enough room. With 5
    // children and a capacity of 3, *count becomes 5, the status is KAL_STATUS_BUFFER_TOO_SMALL
    // and the array stays untouched.
    if (*count > capacity) {
      return KAL_STATUS_BUFFER_TOO_SMALL;
    }
    for (const auto& entry : entries) {
      *children++ = nodePointer(entry.second);
    }
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_remove(kal_tree* tree, kal_node* node, int32_t* boRemoved) {
  return statusGuard([&] {
    Tree& state = treeOf(tree);
    ParentsKeep change(state);
    // Looked up through the change already open on the tree, not through the entryOf above, which
    // requires a ReadUse.
    const ParentIndex::Entry entry = change.entryOf(nodeOf(node));
    // The root has no parent to be removed from. The change is still completed, with nothing to
    // update, so the parent table stays usable, and the host gets 0 with status OK.
    if (entry.m_pParent == nullptr) {
      change.vMade([](ParentIndex&) {});
      *boRemoved = 0;
      return KAL_STATUS_OK;
    }
    // The key goes with its entry: a copy outlives the removal.
    const std::string sKey = *entry.m_pKey;
    *boRemoved = boSubtreeRemove(change, state, *entry.m_pParent, sKey) ? 1 : 0;
    return KAL_STATUS_OK;
  });
}

}  // extern "C"
