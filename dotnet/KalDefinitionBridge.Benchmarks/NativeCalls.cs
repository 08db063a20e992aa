using System;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// The native calls the benchmarks make themselves: the empty function of the P/Invoke
/// floor, and the converter through the C interface of the managed assembly's native
/// library. Both libraries lie beside this assembly.
/// </summary>
internal static unsafe partial class NativeCalls
{
    private const string EmptyCallLibrary = "kal_bench_empty_call";
    private const string InterfaceLibrary = "KalDefinitionNative";

    static NativeCalls()
    {
        NativeLibrary.SetDllImportResolver(typeof(NativeCalls).Assembly, Resolve);
    }

    [LibraryImport(EmptyCallLibrary)]
    internal static partial void kal_bench_empty_call();

    [LibraryImport(InterfaceLibrary)]
    internal static partial int kal_utf16_to_utf8(char* text, int textLength, byte* buffer, int capacity, out int length);

    [LibraryImport(InterfaceLibrary)]
    internal static partial int kal_utf8_to_utf16(byte* text, int textLength, char* buffer, int capacity, out int length);

    private static IntPtr Resolve(string libraryName, Assembly assembly, DllImportSearchPath? searchPath)
    {
        string path = Path.Combine(AppContext.BaseDirectory, "lib" + libraryName + ".so");
        return File.Exists(path) ? NativeLibrary.Load(path) : IntPtr.Zero;
    }
}
