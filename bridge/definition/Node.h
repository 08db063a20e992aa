// kal.bridge.definition.Node: the host's handle on one native node record, and the host's
// way into a definition tree.
//
// The handle made by the constructor without parameters owns a new root and destroys the
// whole tree on its first disposal; every handle a member returns borrows a record inside
// the tree and is valid while that record exists (until the root handle is disposed).
// Members called on an owning handle after its disposal throw
// System::ObjectDisposedException. Every member that returns a handle returns a new one.
// No locks: a tree and all handles on it are used by one thread at a time.
//
// A host stream's Read and Write run inside boRead and boWrite on the calling thread. A
// change to any tree made from there (nodeAdd, a text of an item in a tree, the disposal
// of a root, a boRead) throws System::InvalidOperationException and changes nothing;
// reading and saving stay allowed.
#pragma once

#include "System/Collections/Generic/Dictionary.h"
#include "System/IDisposable.h"
#include "System/IO/Stream.h"
#include "System/Object.h"
#include "System/String.h"
#include "bridge/Export.h"
#include "bridge/definition/Item.h"
#include "definition/Node.h"

namespace kal::bridge::definition {

class KAL_BRIDGE_EXPORT Node : public System::Object, public System::IDisposable {
 public:
  using Children =
      System::Collections::Generic::Dictionary<System::Ref<System::String>, System::Ref<Node>>;

  // Wraps `node`; borrowing. The caller keeps the record alive while it uses the handle.
  explicit Node(kal::definition::Node& node);
  // A new, empty root; owning.
  Node();

  // The record itself; ownership does not pass.
  kal::definition::Node& node();
  // A new borrowing handle on the node's own item.
  System::Ref<Item> item();

  // Inserts a child carrying a copy of `item`'s texts, keyed by its identifier, and returns
  // a borrowing handle on it; null for a null `item`. A key already present throws
  // std::invalid_argument. On any failure the tree is unchanged.
  System::Ref<Node> nodeAdd(const System::Ref<Item>& item);
  // As above with a temporary item made from the three texts; never returns null.
  System::Ref<Node> nodeAdd(const System::Ref<System::String>& sId,
                            const System::Ref<System::String>& sName,
                            const System::Ref<System::String>& sDescription);

  // The first node, this one or below it breadth-first, whose identifier equals `sId`;
  // null when none does or `sId` is null.
  System::Ref<Node> nodeByIdGet(const System::Ref<System::String>& sId);

  // The direct children under their keys, in key order, as borrowing handles. A new
  // dictionary on each call; changing it does not change the tree.
  System::Ref<Children> children();

  // Loads a document into this node, or saves this node's tree, by file name or through
  // a host stream; the document's result is returned unchanged. A boRead from inside a
  // host stream's Read or Write throws System::InvalidOperationException.
  bool boRead(const System::Ref<System::String>& fileName);
  bool boRead(const System::Ref<System::IO::Stream>& stream);
  bool boWrite(const System::Ref<System::String>& fileName);
  bool boWrite(const System::Ref<System::IO::Stream>& stream);

  void Dispose() final;

 protected:
  // true: runs the disposal body; false: releases nothing and finalizes the base.
  virtual void Dispose(bool disposing);

  kal::definition::Node* m_pNode;
  bool m_boDelete;

 private:
  // The disposal body: destroys an owned tree once.
  void vDisposeBody();
};

}  // namespace kal::bridge::definition
