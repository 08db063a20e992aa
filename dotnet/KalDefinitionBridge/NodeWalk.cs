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
/// <remarks>
/// The same walk again, from the same node while the tree is unchanged, is kept as it goes
/// (its batches, with the strings its handles make) by the tree's owner until the next change
/// or the tree's disposal; from then on the same walk replays it without a native call and
/// reads the strings made already. A first walk keeps nothing, so that a tree walked once
/// holds no more memory for it.
/// </remarks>
internal sealed class NodeWalkEnumerator : IEnumerator<Node>
{
    private const int BatchNodes = 512;
    private const int BatchTextUnits = 16384;  // 32 KiB: below the large object heap

    private readonly TreeOwner m_tree;
    private readonly IntPtr m_top;
    private readonly bool m_self;
    private readonly long m_changes;
    private readonly WalkHandle? m_walk;
    // The batches replayed, or those recorded so far.
    private readonly List<WalkBatch> m_batches;
    private readonly bool m_replaying;
    private readonly bool m_recording;
    private int m_batchesReplayed;
    private WalkBatch? m_batch;
    private int m_next;
    [SuppressMessage("Usage", "CA2213", Justification = "A borrowing handle: its Dispose releases nothing.")]
    private Node? m_current;

    internal NodeWalkEnumerator(Node top, bool self)
    {
        m_tree = top.Tree;
        m_self = self;
        using (top.Lease())
        {
            m_top = top.NodePointer;
            m_changes = m_tree.Changes;
            if (m_tree.LastWalk is { } record && record.Replays(m_top, self, m_changes))
            {
                m_batches = record.Batches;
                m_replaying = true;
            }
            else
            {
                m_batches = [];
                m_recording = m_tree.LastWalkEnded?.Is(m_top, self, m_changes) == true;
                m_walk = new WalkHandle();
                Ensure.Ok(NativeMethods.kal_walk_create(m_tree.TreePointer, m_top, self ? 1 : 0, out IntPtr walk));
                m_walk.Adopt(walk);
            }
        }
        GC.KeepAlive(top);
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
        if ((m_batch is null || m_next == m_batch.Count) && !BatchNext())
        {
            m_current = null;
            return false;
        }
        m_current = new Node(m_tree, m_batch!.Nodes[m_next], m_batch, m_next);
        ++m_next;
        return true;
    }

    public void Reset() => throw new NotSupportedException("A walk cannot be reset; enumerate the nodes anew.");

    public void Dispose() => m_walk?.Dispose();

    private static InvalidOperationException TreeChanged() =>
        new("The tree was changed after the enumerator was created; enumeration operation may not execute.");

    // Moves to the next batch; false at the end of the walk.
    private bool BatchNext()
    {
        WalkBatch? next = m_replaying
            ? m_batchesReplayed < m_batches.Count ? m_batches[m_batchesReplayed++] : null
            : BatchFetch();
        if (next is null)
        {
            return false;
        }
        m_batch = next;
        m_next = 0;
        return true;
    }

    // The next batch from the native walk; null at its end, which releases the native walk
    // and keeps a walk that was recorded.
    private unsafe WalkBatch? BatchFetch()
    {
        if (m_walk!.IsClosed)
        {
            return null;
        }
        var nodes = new IntPtr[BatchNodes];
        char[] units = new char[BatchTextUnits];
        int[] lengths = new int[2 * BatchNodes];
        Status status;
        int count;
        using (new RecordLease(m_tree, Node.HandleName))
        {
            fixed (IntPtr* pNodes = nodes)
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
        if (count == 0)
        {
            m_walk.Dispose();
            m_tree.LastWalkEnded = new WalkPlace(m_top, m_self, m_changes);
            if (m_recording)
            {
                m_tree.LastWalk = new WalkRecord(m_top, m_self, m_changes, m_batches);
            }
            return null;
        }
        var batch = new WalkBatch(nodes, units, lengths, count, m_changes);
        if (m_recording)
        {
            m_batches.Add(batch);
        }
        return batch;
    }
}

/// <summary>A walk that ran to its end: where it began, and its batches.</summary>
internal sealed class WalkRecord(IntPtr top, bool self, long changes, List<WalkBatch> batches)
{
    internal List<WalkBatch> Batches { get; } = batches;

    /// <summary>True when the walk from <paramref name="from"/> at change count <paramref name="at"/> is this one.</summary>
    internal bool Replays(IntPtr from, bool withSelf, long at) => from == top && withSelf == self && at == changes;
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
