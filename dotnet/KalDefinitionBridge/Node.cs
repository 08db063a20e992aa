using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Diagnostics.CodeAnalysis;

namespace kal.bridge.definition;

/// <summary>
/// A handle on one native node record, and the host's way into a definition tree.
/// </summary>
/// <remarks>
/// The handle made by <see cref="Node()"/> owns a new root and destroys the whole tree on its
/// first <see cref="Dispose()"/>; every handle a member returns borrows a record inside the
/// tree. All of them share the tree's one owner: once the root is disposed, a member called
/// through any handle of the tree throws <see cref="ObjectDisposedException"/>, and a Dispose
/// racing a call on another thread frees the tree only after that call. The same holds for a
/// handle whose record was removed with <see cref="Remove(string)"/> or <see cref="Remove()"/> (its own node's, or an
/// ancestor's); handles on records that remain stay valid, and a move keeps every handle
/// valid. A tree that no handle can reach any more is freed when it is collected; a borrowing
/// handle keeps its tree alive. Every member that returns a handle returns a new one, except
/// that a repeated walk of an unchanged tree hands out the handles of the walk before; handles
/// on one record are equal. Threads: any number of threads may read one tree at once; a change
/// made while any other call uses the tree, on whatever thread, is refused with
/// <see cref="InvalidOperationException"/>, and so is a call made while a change runs.
/// </remarks>
[DebuggerDisplay("{ToString(),nq}")]
public partial class Node : IDisposable, IEquatable<Node>
{
    internal const string HandleName = "kal.bridge.definition.Node";

    private readonly TreeOwner m_tree;
    private IntPtr m_pNode;
    private readonly bool m_boDelete;
    // The tree's removal count when the record was last known to be there.
    private long m_removalsSeen;
    // The texts a walk brought along with the record, while the tree is unchanged.
    private readonly BroughtTexts m_brought;

    /// <summary>A new, empty root; owning.</summary>
    /// <exception cref="OutOfMemoryException">The native tree could not be made.</exception>
    public Node()
        : this(TreeCreate())
    {
    }

    /// <summary>The owning handle on the root of <paramref name="tree"/>, a tree adopted just now.</summary>
    private Node(TreeOwner tree)
    {
        m_tree = tree;
        m_pNode = NativeMethods.kal_tree_root(tree.TreePointer);
        m_boDelete = true;
    }

    /// <summary>A borrowing handle on a node record inside <paramref name="tree"/>, there now.</summary>
    internal Node(TreeOwner tree, IntPtr pNode)
    {
        m_tree = tree;
        m_pNode = pNode;
        m_boDelete = false;
        m_removalsSeen = tree.Removals;
    }

    /// <summary>As above, for a node a walk handed out with the texts it brought along.</summary>
    internal Node(TreeOwner tree, IntPtr pNode, in BroughtTexts brought)
        : this(tree, pNode)
    {
        m_brought = brought;
    }

    /// <summary>A new borrowing handle on the node's own item.</summary>
    /// <returns>The item handle; disposing it releases nothing.</returns>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public Item item()
    {
        // The item handle finds its record from the node when it is used.
        LiveCheck();
        var handle = new Item(m_tree, m_pNode, m_removalsSeen, m_brought);
        GC.KeepAlive(this);
        return handle;
    }

    /// <summary>
    /// Inserts a child carrying a copy of <paramref name="item"/>'s texts, keyed by its
    /// identifier, and returns a borrowing handle on it; null for a null item. On any failure
    /// the tree is unchanged.
    /// </summary>
    /// <param name="item">The item whose texts the child carries, or null.</param>
    /// <returns>A new borrowing handle on the child; null when <paramref name="item"/> is null.</returns>
    /// <exception cref="ArgumentException">The key is present already; the message names it.</exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    [return: NotNullIfNotNull(nameof(item))]
    public Node? nodeAdd(Item? item)
    {
        Node? child = null;
        using (RecordLease lease = Lease())
        {
            if (item is not null)
            {
                // Made first, so that nothing can fail once the child is in the tree.
                child = new Node(m_tree, IntPtr.Zero);
                using (item.Lease())
                {
                    Ensure.Ok(lease.Changed(NativeMethods.kal_node_add_item(
                        m_tree.TreePointer, m_pNode, item.TreePointer, item.RecordPointer, out child.m_pNode)));
                }
                GC.KeepAlive(item);
            }
        }
        GC.KeepAlive(this);
        return child;
    }

    /// <summary>
    /// As <see cref="nodeAdd(Item)"/> with a temporary item made from the three texts
    /// (converted <paramref name="description"/>, <paramref name="name"/>, <paramref name="id"/>),
    /// which is released before the call returns; never returns null.
    /// </summary>
    /// <param name="id">The child's identifier, which is its key.</param>
    /// <param name="name">The child's name.</param>
    /// <param name="description">The child's description.</param>
    /// <returns>A new borrowing handle on the child.</returns>
    /// <exception cref="ArgumentNullException">A text is null; nothing is inserted.</exception>
    /// <exception cref="ArgumentException">A text holds an unpaired surrogate, or the key is present already.</exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public unsafe Node nodeAdd(string id, string name, string description)
    {
        var child = new Node(m_tree, IntPtr.Zero);
        using (RecordLease lease = Lease())
        {
            fixed (char* pId = id, pName = name, pDescription = description)
            {
                Ensure.Ok(lease.Changed(NativeMethods.kal_node_add_texts(
                    m_tree.TreePointer, m_pNode, pId, HostText.Length(id), pName, HostText.Length(name), pDescription,
                    HostText.Length(description), out child.m_pNode)));
            }
        }
        GC.KeepAlive(this);
        return child;
    }

