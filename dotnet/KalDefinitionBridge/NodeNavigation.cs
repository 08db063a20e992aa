using System;
using System.Collections.Generic;
using System.Diagnostics.CodeAnalysis;

namespace kal.bridge.definition;

/// <summary>The node handle's members that reach its parent and its children.</summary>
/// <remarks>
/// Records do not know their parents: the native tree keeps a table of them, built by one walk
/// of the tree the first time a parent or key is asked for, and kept by every add, removal,
/// move and text write from then on; a load into the tree has it built anew when next asked.
/// </remarks>
public partial class Node
{
    /// <summary>The node whose children hold this one; null at the root of a tree.</summary>
    /// <value>A new borrowing handle on the parent, or null.</value>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public Node? Parent
    {
        get
        {
            Node? parent;
            using (Lease())
            {
                Ensure.Ok(NativeMethods.kal_node_parent(m_tree.TreePointer, m_pNode, out IntPtr pParent));
                parent = pParent == IntPtr.Zero ? null : new Node(m_tree, pParent);
            }
            GC.KeepAlive(this);
            return parent;
        }
    }

    /// <summary>The key of this node among its parent's children; null at the root of a tree.</summary>
    /// <value>The key, or null.</value>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    /// <exception cref="ArgumentException">The key is not UTF-8.</exception>
    public string? Key
    {
        get
        {
            string? key;
            using (Lease())
            {
                key = HostText.NodeKeyGet(m_tree.TreePointer, m_pNode);
            }
            GC.KeepAlive(this);
            return key;
        }
    }

    /// <summary>How many direct children the node has.</summary>
    /// <value>The number of direct children.</value>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public int ChildCount
    {
        get
        {
            int count;
            using (Lease())
            {
                Ensure.Ok(NativeMethods.kal_node_child_count(m_tree.TreePointer, m_pNode, out count));
            }
            GC.KeepAlive(this);
            return count;
        }
    }

    /// <summary>The direct child under <paramref name="key"/>.</summary>
    /// <param name="key">The key, compared byte for byte in UTF-8.</param>
    /// <value>A new borrowing handle on the child.</value>
    /// <exception cref="ArgumentNullException"><paramref name="key"/> is null.</exception>
    /// <exception cref="ArgumentException"><paramref name="key"/> holds an unpaired surrogate.</exception>
    /// <exception cref="KeyNotFoundException">The node has no child under <paramref name="key"/>.</exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public Node this[string key] =>
        TryGetChild(key, out Node? child) ? child : throw new KeyNotFoundException($"The node has no child under the key '{key}'.");

    /// <summary>Finds the direct child under <paramref name="key"/>.</summary>
    /// <param name="key">The key, compared byte for byte in UTF-8.</param>
    /// <param name="child">A new borrowing handle on the child when there is one; otherwise null.</param>
    /// <returns>True when the node has a child under <paramref name="key"/>.</returns>
    /// <exception cref="ArgumentNullException"><paramref name="key"/> is null.</exception>
    /// <exception cref="ArgumentException"><paramref name="key"/> holds an unpaired surrogate.</exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public unsafe bool TryGetChild(string key, [NotNullWhen(true)] out Node? child)
    {
        Argument.NotNull(key, nameof(key));
        using (Lease())
        {
            fixed (char* pKey = key)
            {
                Ensure.Ok(NativeMethods.kal_node_child_get(m_tree.TreePointer, m_pNode, pKey, key.Length, out IntPtr pChild));
                child = pChild == IntPtr.Zero ? null : new Node(m_tree, pChild);
            }
        }
        GC.KeepAlive(this);
        return child is not null;
    }

    /// <summary>The direct children in key order (UTF-8 byte order), without a dictionary.</summary>
    /// <returns>
    /// The children as they are when the enumeration begins, a new borrowing handle for each; a
    /// change to the tree afterwards does not change what the enumeration hands out.
    /// </returns>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed (also when the enumeration begins).</exception>
    public IEnumerable<Node> ChildNodes()
    {
        LiveCheck();
        GC.KeepAlive(this);
        return ChildNodesListed();
    }

    private IEnumerable<Node> ChildNodesListed()
    {
        foreach (Node child in ChildrenList())
        {
            yield return child;
        }
    }

    // The handles are made under the lease that lists the children, so that each knows its
    // record there at the removal count of that moment.
    private unsafe Node[] ChildrenList()
    {
        Node[] children;
        using (Lease())
        {
            Ensure.Ok(NativeMethods.kal_node_child_count(m_tree.TreePointer, m_pNode, out int count));
            var pointers = new IntPtr[count];
            fixed (IntPtr* pPointers = pointers)
            {
                Ensure.Ok(NativeMethods.kal_node_children_list(m_tree.TreePointer, m_pNode, pPointers, count, out _));
            }
            children = new Node[count];
            for (int i = 0; i < count; ++i)
            {
                children[i] = new Node(m_tree, pointers[i]);
            }
        }
        GC.KeepAlive(this);
        return children;
    }
}
