using System;
using System.Runtime.InteropServices;
using System.Threading;

// The one way to a record. Every public member of Node and Item reaches its native record
// through a lease, and nothing else passes the record pointer to native code:
//
//   using (Lease()) { ...native read... }
//       a read: refuses a disposed owner and a removed record (ObjectDisposedException) and
//       keeps the records alive until the lease ends, so a Dispose racing the call frees them
//       only after it. The native side refuses the call (InvalidOperationException) while a
//       change runs on the tree on another thread.
//   using (RecordLease lease = Lease()) { Ensure.Ok(lease.Changed(...native change...)); }
//       a change: as a read, and the change is counted once the native side has admitted it
//       (any status but TreeBusy), so that walks, kept walks and the texts a walk brought
//       along do not outlive it. The native side refuses it (InvalidOperationException) while
//       a load, a save or any other call uses the tree.
//
// Node.Lease() and Item.Lease() make the lease for their handle; readers and writers of
// documents (DocumentHandles.cs) are opened inside one and hold the tree themselves after.

namespace kal.bridge.definition;

/// <summary>
/// The owner of native records: one per tree (shared by the root handle and every handle on a
/// record inside the tree) and one per free-standing item. Its reference count keeps the
/// records alive while a call uses them, so a Dispose racing a call releases them only once
/// the call has ended. Dispose of the owning handle frees the records at once; an owner that
/// no handle can reach any more frees them when it is finalized, and every handle on a record
/// (a borrowing one too) keeps its owner reachable.
/// </summary>
/// <remarks>
/// A tree's owner also counts, on the managed side, what the assembly does to the tree: the
/// changes the native side admitted (<see cref="Changes"/>, for enumerators and the texts a
/// walk brought along) and the removals (<see cref="Removals"/>, numbered as the native tree
/// numbers them, since every removal goes through the assembly). Both counts are safe to read
/// from any thread. A handle on a node keeps the removal count at which its record was last
/// known to be there; while no removal has been made since, the record is there without asking
/// the native side.
/// </remarks>
internal abstract class RecordOwner : SafeHandle
{
    private long m_changes;
    private long m_removals;
    private WalkRecord? m_lastWalk;
    private WalkPlace? m_lastWalkEnded;

    // Made before the native call that creates the records, so that nothing can fail between
    // their creation and their adoption.
    protected RecordOwner()
        : base(IntPtr.Zero, ownsHandle: true)
    {
    }

    public override bool IsInvalid => handle == IntPtr.Zero;

    /// <summary>
    /// The tree the records belong to, as the native calls take it; zero for a free-standing
    /// item. Valid while a lease is held.
    /// </summary>
    internal abstract IntPtr TreePointer { get; }

    /// <summary>How many changes of the records the native side admitted; for a tree, through any handle on it.</summary>
    internal long Changes => Volatile.Read(ref m_changes);

    /// <summary>How many subtrees were removed from the tree; always 0 for a free-standing item.</summary>
    internal long Removals => Volatile.Read(ref m_removals);

    /// <summary>Takes ownership of the records behind <paramref name="record"/>, and returns it.</summary>
    internal IntPtr Adopt(IntPtr record)
    {
        SetHandle(record);
        return record;
    }

    /// <summary>Where the last walk of the tree that ran to its end began, and at which change count.</summary>
    internal WalkPlace? LastWalkEnded
    {
        get => Volatile.Read(ref m_lastWalkEnded);
        set => Volatile.Write(ref m_lastWalkEnded, value);
    }

    /// <summary>A walk of the tree kept, for the same walk again while nothing changed.</summary>
    internal WalkRecord? LastWalk
    {
        get => Volatile.Read(ref m_lastWalk);
        set => Volatile.Write(ref m_lastWalk, value);
    }

    /// <summary>
    /// Counts a change the native side admitted, and drops the kept walk; a free-standing item
    /// counts nothing, having no walks.
    /// </summary>
    internal void ChangeCount()
    {
        if (TreePointer != IntPtr.Zero)
        {
            Interlocked.Increment(ref m_changes);
            LastWalk = null;
        }
    }

    /// <summary>Counts a removal the native tree has made.</summary>
    internal void Removed() => Interlocked.Increment(ref m_removals);

