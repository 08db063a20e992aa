// The node record: one item record and the node's direct children, held by value in a
// map ordered byte-wise by key. A node owns its whole subtree.
//
// A child keeps its address while its entry stays in the map, so references handed out
// by nodeAdd and pNodeByIdGet stay valid across later insertions. No operation recurses
// per level of the tree: trees may be arbitrarily deep. No locks: callers serialise.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "definition/Item.h"

namespace kal::definition {

namespace details {
struct NodeAccess;
}

class Node {
 public:
  // Byte-wise, unsigned, case-sensitive; searchable by std::string_view.
  using Children = std::map<std::string, Node, std::less<void>>;

  Node() = default;
  Node(Node&& other) noexcept = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  Node& operator=(Node&&) = delete;
  ~Node() { vDescendantsRelease(m_children); }

  Item& item() { return m_item; }
  const Item& item() const { return m_item; }

  // True when this node has at least one direct child. The library's native export.
  bool boHasChildren() const;

  // The direct children, read-only, in ascending key order. Readers use this view;
  // changing the tree goes through nodeAdd and item().
  const Children& children() const { return m_children; }

  // Calls a copy of `functor` once per direct child in ascending key order, with the
  // entry as std::pair<const std::string&, const Node&> (nothing is copied). State kept
  // inside the functor is lost; a throwing functor stops the walk and leaves the map as
  // it was.
  template <class Functor>
  void vChildrenTraverse(Functor functor) {
    std::for_each(m_children.begin(), m_children.end(), functor);
  }

  // Inserts a child carrying a copy of `item`, keyed by its identifier, and returns it.
  // Throws an std::invalid_argument naming the key when that key is present already;
  // on any failure the tree is unchanged. `item` may be an item of this very tree.
  Node& nodeAdd(const Item& item);

  // The first node whose current identifier equals `sId` byte for byte: this node,
  // then its descendants breadth-first, each level in key order. Null when none does.
  Node* pNodeByIdGet(std::string_view sId);

 private:
  friend struct details::NodeAccess;

  // Destroys every descendant without recursion and without allocating, freeing the blocks
  // in the reverse of the order a load allocates them (a node's entry, key and texts, then
  // its subtree, children in key order): the allocator's last-in-first-out free lists then
  // hand them to the next tree in address order, so its records land together instead of
  // wherever the last tree's happened to be.
  //
  // A depth-first walk, last child first, whose stack is threaded through the tree itself.
  // A node being descended into is taken out of its map and parked, holding the rest of its
  // level in its own (emptied) map; the node parked before it goes into that map too, under
  // the descended node's key. That key was the greatest of its level, so the earlier parked
  // node is the last entry there, and the key is unique among the rest; the two nodes take
  // their own keys back before either is destroyed. Every node is destroyed with an empty
  // map, after its whole subtree, so no destructor below this one does any work of its own.
  static void vDescendantsRelease(Children& children) noexcept {
    if (children.empty()) {
      return;
    }
    Children current = std::move(children);
    Children::node_type parked;
    std::size_t parkedBelow = 0;  // how many parked nodes wait inside `parked`
    std::size_t released = 0;
    for (;;) {
      while (!current.empty()) {
        Children::node_type entry = current.extract(std::prev(current.end()));
        ++released;
        Children& grandchildren = entry.mapped().m_children;
        if (grandchildren.empty()) {
          continue;
        }
        current.swap(grandchildren);
        if (!parked.empty()) {
          std::swap(parked.key(), entry.key());
          grandchildren.insert(grandchildren.end(), std::move(parked));
          ++parkedBelow;
        }
        parked = std::move(entry);
      }
      if (parked.empty()) {
        if (released >= kMergeAfterNodes) {
          vFreedBlocksMerge();
        }
        return;
      }
      Children& rest = parked.mapped().m_children;
      Children::node_type below;
      if (parkedBelow > 0) {
        below = rest.extract(std::prev(rest.end()));
        --parkedBelow;
        std::swap(parked.key(), below.key());
      }
      current.swap(rest);
      parked = std::move(below);
    }
  }

  // After a large subtree is released, asks for one block larger than any the allocator
  // keeps in its caches of small blocks, and gives it straight back. Before it serves such
  // a request, glibc's malloc merges the small blocks freed so far (its fast bins) into the
  // free space around them, so the next tree's records are carved from that space in
  // address order rather than handed out one scattered block at a time (a reload of a
  // large document runs about twice as fast). Elsewhere it costs one allocation.
  static constexpr std::size_t kMergeAfterNodes = 4096;
  static constexpr std::size_t kMergeRequestBytes = 4096;
  static void vFreedBlocksMerge() noexcept {
    void* volatile pBlock = std::malloc(kMergeRequestBytes);
    std::free(pBlock);
  }

  Item m_item;
  Children m_children;
};

namespace details {

// Writable access to a node's children map for the product's native libraries, where
// they change a map in bulk (the reader's insertion, the merge of a read tree). Nothing
// else uses it: reading goes through Node::children() and TreeWalk.
struct NodeAccess {
  static Node::Children& children(Node& node) { return node.m_children; }
};

}  // namespace details

}  // namespace kal::definition
