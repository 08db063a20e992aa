// The node record: one item record and the node's direct children, held by value in a
// map ordered byte-wise by key. A node owns its whole subtree.
//
// A child keeps its address while its entry stays in the map, so references handed out
// by nodeAdd and pNodeByIdGet stay valid across later insertions. No operation recurses
// per level of the tree: trees may be arbitrarily deep. No locks: callers serialise.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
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

  // Destroys every descendant without recursion and without allocating: a depth-first
  // walk whose stack is threaded through the tree itself. A node being descended into is
  // taken out of its map and parked, holding the rest of its level in its own (emptied)
  // map; the node parked before it goes into that map too, under the descended node's key.
  // That key was the smallest of its level, so the earlier parked node is the first entry
  // there, and the key is unique among the rest. Every node is destroyed with an empty
  // map, so no destructor below this one does any work of its own.
  static void vDescendantsRelease(Children& children) noexcept {
    if (children.empty()) {
      return;
    }
    Children current = std::move(children);
    Children::node_type parked;
    std::size_t parkedBelow = 0;  // how many parked nodes wait inside `parked`
    for (;;) {
      while (!current.empty()) {
        Children::node_type entry = current.extract(current.begin());
        Children& grandchildren = entry.mapped().m_children;
        if (grandchildren.empty()) {
          continue;
        }
        current.swap(grandchildren);
        if (!parked.empty()) {
          std::swap(parked.key(), entry.key());
          grandchildren.insert(grandchildren.begin(), std::move(parked));
          ++parkedBelow;
        }
        parked = std::move(entry);
      }
      if (parked.empty()) {
        return;
      }
      Children& rest = parked.mapped().m_children;
      Children::node_type below;
      if (parkedBelow > 0) {
        below = rest.extract(rest.begin());
        --parkedBelow;
      }
      current.swap(rest);
      parked = std::move(below);
    }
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
