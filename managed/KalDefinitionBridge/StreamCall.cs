using System;
using System.IO;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>
/// One load or save through a host stream: the stream and the one 1024-byte array every
/// transfer of the call goes through. The native stream buffer calls back for each block;
/// bytes are copied between the array and the native buffer, and the array is never pinned.
/// </summary>
internal sealed class StreamCall(Stream stream) : HostCall
{
    private const int BlockSize = 1024;

    private readonly Stream m_stream = stream;
    private readonly byte[] m_transfer = new byte[BlockSize];

    internal unsafe bool Read(IntPtr node)
    {
        int boResult = 0;
        Check(Run(context => NativeMethods.kal_node_read_stream(node, &BlockRead, context, out boResult)));
        return boResult != 0;
    }

    internal unsafe bool Write(IntPtr node)
    {
        int boResult = 0;
        Check(Run(context => NativeMethods.kal_node_write_stream(node, &CanWrite, &BlockWrite, context, out boResult)));
        return boResult != 0;
    }

    // A refill: up to 1024 bytes, 0 at the end or when the stream cannot be read.
    [UnmanagedCallersOnly]
    private static unsafe int BlockRead(IntPtr context, byte* buffer, int capacity, int* count)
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
            if (read < 0 || read > BlockSize || read > capacity)
            {
                throw new InvalidOperationException(
                    $"Stream.Read returned a count of {read} when asked for {BlockSize} bytes; a count from 0 to {BlockSize} was expected.");
            }
            call.m_transfer.AsSpan(0, read).CopyTo(new Span<byte>(buffer, read));
            *count = read;
            return 0;
        }
        catch (Exception exception)
        {
            return call.Fail(exception);
        }
    }

    [UnmanagedCallersOnly]
    private static unsafe int CanWrite(IntPtr context, int* boWritable)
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
    [UnmanagedCallersOnly]
    private static unsafe int BlockWrite(IntPtr context, byte* bytes, int count)
    {
        StreamCall call = From<StreamCall>(context);
        try
        {
            new ReadOnlySpan<byte>(bytes, count).CopyTo(call.m_transfer);
            call.m_stream.WriteAsync(call.m_transfer, 0, count).GetAwaiter().GetResult();
            return 0;
        }
        catch (Exception exception)
        {
            return call.Fail(exception);
        }
    }
}
