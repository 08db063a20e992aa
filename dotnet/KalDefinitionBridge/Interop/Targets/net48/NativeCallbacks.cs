using System;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>
/// The native calls that call back into managed code, on the .NET Framework: each call makes
/// its callbacks as delegates, passes their function pointers and keeps the delegates alive
/// until the native call has returned, and no longer. The native library is found by the
/// runtime's own probing, beside the assembly.
/// </summary>
internal static unsafe class NativeCallbacks
{
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    private delegate int BlockReadCallback(IntPtr context, byte* buffer, int capacity, int* count);

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    private delegate int CanWriteCallback(IntPtr context, int* boWritable);

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    private delegate int BlockWriteCallback(IntPtr context, byte* bytes, int count);

    internal static Status ReadStream(IntPtr tree, IntPtr node, IntPtr context, out int boResult)
    {
        BlockReadCallback blockRead = StreamCall.BlockRead;
        Status status = NativeMethods.kal_node_read_stream(
            tree, node, Marshal.GetFunctionPointerForDelegate(blockRead), context, out boResult);
        GC.KeepAlive(blockRead);
        return status;
    }

    internal static Status WriteStream(IntPtr tree, IntPtr node, IntPtr context, out int boResult)
    {
        CanWriteCallback canWrite = StreamCall.CanWrite;
        BlockWriteCallback blockWrite = StreamCall.BlockWrite;
        Status status = NativeMethods.kal_node_write_stream(
            tree, node, Marshal.GetFunctionPointerForDelegate(canWrite), Marshal.GetFunctionPointerForDelegate(blockWrite),
            context, out boResult);
        GC.KeepAlive(canWrite);
        GC.KeepAlive(blockWrite);
        return status;
    }
}