    /// <summary>
    /// Whether two handles on the node at <paramref name="node"/>, which were there at removal
    /// counts <paramref name="seenA"/> and <paramref name="seenB"/>, are on one record: true
    /// when no removal took the address in between. False once the records are released. A
    /// change running on another thread is waited out (it is short, and comparing cannot
    /// throw).
    /// </summary>
    internal bool SameRecord(IntPtr node, long seenA, long seenB)
    {
        if (seenA == seenB)
        {
            return true;
        }
        bool added = false;
        try
        {
            DangerousAddRef(ref added);
            var spin = default(SpinWait);
            Status status;
            int boRemoved;
            while ((status = NativeMethods.kal_tree_node_removed(TreePointer, node, Math.Min(seenA, seenB), out boRemoved)) == Status.TreeBusy)
            {
                spin.SpinOnce();
            }
            return status == Status.Ok && boRemoved == 0;
        }
        catch (ObjectDisposedException)
        {
            return false;
        }
        finally
        {
            if (added)
            {
                DangerousRelease();
            }
        }
    }

    /// <summary>
    /// Throws <see cref="ObjectDisposedException"/> naming the handle's class when the node at
    /// <paramref name="node"/>, there at removal count <paramref name="removalsSeen"/>, was
    /// removed since; otherwise moves <paramref name="removalsSeen"/> on to now. REQUIRES: a
    /// lease is held.
    /// </summary>
    internal void NodeAsk(IntPtr node, ref long removalsSeen, string handleName)
    {
        long removals = Removals;
        Ensure.Ok(NativeMethods.kal_tree_node_removed(TreePointer, node, removalsSeen, out int boRemoved));
        if (boRemoved != 0)
        {
            throw new ObjectDisposedException(handleName, "The record was removed from its tree.");
        }
        removalsSeen = removals;
    }
}

/// <summary>Where a walk began (its top node, with or without it) and at which change count.</summary>
internal sealed class WalkPlace(IntPtr top, bool self, long changes)
{
    /// <summary>True when the walk from <paramref name="from"/> at change count <paramref name="at"/> began here.</summary>
    internal bool Is(IntPtr from, bool withSelf, long at) => from == top && withSelf == self && at == changes;
}

/// <summary>Owns a tree: its root node and everything below it.</summary>
internal sealed class TreeOwner : RecordOwner
{
    internal override IntPtr TreePointer => handle;

    protected override bool ReleaseHandle()
    {
        LastWalk = null;
        NativeMethods.kal_tree_destroy(handle);
        return true;
    }
}

/// <summary>Owns a free-standing item.</summary>
internal sealed class ItemOwner : RecordOwner
{
    internal override IntPtr TreePointer => IntPtr.Zero;

    protected override bool ReleaseHandle()
    {
        NativeMethods.kal_item_destroy(handle);
        return true;
    }
}

/// <summary>
/// Use of an owner's records for the length of one call, the guard every member goes through
/// (see the top of this file): refuses an owner already disposed, or a node record removed from
/// its tree, with <see cref="ObjectDisposedException"/> naming the handle's class, and holds a
/// reference on the owner until disposed. A change made under it reports its status through
/// <see cref="Changed"/>.
/// </summary>
internal readonly ref struct RecordLease
{
    private readonly RecordOwner m_owner;

    internal RecordLease(RecordOwner owner, string handleName)
    {
        Take(owner, handleName);
        m_owner = owner;
    }

    /// <summary>
    /// As above, for a handle on the node at <paramref name="node"/> (or on its item), there at
    /// removal count <paramref name="removalsSeen"/>; zero for a record that is no node's.
    /// While no removal was made since, the record is there without a question.
    /// </summary>
    internal RecordLease(RecordOwner owner, string handleName, IntPtr node, ref long removalsSeen)
    {
        Take(owner, handleName);
        m_owner = owner;
        if (node != IntPtr.Zero && removalsSeen != owner.Removals)
        {
            NodeAsk(owner, handleName, node, ref removalsSeen);
        }
    }

    /// <summary>
    /// The status of a native change made under this lease, passed on: counts the change
    /// unless the native side refused it for the tree's state (<see cref="Status.TreeBusy"/>),
    /// whether it then succeeded or not.
    /// </summary>
    internal Status Changed(Status status)
    {
        if (status != Status.TreeBusy)
        {
            m_owner.ChangeCount();
        }
        return status;
    }

    /// <summary>What refuses a handle of a disposed owner, naming the handle's class.</summary>
    internal static ObjectDisposedException Disposed(string handleName) => new(handleName);

    public void Dispose()
    {
        m_owner.DangerousRelease();
    }

    // Out of line, so that the constructors stay small enough to be inlined.
    private static void Take(RecordOwner owner, string handleName)
    {
        bool added = false;
        try
        {
            owner.DangerousAddRef(ref added);
        }
        catch (ObjectDisposedException)
        {
            throw Disposed(handleName);
        }
    }

    private static void NodeAsk(RecordOwner owner, string handleName, IntPtr node, ref long removalsSeen)
    {
        try
        {
            owner.NodeAsk(node, ref removalsSeen, handleName);
        }
        catch (ObjectDisposedException)
        {
            owner.DangerousRelease();
            throw;
        }
    }
}
