using System;
using System.Diagnostics.CodeAnalysis;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>
/// On Linux, finds the native library beside the assembly, or in runtimes/linux-&lt;arch&gt;/native
/// below it (where a package's runtime assets land); otherwise, and on Windows, leaves it to the
/// runtime's own probing, which reads the application's dependency manifest.
/// </summary>
internal static class NativeLibraryLoader
{
    private const string FileName = "lib" + NativeMethods.Library + ".so";

    internal static void Register()
    {
        NativeLibrary.SetDllImportResolver(typeof(NativeLibraryLoader).Assembly, Resolve);
    }

    private static IntPtr Resolve(string libraryName, Assembly assembly, DllImportSearchPath? searchPath)
    {
        if (libraryName != NativeMethods.Library || !RuntimeInformation.IsOSPlatform(OSPlatform.Linux))
        {
            return IntPtr.Zero;
        }
        foreach (string directory in Directories(assembly))
        {
            string path = Path.Combine(directory, FileName);
            if (File.Exists(path) && NativeLibrary.TryLoad(path, out IntPtr library))
            {
                return library;
            }
        }
        return IntPtr.Zero;
    }

    [UnconditionalSuppressMessage("SingleFile", "IL3000", Justification = "An empty location falls back to the application's directory.")]
    private static string[] Directories(Assembly assembly)
    {
        // An assembly inside a single-file application has no location of its own.
        string home = string.IsNullOrEmpty(assembly.Location)
            ? AppContext.BaseDirectory
            : Path.GetDirectoryName(assembly.Location) ?? AppContext.BaseDirectory;
        string runtime = RuntimeInformation.ProcessArchitecture == Architecture.Arm64 ? "linux-arm64" : "linux-x64";
        return [home, Path.Combine(home, "runtimes", runtime, "native")];
    }
}

/// <summary>The library is found by <see cref="NativeLibraryLoader"/> before the first call.</summary>
internal static partial class NativeMethods
{
    static NativeMethods()
    {
        NativeLibraryLoader.Register();
    }
}
