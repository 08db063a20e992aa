using System;

namespace kal.bridge.definition;

/// <summary>The node handle's members that edit the tree beyond adding by identifier.</summary>
public partial class Node
{
    /// <summary>
    /// Removes the child under <paramref name="key"/> with its whole subtree: true when there was
    /// one, false (changing nothing) when there is none.
    /// </summary>
    /// <remarks>
    /// Every handle on a removed record (the child's, its descendants', their items') throws
    /// <see cref="ObjectDisposedException"/> from then on; handles on the records that remain
    /// stay valid.
    /// </remarks>
    /// <param name="key">The child's key.</param>
    /// <returns>True when a child was removed.</returns>
    /// <exception cref="ArgumentNullException"><paramref name="key"/> is null.</exception>
    /// <exception cref="ArgumentException"><paramref name="key"/> holds an unpaired surrogate.</exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public unsafe bool Remove(string key)
    {
        Argument.NotNull(key, nameof(key));
        bool removed;
        using (RecordLease lease = Lease())
        {
            fixed (char* pKey = key)
            {
                Ensure.Ok(lease.Changed(NativeMethods.kal_node_child_remove(m_tree.TreePointer, m_pNode, pKey, key.Length, out int boRemoved)));
                removed = boRemoved != 0;
            }
            if (removed)
            {
                m_tree.Removed();
                m_removalsSeen = m_tree.Removals;  // a removal below a node leaves the node
            }
        }
        GC.KeepAlive(this);
        return removed;
    }

    /// <summary>
    /// Inserts a child carrying a copy of <paramref name="item"/>'s texts under
    /// <paramref name="key"/>, whatever the item's identifier, and returns a borrowing handle
    /// on it. On any failure the tree is unchanged.
    /// </summary>
    /// <param name="key">The child's key.</param>
    /// <param name="item">The item whose texts the child carries: free-standing or a node's of any tree.</param>
    /// <returns>A new borrowing handle on the child.</returns>
    /// <exception cref="ArgumentNullException"><paramref name="key"/> or <paramref name="item"/> is null.</exception>
    /// <exception cref="ArgumentException">
    /// The key is present already (the message names it), or it holds an unpaired surrogate.
    /// </exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, the node removed, or <paramref name="item"/>'s record is gone.</exception>
    public unsafe Node Add(string key, Item item)
    {
        Argument.NotNull(key, nameof(key));
        Argument.NotNull(item, nameof(item));
        // Made first, so that nothing can fail once the child is in the tree.
        var child = new Node(m_tree, IntPtr.Zero);
        using (RecordLease lease = Lease())
        {
            using (item.Lease())
            {
                fixed (char* pKey = key)
                {
                    Ensure.Ok(lease.Changed(NativeMethods.kal_node_child_add(
                        m_tree.TreePointer, m_pNode, pKey, key.Length, item.TreePointer, item.RecordPointer, out child.m_pNode)));
                }
            }
            GC.KeepAlive(item);
        }
        GC.KeepAlive(this);
        return child;
    }

    /// <summary>
    /// Inserts a child carrying the three texts under <paramref name="key"/>, whatever the
    /// identifier, as <see cref="Add(string, Item)"/> does with an item of those texts.
    /// </summary>
    /// <param name="key">The child's key.</param>
    /// <param name="id">The child's identifier.</param>
    /// <param name="name">The child's name.</param>
    /// <param name="description">The child's description.</param>
    /// <returns>A new borrowing handle on the child.</returns>
    /// <exception cref="ArgumentNullException">An argument is null; nothing is inserted.</exception>
    /// <exception cref="ArgumentException">
    /// The key is present already (the message names it), or a text holds an unpaired
    /// surrogate. The tree is unchanged.
    /// </exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public Node Add(string key, string id, string name, string description)
    {
        Argument.NotNull(key, nameof(key));
        Argument.NotNull(id, nameof(id));
        Argument.NotNull(name, nameof(name));
        Argument.NotNull(description, nameof(description));
        LiveCheck();
        using var item = new Item(id, name, description);
        return Add(key, item);
    }

    /// <summary>
    /// Removes this node with its whole subtree from its parent. Every handle on a removed
    /// record (this one, its descendants', their items') throws
    /// <see cref="ObjectDisposedException"/> from then on; handles on the records that remain
    /// stay valid.
    /// </summary>
    /// <exception cref="InvalidOperationException">The node is the root of its tree, which has no parent; nothing changes.</exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed already.</exception>
    public void Remove()
    {
        using (RecordLease lease = Lease())
        {
            Ensure.Ok(lease.Changed(NativeMethods.kal_node_remove(m_tree.TreePointer, m_pNode, out int boRemoved)));
            if (boRemoved == 0)
            {
                throw new InvalidOperationException("The root of a tree cannot be removed: it has no parent.");
            }
            m_tree.Removed();
        }
        GC.KeepAlive(this);
    }

    /// <summary>
    /// Moves the child under <paramref name="key"/>, with its subtree, to
    /// <paramref name="newParent"/> under <paramref name="newKey"/> (the same key when null),
    /// without copying: every handle on the moved records stays valid. Moving a child to this
    /// node under another key renames it; under its own key it changes nothing.
    /// </summary>
    /// <param name="key">The key of the child that moves.</param>
    /// <param name="newParent">The node the child moves to, of this tree.</param>
    /// <param name="newKey">The child's key there; null for the key it has.</param>
    /// <exception cref="ArgumentNullException"><paramref name="key"/> or <paramref name="newParent"/> is null.</exception>
    /// <exception cref="ArgumentException">
    /// <paramref name="newParent"/> is of another tree, or it is the moved node or below it; this
    /// node has no child under <paramref name="key"/>; <paramref name="newParent"/> has a child
    /// under the new key already (the message names it); or a key holds an unpaired surrogate.
    /// The tree is unchanged.
    /// </exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or this node or <paramref name="newParent"/> removed.</exception>
    public unsafe void MoveChild(string key, Node newParent, string? newKey = null)
    {
        Argument.NotNull(key, nameof(key));
        Argument.NotNull(newParent, nameof(newParent));
        string targetKey = newKey ?? key;
        using (RecordLease lease = Lease())
        {
            if (!ReferenceEquals(newParent.m_tree, m_tree))
            {
                throw new ArgumentException("The new parent is a node of another tree.", nameof(newParent));
            }
            using (newParent.Lease())
            {
                fixed (char* pKey = key, pTargetKey = targetKey)
                {
                    Ensure.Ok(lease.Changed(NativeMethods.kal_node_child_move(
                        m_tree.TreePointer, m_pNode, pKey, key.Length, newParent.m_pNode, pTargetKey, targetKey.Length)));
                }
            }
            GC.KeepAlive(newParent);
        }
        GC.KeepAlive(this);
    }
}
