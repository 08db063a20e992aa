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

    /// <summary>Takes ownership of the records behind <paramref name="record"/>, and returns it.</summary>
    internal IntPtr Adopt(IntPtr record)
    {
        SetHandle(record);
        return record;
    }
}

/// <summary>Owns a tree: its root node and everything below it.</summary>
internal sealed class TreeOwner : RecordOwner
{
    internal override IntPtr TreePointer => handle;

    protected override bool ReleaseHandle()
    {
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
/// Use of an owner's records for the length of one call: refuses an owner already disposed
/// with <see cref="ObjectDisposedException"/> naming the handle's class, and holds a reference
/// on it until disposed.
/// </summary>
internal readonly ref struct RecordLease
{
    private readonly RecordOwner m_owner;

    internal RecordLease(RecordOwner owner, string handleName)
    {
        bool added = false;
        try
        {
            owner.DangerousAddRef(ref added);
        }
        catch (ObjectDisposedException)
        {
            throw new ObjectDisposedException(handleName);
        }
        m_owner = owner;
    }

    public void Dispose()
    {
        m_owner.DangerousRelease();
    }
}
