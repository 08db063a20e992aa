using System;
using System.Collections.Generic;

namespace kal.bridge.definition;

/// <summary>The node handle's members that walk its subtree.</summary>
public partial class Node
{
    /// <summary>
    /// Every node below this one in pre-order, the document's order: each node, then its
    /// children's subtrees in key order; a new borrowing handle for each.
    /// </summary>
    /// <remarks>
    /// The walk begins when enumeration begins. Nodes come from the native tree in batches,
    /// each with its identifier and name, which the handles (and their items) read without a
    /// native call while the tree is unchanged. The same walk again on the unchanged tree hands
    /// out the handles of the walk before, without a native call. A change to the tree during the enumeration (a text
    /// written, a node added, removed or moved, a document read into it, through any handle of
    /// the tree, and whether or not it succeeds) makes the enumerator's next step throw
    /// <see cref="InvalidOperationException"/>; a disposed tree makes it throw
    /// <see cref="ObjectDisposedException"/>.
    /// </remarks>
    /// <returns>The nodes below this one, walked anew at each enumeration.</returns>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed (also from the enumerator).</exception>
    /// <exception cref="InvalidOperationException">The tree changed during the enumeration (from the enumerator).</exception>
    public IEnumerable<Node> Descendants() => WalkOf(self: false);

    /// <summary>As <see cref="Descendants"/>, with this node first.</summary>
    /// <returns>This node and the nodes below it, walked anew at each enumeration.</returns>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed (also from the enumerator).</exception>
    /// <exception cref="InvalidOperationException">The tree changed during the enumeration (from the enumerator).</exception>
    public IEnumerable<Node> DescendantsAndSelf() => WalkOf(self: true);

    private NodeWalk WalkOf(bool self)
    {
        LiveCheck();
        GC.KeepAlive(this);
        return new NodeWalk(this, self);
    }
}
