using System;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// The native calls the benchmarks make that the managed assembly does not import (its
/// imports are used from <see cref="NativeMethods"/>): the empty function of the P/Invoke
/// floor, and the converter's UTF-8 to UTF-16 direction through the C interface, which the
/// assembly has no use for (the native side converts the texts it hands out itself). Both
/// libraries lie beside this assembly.
/// </summary>
internal static unsafe partial class NativeCalls
{
    private const string EmptyCallLibrary = "kal_bench_empty_call";

    static NativeCalls()
    {
        NativeLibrary.SetDllImportResolver(typeof(NativeCalls).Assembly, Resolve);
    }

    [LibraryImport(EmptyCallLibrary)]
    internal static partial void kal_bench_empty_call();

    [LibraryImport(NativeMethods.Library)]
    internal static partial Status kal_utf8_to_utf16(byte* text, int textLength, char* buffer, int capacity, out int length);

    private static IntPtr Resolve(string libraryName, Assembly assembly, DllImportSearchPath? searchPath)
    {
        string path = Path.Combine(AppContext.BaseDirectory, "lib" + libraryName + ".so");
        return File.Exists(path) ? NativeLibrary.Load(path) : IntPtr.Zero;
    }
}
