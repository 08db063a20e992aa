using System;
using System.Collections.Generic;

namespace kal.bridge.definition;

/// <summary>
/// A handle on one native node record, and the host's way into a definition tree.
/// </summary>
/// <remarks>
/// The handle made by <see cref="Node()"/> owns a new root and destroys the whole tree on its
/// first <see cref="Dispose()"/>; every handle a member returns borrows a record inside the
/// tree. All of them share the tree's one owner: once the root is disposed, a member called
/// through any handle of the tree throws <see cref="ObjectDisposedException"/>, and a Dispose
/// racing a call on another thread frees the tree only after that call. Collection releases
/// nothing. Every member that returns a handle returns a new one. No locks: callers
/// serialise the use of one tree.
/// </remarks>
public partial class Node : IDisposable
{
    private const string HandleName = "kal.bridge.definition.Node";

    private readonly TreeOwner m_tree;
    private IntPtr m_pNode;
    private readonly bool m_boDelete;

    /// <summary>A new, empty root; owning.</summary>
    public Node()
    {
        var tree = new TreeOwner();
        Ensure.Ok(NativeMethods.kal_tree_create(out IntPtr pTree));
        m_tree = tree;
        m_pNode = NativeMethods.kal_tree_root(tree.Adopt(pTree));
        m_boDelete = true;
    }

    /// <summary>A borrowing handle on a node record inside <paramref name="tree"/>.</summary>
    internal Node(TreeOwner tree, IntPtr pNode)
    {
        m_tree = tree;
        m_pNode = pNode;
        m_boDelete = false;
    }

    /// <summary>A new borrowing handle on the node's own item.</summary>
    public Item item()
    {
        Item handle;
        using (Lease())
        {
            handle = new Item(m_tree, NativeMethods.kal_node_item(m_pNode));
        }
        GC.KeepAlive(this);
        return handle;
    }

    /// <summary>
    /// Inserts a child carrying a copy of <paramref name="item"/>'s texts, keyed by its
    /// identifier, and returns a borrowing handle on it; null for a null item. On any failure
    /// the tree is unchanged.
    /// </summary>
    /// <exception cref="ArgumentException">The key is present already; the message names it.</exception>
    public Node? nodeAdd(Item? item)
    {
        Node? child = null;
        using (Lease())
        {
            if (item is not null)
            {
                // Made first, so that nothing can fail once the child is in the tree.
                child = new Node(m_tree, IntPtr.Zero);
                using (item.Lease())
                {
                    Ensure.Ok(NativeMethods.kal_node_add_item(m_tree.TreePointer, m_pNode, item.RecordPointer, out child.m_pNode));
                }
                GC.KeepAlive(item);
            }
        }
        GC.KeepAlive(this);
        return child;
    }

    /// <summary>
    /// As <see cref="nodeAdd(Item)"/> with a temporary item made from the three texts
    /// (converted <paramref name="sDescription"/>, <paramref name="sName"/>, <paramref name="sId"/>),
    /// which is released before the call returns; never returns null.
    /// </summary>
    /// <exception cref="ArgumentNullException">A text is null; nothing is inserted.</exception>
    /// <exception cref="ArgumentException">A text holds an unpaired surrogate, or the key is present already.</exception>
    public unsafe Node nodeAdd(string sId, string sName, string sDescription)
    {
        var child = new Node(m_tree, IntPtr.Zero);
        using (Lease())
        {
            fixed (char* pId = sId, pName = sName, pDescription = sDescription)
            {
                Ensure.Ok(NativeMethods.kal_node_add_texts(
                    m_tree.TreePointer, m_pNode, pId, HostText.Length(sId), pName, HostText.Length(sName), pDescription,
                    HostText.Length(sDescription), out child.m_pNode));
            }
        }
        GC.KeepAlive(this);
        return child;
    }

    /// <summary>
    /// The first node, this one or below it breadth-first, whose identifier equals
    /// <paramref name="sId"/>; null when none does or <paramref name="sId"/> is null.
    /// </summary>
    public unsafe Node? nodeByIdGet(string? sId)
    {
        Node? found = null;
        using (Lease())
        {
            if (sId is not null)
            {
                fixed (char* pId = sId)
                {
                    Ensure.Ok(NativeMethods.kal_node_find(m_pNode, pId, sId.Length, out IntPtr pFound));
                    found = pFound == IntPtr.Zero ? null : new Node(m_tree, pFound);
                }
            }
        }
        GC.KeepAlive(this);
        return found;
    }

    /// <summary>
    /// The direct children under their keys, inserted in key order (UTF-8 byte order), as
    /// borrowing handles. A new dictionary on each call; changing it does not change the tree.
    /// </summary>
    /// <exception cref="ArgumentException">
    /// Two keys convert to equal strings (from the dictionary), or a key is not UTF-8.
    /// </exception>
    public Dictionary<string, Node> children()
    {
        Dictionary<string, Node> children;
        using (Lease())
        {
            children = ChildrenCall.Children(m_tree, m_pNode);
        }
        GC.KeepAlive(this);
        return children;
    }

    /// <summary>Destroys the whole tree on the first call of an owning handle; does nothing otherwise.</summary>
    public void Dispose()
    {
        Dispose(true);
        GC.SuppressFinalize(this);
        GC.KeepAlive(this);
    }

    /// <summary>true: destroys an owned tree once; false: releases nothing.</summary>
    protected virtual void Dispose(bool disposing)
    {
        if (disposing && m_boDelete)
        {
            m_tree.Dispose();
        }
    }

    private RecordLease Lease() => new(m_tree, HandleName);
}
