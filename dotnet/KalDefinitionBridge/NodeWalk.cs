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
/// fetched into buffers the enumeration reuses, and the tree's change count when it began,
/// checked at every step. Each handle is made with its identifier and name as it is handed out,
/// so that a batch's buffers are free again once its last node is handed out. The native walk
/// refuses to go on after a change too, for changes the managed count does not see.
/// </summary>
/// <remarks>
/// The same walk again, from the same node while the tree is unchanged, is kept as it goes (its
/// handles, with their texts) by the tree's owner until the next change or the tree's disposal;
/// from then on the same walk hands out those handles again without a native call or an
/// allocation. A first walk keeps nothing, so that a tree walked once holds no more memory for it.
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
    // The handles replayed, or those recorded so far; null for a walk that keeps nothing.
    private readonly List<Node>? m_handles;
    private readonly bool m_replaying;
    // The last batch of the native walk: its nodes, their texts back to back, two lengths a node.
    private readonly IntPtr[]? m_nodes;
    private readonly char[]? m_units;
    private readonly int[]? m_lengths;
    private int m_count;
    // The next node of the batch, or of the replay, and where its texts start.
    private int m_next;
    private int m_unitsNext;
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
                m_handles = record.Handles;
                m_replaying = true;
            }
            else
            {
                m_handles = m_tree.LastWalkEnded?.Is(m_top, self, m_changes) == true ? [] : null;
                m_nodes = new IntPtr[BatchNodes];
                m_units = new char[BatchTextUnits];
                m_lengths = new int[2 * BatchNodes];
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
        if (m_replaying)
        {
            m_current = m_next < m_handles!.Count ? m_handles[m_next++] : null;
            return m_current is not null;
        }
        if (m_next == m_count && !BatchFetch())
        {
            m_current = null;
            return false;
        }
        string? id = TextNext(2 * m_next);
        string? name = TextNext(2 * m_next + 1);
        m_current = new Node(m_tree, m_nodes![m_next], new BroughtTexts(id, name, m_changes));
        m_handles?.Add(m_current);
        ++m_next;
        return true;
    }

    public void Reset() => throw new NotSupportedException("A walk cannot be reset; enumerate the nodes anew.");

    public void Dispose() => m_walk?.Dispose();

    private static InvalidOperationException TreeChanged() =>
        new("The tree was changed after the enumerator was created; enumeration operation may not execute.");

    // The text of length `m_lengths[text]` next in the batch; null when it was not brought.
    private string? TextNext(int text)
    {
        int length = m_lengths![text];
        if (length <= 0)
        {
            return length == 0 ? "" : null;
        }
        string made = new(m_units!, m_unitsNext, length);
        m_unitsNext += length;
        return made;
    }

    // Fetches the next batch from the native walk; false at its end, which releases the native
    // walk and keeps a walk that was recorded.
    private unsafe bool BatchFetch()
    {
        if (m_walk!.IsClosed)
        {
            return false;
        }
        Status status;
        int count;
        using (new RecordLease(m_tree, Node.HandleName))
        {
            fixed (IntPtr* pNodes = m_nodes)
            fixed (char* pUnits = m_units)
            fixed (int* pLengths = m_lengths)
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
        m_count = count;
        m_next = 0;
        m_unitsNext = 0;
        if (count > 0)
        {
            return true;
        }
        m_walk.Dispose();
        m_tree.LastWalkEnded = new WalkPlace(m_top, m_self, m_changes);
        if (m_handles is not null)
        {
            m_tree.LastWalk = new WalkRecord(m_top, m_self, m_changes, m_handles);
        }
        return false;
    }
}

/// <summary>A walk that ran to its end: where it began, and the handles it handed out.</summary>
internal sealed class WalkRecord(IntPtr top, bool self, long changes, List<Node> handles)
{
    internal List<Node> Handles { get; } = handles;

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
