// Trees, insertion, search (through the tree's identifier index) and the walk over a node's
// children.
#include <memory>
#include <string>
#include <utility>

#include "Failure.h"
#include "Records.h"
#include "Texts.h"
#include "Trees.h"
#include "kal/str/UtfConvert.h"
#include "str/Utf.h"

using namespace kal::native;

extern "C" {

kal_status kal_tree_create(kal_tree** tree) {
  return statusGuard([&] {
    *tree = treePointer(*new Tree());
    // Counted after the construction, so a tree that could not be made is not counted.
    // kal_tree_destroy takes the count back.
    vRecordsCount(+1);
    return KAL_STATUS_OK;
  });
}

void kal_tree_destroy(kal_tree* tree) {
  if (tree != nullptr) {
    delete &treeOf(tree);
    vRecordsCount(-1);
  }
}

// The root is a member of the tree, not a record of its own: the pointer holds until
// kal_tree_destroy and must not be destroyed separately.
kal_node* kal_tree_root(kal_tree* tree) {
  return nodePointer(treeOf(tree).m_root);
}

// Hands out the node's own item, not a copy. To change its text, pass the node's tree to
// kal_item_text_set, so that the write counts as a change of that tree.
kal_item* kal_node_item(kal_node* node) {
  return itemPointer(nodeOf(node).item());
}

kal_status kal_node_add_item(kal_tree* tree, kal_node* node, const kal_tree* itemTree,
                             const kal_item* item, kal_node** child) {
  return statusGuard([&] {
    ParentsKeep change(treeOf(tree));
    // When the item comes from the tree being changed, the open change already covers it, and a
    // read use of the same tree would clash with that change. Null is passed then, and another
    // tree is held for reading until the item has been added.
    const ReadUse source(itemTree != tree ? sourceTreeOf(itemTree) : nullptr);
    *child = nodePointer(nodeOf(node).nodeAdd(itemOf(item)));
    // The parent table finds the new child by its key, which is its identifier. It is read from
    // the added node's item, not from the source.
    change.vMade([&](ParentIndex& parents) {
      parents.vPlaced(nodeOf(node), nodeOf(*child).item().sIdGet());
    });
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_add_texts(kal_tree* tree, kal_node* node, const uint16_t* id, int32_t idLength,
                              const uint16_t* name, int32_t nameLength, const uint16_t* description,
                              int32_t descriptionLength, kal_node** child) {
  return statusGuard([&] {
    ParentsKeep change(treeOf(tree));
    const std::string sDescription = utf8From(description, descriptionLength);
    const std::string sName = utf8From(name, nameLength);
    const std::string sId = utf8From(id, idLength);
    // Serves only as the source for nodeAdd and ends with this call; the host gets the node's
    // pointer, not this item's.
    const kal::definition::Item temporary(sId, sName, sDescription);
    *child = nodePointer(nodeOf(node).nodeAdd(temporary));
    change.vMade([&](ParentIndex& parents) { parents.vPlaced(nodeOf(node), sId); });
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_find(kal_tree* tree, kal_node* node, const uint16_t* id, int32_t idLength,
                         kal_node** found) {
  return statusGuard([&] {
    const std::string sId = utf8From(id, idLength);
    Tree& state = treeOf(tree);
    // Taken before the change count is read below, so the count and the tree the index searches
    // belong together. The text conversion above needs no hold on the tree.
    const ReadUse use(&state);
    kal::definition::Node* pFound =
        state.m_index.pFind(state.m_root, nodeOf(node), sId, state.m_changes);
    *found = pFound != nullptr ? nodePointer(*pFound) : nullptr;
    return KAL_STATUS_OK;
  });
}

// The tree is held for reading during the whole walk, callbacks included, so `visit` must not
// change this tree. The key passed to it lives in a local string and is gone once the callback
// returns; a host that needs it longer has to copy it.
kal_status kal_node_children_visit(const kal_tree* tree, kal_node* node, kal_child_fn visit,
                                   void* context) {
  return statusGuard([&] {
    const ReadUse use(&treeOf(tree));
    nodeOf(node).vChildrenTraverse(
        [visit, context](std::pair<const std::string&, const kal::definition::Node&> child) {
          const std::u16string sKey = kal::str::to_utfWide(std::string_view(child.first));
          // A non-zero answer stops the walk. The traversal offers no early exit here, so an
          // exception carries the stop out to statusGuard.
          if (visit(context, reinterpret_cast<const uint16_t*>(sKey.data()),
                    hostLength(sKey.size()), nodePointer(child.second)) != 0) {
            throw CallbackFailure();
          }
        });
    return KAL_STATUS_OK;
  });
}

// Sizes the buffers for kal_node_children_get. The key figure is an upper bound found without
// converting: "é" counts 2 for its two bytes but needs one UTF-16 unit. The tree is released
// between the two calls and may change, which is why the other call checks its room again.
kal_status kal_node_children_count(const kal_tree* tree, kal_node* node, int32_t* count,
                                   int64_t* keyUnitsMost) {
  return statusGuard([&] {
    const ReadUse use(&treeOf(tree));
    const kal::definition::Node::Children& children = nodeOf(node).children();
    // A key's UTF-16 form has at most as many units as its UTF-8 form has bytes.
    std::size_t keyBytes = 0;
    for (const auto& child : children) {
      keyBytes += child.first.size();
    }
    *count = hostLength(children.size());
    *keyUnitsMost = static_cast<int64_t>(keyBytes);
    return KAL_STATUS_OK;
  });
}

kal_status kal_node_children_get(const kal_tree* tree, kal_node* node, uint16_t* keys,
                                 int64_t keyCapacity, int32_t* keyLengths, kal_node** children,
                                 int32_t capacity) {
  return statusGuard([&] {
    const ReadUse use(&treeOf(tree));
    const kal::definition::Node::Children& entries = nodeOf(node).children();
    // A negative capacity counts as 0. Casting it directly would turn it into a huge size and let
    // the loop write past the arrays.
    if (entries.size() > static_cast<std::size_t>(capacity < 0 ? 0 : capacity)) {
      return KAL_STATUS_BUFFER_TOO_SMALL;
    }
    const std::size_t keyRoom = keyCapacity < 0 ? 0 : static_cast<std::size_t>(keyCapacity);
    std::size_t keyUnits = 0;
    int32_t index = 0;
    for (const auto& [sKey, child] : entries) {
      // Cannot wrap below zero: a key longer than the room left returns before keyUnits is
      // advanced, so keyUnits stays at or below keyRoom.
      const std::size_t room = keyRoom - keyUnits;
      const std::size_t length = kal::str::details::utfConvertInto<char16_t, char>(
          sKey, reinterpret_cast<char16_t*>(keys) + keyUnits, room);
      // The conversion reports the length the key needs even when that exceeds the room. On this
      // return the arrays may already hold the earlier children, so the host must discard them.
      if (length > room) {
        return KAL_STATUS_BUFFER_TOO_SMALL;
      }
      // Keys are packed end to end without separators, so the lengths are what splits them. Keys
      // "ab" and "c" give lengths 2 and 1, and the second starts at unit 2.
      keyLengths[index] = hostLength(length);
      children[index] = nodePointer(child);
      keyUnits += length;
      ++index;
    }
    return KAL_STATUS_OK;
  });
}

}  // extern "C"
