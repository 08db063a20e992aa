using System;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>
/// The owner of native records: one per tree (shared by the root handle and every handle on a
/// record inside the tree) and one per free-standing item. Its reference count keeps the
/// records alive while a call uses them, so a Dispose racing a call releases them only once
/// the call has ended. Collection releases nothing: the finalizer is suppressed at creation,
/// and only Dispose of the owning handle frees the records.
/// </summary>
/// <remarks>
/// A tree's owner also counts, on the managed side, what the assembly does to the tree: the
/// calls that may change it (<see cref="Changes"/>, for enumerators and the texts a walk
/// brought along) and the removals (<see cref="Removals"/>, numbered as the native tree numbers
/// them, since every removal goes through the assembly). A handle on a node keeps the removal
/// count at which its record was last known to be there; while no removal has been made since,
/// the record is there without asking the native side.
/// </remarks>
internal abstract class RecordOwner : SafeHandle
{
    // Made before the native call that creates the records, so that nothing can fail between
    // their creation and their adoption.
    protected RecordOwner()
        : base(IntPtr.Zero, ownsHandle: true)
    {
        GC.SuppressFinalize(this);
    }

    public override bool IsInvalid => handle == IntPtr.Zero;

    /// <summary>
    /// The tree the records belong to, as the native calls that change a tree take it; zero for
    /// a free-standing item. Valid while a lease is held.
    /// </summary>
    internal abstract IntPtr TreePointer { get; }

    /// <summary>How many calls that may change the records were made; for a tree, through any handle on it.</summary>
    internal long Changes { get; private set; }

    /// <summary>How many subtrees were removed from the tree; always 0 for a free-standing item.</summary>
    internal long Removals { get; private set; }

    /// <summary>Takes ownership of the records behind <paramref name="record"/>, and returns it.</summary>
    internal IntPtr Adopt(IntPtr record)
    {
        SetHandle(record);
        return record;
    }

    /// <summary>Where the last walk of the tree that ran to its end began, and at which change count.</summary>
    internal (IntPtr Top, bool Self, long Changes) LastWalkEnded { get; set; }

    /// <summary>A walk of the tree kept, for the same walk again while nothing changed.</summary>
    internal WalkRecord? LastWalk { get; set; }

    /// <summary>Counts a call that may change the records, made or about to be made, and drops the kept walk.</summary>
    internal void Changed()
    {
        ++Changes;
        LastWalk = null;
    }

    /// <summary>Counts a removal the native tree has made.</summary>
    internal void Removed() => ++Removals;

    /// <summary>
    /// Whether two handles on the node at <paramref name="node"/>, which were there at removal
    /// counts <paramref name="seenA"/> and <paramref name="seenB"/>, are on one record: true
    /// when no removal took the address in between. False once the records are released.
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
            return NativeMethods.kal_tree_node_removed(TreePointer, node, Math.Min(seenA, seenB)) == 0;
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
        if (NativeMethods.kal_tree_node_removed(TreePointer, node, removalsSeen) != 0)
        {
            throw new ObjectDisposedException(handleName, "The record was removed from its tree.");
        }
        removalsSeen = Removals;
    }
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
/// Use of an owner's records for the length of one call: refuses an owner already disposed,
/// or a node record removed from its tree, with <see cref="ObjectDisposedException"/> naming the
/// handle's class, and holds a reference on the owner until disposed.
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
