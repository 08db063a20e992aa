using System;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>
/// The native calls that call back into managed code, on .NET: the callbacks are static
/// entry points the native side calls directly, so nothing needs keeping alive.
/// </summary>
internal static unsafe class NativeCallbacks
{
    internal static Status ReadStream(IntPtr tree, IntPtr node, IntPtr context, out int boResult) =>
        NativeMethods.kal_node_read_stream(
            tree, node, (IntPtr)(delegate* unmanaged<IntPtr, byte*, int, int*, int>)&BlockRead, context, out boResult);

    internal static Status WriteStream(IntPtr tree, IntPtr node, IntPtr context, out int boResult) =>
        NativeMethods.kal_node_write_stream(
            tree, node, (IntPtr)(delegate* unmanaged<IntPtr, int*, int>)&CanWrite,
            (IntPtr)(delegate* unmanaged<IntPtr, byte*, int, int>)&BlockWrite, context, out boResult);

    [UnmanagedCallersOnly]
    private static int BlockRead(IntPtr context, byte* buffer, int capacity, int* count) =>
        StreamCall.BlockRead(context, buffer, capacity, count);

    [UnmanagedCallersOnly]
    private static int CanWrite(IntPtr context, int* boWritable) => StreamCall.CanWrite(context, boWritable);

    [UnmanagedCallersOnly]
    private static int BlockWrite(IntPtr context, byte* bytes, int count) =>
        StreamCall.BlockWrite(context, bytes, count);
}

/// <summary>The library is found by <see cref="NativeLibraryLoader"/> before the first call.</summary>
internal static partial class NativeMethods
{
    static NativeMethods()
    {
        NativeLibraryLoader.Register();
    }
}
