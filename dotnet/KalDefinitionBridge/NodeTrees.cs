using System;

namespace kal.bridge.definition;

/// <summary>The node handle's members on whole subtrees: deep copies and deep comparisons.</summary>
public partial class Node
{
    /// <summary>
    /// A deep copy of this node and its subtree as a new tree of its own: its root carries
    /// this node's texts and has no parent and no key; below it are copies of every
    /// descendant under the same keys.
    /// </summary>
    /// <returns>The owning handle on the new root; the caller disposes it.</returns>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public Node Clone()
    {
        // Made first, so that nothing can fail between the copy's creation and its adoption.
        var copy = new TreeOwner();
        using (Lease())
        {
            Ensure.Ok(NativeMethods.kal_node_clone(m_tree.TreePointer, m_pNode, out IntPtr pCopy));
            copy.Adopt(pCopy);
        }
        GC.KeepAlive(this);
        return new Node(copy);
    }

    /// <summary>
    /// Whether two subtrees are alike: the same texts at the top and the same keys and texts
    /// all the way down. The two nodes' own keys are not compared, so a subtree and its
    /// <see cref="Clone"/> are alike.
    /// </summary>
    /// <param name="a">A node of any tree, or null.</param>
    /// <param name="b">A node of the same tree or another, or null.</param>
    /// <returns>True when both are null, or both are nodes whose subtrees are alike.</returns>
    /// <exception cref="ObjectDisposedException">A tree was disposed, or a node removed.</exception>
    public static bool DeepEquals(Node? a, Node? b)
    {
        if (a is null || b is null)
        {
            return a is null && b is null;
        }
        int boEqual;
        using (a.Lease())
        using (b.Lease())
        {
            Ensure.Ok(NativeMethods.kal_node_equal(a.m_tree.TreePointer, a.m_pNode, b.m_tree.TreePointer, b.m_pNode, out boEqual));
        }
        GC.KeepAlive(a);
        GC.KeepAlive(b);
        return boEqual != 0;
    }
}
