using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Threading;

namespace kal.bridge.definition;

/// <summary>
/// One load or save through a host stream: the stream and the one 1024-byte array every
/// transfer of the call goes through. The native stream buffer calls back for each block
/// (entered through <see cref="NativeCallbacks"/>);
/// bytes are copied between the array and the native buffer, and the array is never pinned.
/// </summary>
internal sealed class StreamCall(Stream stream) : HostCall
{
    private const int BlockSize = 1024;

    private readonly Stream m_stream = stream;
    private readonly byte[] m_transfer = new byte[BlockSize];

    internal bool Read(IntPtr tree, IntPtr node)
    {
        int boResult = 0;
        Run(context => NativeCallbacks.ReadStream(tree, node, context, out boResult));
        return boResult != 0;
    }

    // The caller's synchronization context is cleared for the call, so that a WriteAsync that
    // awaits inside resumes on the thread pool: on a context that runs its continuations on
    // the caller's thread (a UI thread), the write waited for here would otherwise never end.
    internal bool Write(IntPtr tree, IntPtr node)
    {
        int boResult = 0;
        SynchronizationContext? callerContext = SynchronizationContext.Current;
        SynchronizationContext.SetSynchronizationContext(null);
        try
        {
            Run(context => NativeCallbacks.WriteStream(tree, node, context, out boResult));
        }
        finally
        {
            SynchronizationContext.SetSynchronizationContext(callerContext);
        }
        return boResult != 0;
    }

    // A refill: up to 1024 bytes, 0 at the end or when the stream cannot be read. The native
    // buffer asks for a whole block (capacity 1024, the array's size) and refuses a count
    // outside it, for which nothing is copied.
    internal static unsafe int BlockRead(IntPtr context, byte* buffer, int capacity, int* count)
    {
        StreamCall call = From<StreamCall>(context);
        try
        {
            *count = 0;
            if (!call.m_stream.CanRead)
            {
                return 0;
            }
            int read = call.m_stream.Read(call.m_transfer, 0, BlockSize);
            if ((uint)read <= (uint)capacity)
            {
                Marshal.Copy(call.m_transfer, 0, (IntPtr)buffer, read);
            }
            *count = read;
            return 0;
        }
        catch (Exception exception)
        {
            return call.Fail(exception);
        }
    }

    internal static unsafe int CanWrite(IntPtr context, int* boWritable)
    {
        StreamCall call = From<StreamCall>(context);
        try
        {
            *boWritable = call.m_stream.CanWrite ? 1 : 0;
            return 0;
        }
        catch (Exception exception)
        {
            return call.Fail(exception);
        }
    }

    // A flush of up to 1024 bytes, waited for until the write has completed.
    internal static unsafe int BlockWrite(IntPtr context, byte* bytes, int count)
    {
        StreamCall call = From<StreamCall>(context);
        try
        {
            Marshal.Copy((IntPtr)bytes, call.m_transfer, 0, count);
            call.m_stream.WriteAsync(call.m_transfer, 0, count).GetAwaiter().GetResult();
            return 0;
        }
        catch (Exception exception)
        {
            return call.Fail(exception);
        }
    }
}
