using System;
using System.Runtime.InteropServices;
using System.Text;

namespace kal.bridge.definition;

/// <summary>
/// A native reader or writer on a tree, alive across the stream calls of a load or save (and
/// the awaits of an asynchronous one). Opened under a lease of the handle it loads into or
/// saves (which refuses a disposed tree and a removed record), it holds a reference on the
/// tree's owner from its creation to its release, so a Dispose of the tree in between frees
/// the tree only after it; the native side refuses changes to the tree all that time, and a
/// reader or writer while the other lives. Released once, by Dispose, whatever ended the load
/// or save.
/// </summary>
internal abstract class TreeStreamHandle : SafeHandle
{
    private readonly TreeOwner m_tree;

    // Made before the native object, so nothing can fail between its creation and its adoption.
    protected TreeStreamHandle(TreeOwner tree, string handleName)
        : base(IntPtr.Zero, ownsHandle: true)
    {
        bool added = false;
        try
        {
            tree.DangerousAddRef(ref added);
        }
        catch (ObjectDisposedException)
        {
            throw new ObjectDisposedException(handleName);
        }
        m_tree = tree;
    }

    public override bool IsInvalid => handle == IntPtr.Zero;

    /// <summary>The tree loaded into or saved.</summary>
    protected TreeOwner Tree => m_tree;

    /// <summary>Adopts the native object that <paramref name="status"/>'s call made, or ends the lease on its failure.</summary>
    protected void Adopt(Status status, IntPtr native)
    {
        if (status != Status.Ok)
        {
            m_tree.DangerousRelease();
            GC.KeepAlive(this);
            Ensure.Ok(status);
        }
        SetHandle(native);
    }

    /// <summary>Destroys the native object.</summary>
    protected abstract void Destroy(IntPtr native);

    protected override bool ReleaseHandle()
    {
        Destroy(handle);
        m_tree.DangerousRelease();
        return true;
    }
}

/// <summary>A load into a node from bytes the caller hands over: kal_reader.</summary>
internal sealed unsafe class DocumentReader : TreeStreamHandle
{
    private DocumentReader(TreeOwner tree, IntPtr node, DefinitionReadSettings? settings, string handleName)
        : base(tree, handleName)
    {
        ReadLimits limits = settings?.Native() ?? default;
        Adopt(NativeMethods.kal_reader_create(tree.TreePointer, node, settings is null ? null : &limits, out IntPtr reader), reader);
    }

    internal static DocumentReader Open(TreeOwner tree, IntPtr node, DefinitionReadSettings? settings, string handleName) =>
        new(tree, node, settings, handleName);

    /// <summary>Hands over the next bytes; false once the input is refused and no more is needed.</summary>
    internal bool Feed(ReadOnlySpan<byte> input)
    {
        int boMore;
        fixed (byte* bytes = input)
        {
            Ensure.Ok(NativeMethods.kal_reader_feed(handle, bytes, input.Length, out boMore));
        }
        GC.KeepAlive(this);
        return boMore != 0;
    }

    /// <summary>Ends the input: the document is merged into the node, or the refusal thrown.</summary>
    /// <exception cref="DefinitionReadException">The document was refused.</exception>
    internal void Finish(string? fileName)
    {
        ReadResult result = Finished();
        if (result.Status != 0)
        {
            string message = Encoding.UTF8.GetString(result.Message, result.MessageLength);
            GC.KeepAlive(this);
            throw new DefinitionReadException(
                message, (ReadStatus)result.Status, Clamped(result.Line), Clamped(result.Column), result.Offset, fileName);
        }
        GC.KeepAlive(this);
    }

    /// <summary>As <see cref="Finish"/>: true when the document was merged, false when it was refused.</summary>
    internal bool TryFinish()
    {
        bool read = Finished().Status == 0;
        GC.KeepAlive(this);
        return read;
    }

    protected override void Destroy(IntPtr native) => NativeMethods.kal_reader_destroy(native);

    // The merge is a change of the tree, counted as the native side counts it.
    private ReadResult Finished()
    {
        Status status = NativeMethods.kal_reader_finish(handle, out ReadResult result);
        if (status != Status.TreeBusy)
        {
            Tree.ChangeCount();
        }
        Ensure.Ok(status);
        return result;
    }

    private static int Clamped(long place) => (int)Math.Min(place, int.MaxValue);
}

/// <summary>A save of a node's tree a block at a time: kal_writer.</summary>
internal sealed unsafe class DocumentWriter : TreeStreamHandle
{
    private DocumentWriter(TreeOwner tree, IntPtr node, string handleName)
        : base(tree, handleName)
    {
        Adopt(NativeMethods.kal_writer_create(tree.TreePointer, node, out IntPtr writer), writer);
    }

    internal static DocumentWriter Open(TreeOwner tree, IntPtr node, string handleName) => new(tree, node, handleName);

    /// <summary>
    /// Copies the next block of the document into <paramref name="block"/> (at least 64 KiB)
    /// and returns its length; 0 once the document is complete.
    /// </summary>
    internal int Next(byte[] block)
    {
        Ensure.Ok(NativeMethods.kal_writer_next(handle, out byte* bytes, out int count));
        Marshal.Copy((IntPtr)bytes, block, 0, count);
        GC.KeepAlive(this);
        return count;
    }

    protected override void Destroy(IntPtr native) => NativeMethods.kal_writer_destroy(native);
}
