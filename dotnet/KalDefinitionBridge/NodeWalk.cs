using System;
using System.Collections;
using System.Collections.Generic;
using System.Diagnostics.CodeAnalysis;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>
/// The nodes of a subtree in pre-order, for <see cref="Node.Descendants"/>: each enumeration
/// walks the tree anew, from the tree's state when it begins.
/// </summary>
internal sealed class NodeWalk(Node top, bool self) : IEnumerable<Node>
{
    public IEnumerator<Node> GetEnumerator() => new NodeWalkEnumerator(top, self);

    IEnumerator IEnumerable.GetEnumerator() => GetEnumerator();
}

/// <summary>
/// One enumeration of a walk: a native walk, from which batches of nodes with their texts are
/// fetched into fresh arrays (the handles of a batch keep its texts), and the tree's change
/// count when it began, checked at every step. The native walk refuses to go on after a change
/// too, for changes the managed count does not see.
/// </summary>
internal sealed class NodeWalkEnumerator : IEnumerator<Node>
{
    private const int BatchNodes = 512;
    private const int BatchTextUnits = 16384;  // 32 KiB: below the large object heap

    private readonly TreeOwner m_tree;
    private readonly long m_changes;
    private readonly WalkHandle m_walk = new();
    private readonly IntPtr[] m_nodes = new IntPtr[BatchNodes];
    private WalkBatch? m_batch;
    private int m_count;
    private int m_next;
    private bool m_ended;
    [SuppressMessage("Usage", "CA2213", Justification = "A borrowing handle: its Dispose releases nothing.")]
    private Node? m_current;

    internal unsafe NodeWalkEnumerator(Node top, bool self)
    {
        m_tree = top.Tree;
        using (top.Lease())
        {
            Ensure.Ok(NativeMethods.kal_walk_create(m_tree.TreePointer, top.NodePointer, self ? 1 : 0, out IntPtr walk));
            m_walk.Adopt(walk);
        }
        GC.KeepAlive(top);
        m_changes = m_tree.Changes;
    }

    public Node Current => m_current ?? throw new InvalidOperationException("The enumerator is not on a node.");

    object IEnumerator.Current => Current;

    public bool MoveNext()
    {
        if (m_tree.Changes != m_changes)
        {
            throw TreeChanged();
        }
        if (m_tree.IsClosed)
        {
            throw RecordLease.Disposed(Node.HandleName);
        }
        if (m_next == m_count && !BatchFetch())
        {
            m_current = null;
            return false;
        }
        m_current = new Node(m_tree, m_nodes[m_next], m_batch!, m_next);
        ++m_next;
        return true;
    }

    public void Reset() => throw new NotSupportedException("A walk cannot be reset; enumerate the nodes anew.");

    public void Dispose() => m_walk.Dispose();

    private static InvalidOperationException TreeChanged() =>
        new("The tree was changed after the enumerator was created; enumeration operation may not execute.");

    // The next batch; false at the end of the walk, which releases the native walk.
    private unsafe bool BatchFetch()
    {
        if (m_ended)
        {
            return false;
        }
        char[] units = new char[BatchTextUnits];
        int[] lengths = new int[2 * BatchNodes];
        Status status;
        int count;
        using (new RecordLease(m_tree, Node.HandleName))
        {
            fixed (IntPtr* pNodes = m_nodes)
            fixed (char* pUnits = units)
            fixed (int* pLengths = lengths)
            {
                status = NativeMethods.kal_walk_next(
                    m_walk.DangerousGetHandle(), pNodes, BatchNodes, pUnits, BatchTextUnits, pLengths, out count);
            }
        }
        if (status == Status.TreeChanged)
        {
            throw TreeChanged();
        }
        Ensure.Ok(status);
        m_batch = new WalkBatch(units, lengths, count, m_changes);
        m_count = count;
        m_next = 0;
        if (count == 0)
        {
            m_ended = true;
            m_walk.Dispose();
        }
        return count > 0;
    }
}

/// <summary>
/// Owns a native walk. Unlike a tree's owner it keeps its finalizer: an enumeration left
/// without Dispose releases its walk when collected, and the walk never touches its tree then.
/// </summary>
internal sealed class WalkHandle : SafeHandle
{
    // Made before the native call that creates the walk, so that nothing can fail between.
    internal WalkHandle()
        : base(IntPtr.Zero, ownsHandle: true)
    {
    }

    public override bool IsInvalid => handle == IntPtr.Zero;

    internal void Adopt(IntPtr walk) => SetHandle(walk);

    protected override bool ReleaseHandle()
    {
        NativeMethods.kal_walk_destroy(handle);
        return true;
    }
}