    /// <summary>
    /// The first node, this one or below it breadth-first, whose identifier equals
    /// <paramref name="id"/>; null when none does or <paramref name="id"/> is null.
    /// </summary>
    /// <param name="id">The identifier looked for, compared byte for byte in UTF-8; or null.</param>
    /// <returns>A new borrowing handle on the node found, or null.</returns>
    /// <exception cref="ArgumentException"><paramref name="id"/> holds an unpaired surrogate.</exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public unsafe Node? nodeByIdGet(string? id)
    {
        Node? found = null;
        using (Lease())
        {
            if (id is not null)
            {
                fixed (char* pId = id)
                {
                    Ensure.Ok(NativeMethods.kal_node_find(m_tree.TreePointer, m_pNode, pId, id.Length, out IntPtr pFound));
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
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    /// <returns>A new dictionary of new borrowing handles, keyed by the children's keys.</returns>
    /// <remarks><see cref="ChildNodes"/>, <see cref="TryGetChild"/> and the indexer reach the children without a dictionary.</remarks>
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

    /// <summary>The identifier and the number of children, for a person to read: "colours (2 children)".</summary>
    /// <returns>The text shown.</returns>
    /// <remarks>
    /// Never throws: a handle whose record is gone shows "(removed or disposed)", an identifier
    /// that is not UTF-8 "(identifier not UTF-8)", a record a change on another thread is
    /// making "(being changed)".
    /// </remarks>
    public override string ToString()
    {
        int count;
        try
        {
            using (Lease())
            {
                Ensure.Ok(NativeMethods.kal_node_child_count(m_tree.TreePointer, m_pNode, out count));
            }
        }
        catch (ObjectDisposedException)
        {
            return "(removed or disposed)";
        }
        catch (InvalidOperationException)
        {
            return Item.Busy;
        }
        // A borrowing handle: its Dispose releases nothing, and item() would throw.
        using var handle = new Item(m_tree, m_pNode, m_removalsSeen, m_brought);
        string id = handle.IdShown();
        GC.KeepAlive(this);
        string children = count == 1 ? "1 child" : $"{count} children";
        return id.Length == 0 ? $"({children})" : $"{id} ({children})";
    }

    /// <summary>Whether <paramref name="other"/> is a handle on the same record.</summary>
    /// <param name="other">Another node handle, or null.</param>
    /// <returns>True when both handles are on one record; false for null, and once the records are gone.</returns>
    /// <remarks>Never throws. <see cref="DeepEquals"/> compares what two subtrees hold.</remarks>
    public bool Equals(Node? other) =>
        other is not null && ReferenceEquals(m_tree, other.m_tree) && m_pNode == other.m_pNode
        && m_tree.SameRecord(m_pNode, m_removalsSeen, other.m_removalsSeen);

    /// <summary>Whether <paramref name="obj"/> is a node handle on the same record.</summary>
    /// <param name="obj">Any object, or null.</param>
    /// <returns>True when <paramref name="obj"/> is a <see cref="Node"/> on the same record.</returns>
    /// <remarks>Never throws.</remarks>
    public override bool Equals(object? obj) => Equals(obj as Node);

    /// <summary>A hash code, the same for every handle on one record.</summary>
    /// <returns>The hash code.</returns>
    /// <remarks>Never throws.</remarks>
    public override int GetHashCode() => m_pNode.GetHashCode();

    /// <summary>Destroys the whole tree on the first call of an owning handle; does nothing otherwise.</summary>
    /// <remarks>Never throws; later calls do nothing. A call running on another thread ends before the tree is freed.</remarks>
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

    // A new tree, its owner made first so that nothing can fail between the tree's creation
    // and its adoption.
    private static TreeOwner TreeCreate()
    {
        var tree = new TreeOwner();
        Ensure.Ok(NativeMethods.kal_tree_create(out IntPtr pTree));
        tree.Adopt(pTree);
        return tree;
    }

    /// <summary>The record, for the members of this class; valid while <see cref="Lease"/> is held.</summary>
    internal IntPtr NodePointer => m_pNode;

    /// <summary>The tree's owner, shared by every handle on the tree.</summary>
    internal TreeOwner Tree => m_tree;

    /// <summary>
    /// The guard every member reaches the record through, for one call: refuses a disposed tree
    /// and a removed record. A change made under it reports its status to the lease's
    /// <see cref="RecordLease.Changed"/> (see RecordHandles.cs).
    /// </summary>
    internal RecordLease Lease() => new(m_tree, HandleName, m_pNode, ref m_removalsSeen);

    /// <summary>
    /// Throws as <see cref="Lease"/> does, for members that touch no native memory: a disposed
    /// tree is seen without a lease, and only a removal since the record was last seen asks.
    /// </summary>
    internal void LiveCheck()
    {
        if (m_tree.IsClosed)
        {
            throw RecordLease.Disposed(HandleName);
        }
        if (m_removalsSeen != m_tree.Removals)
        {
            using (Lease())
            {
            }
        }
    }
}
