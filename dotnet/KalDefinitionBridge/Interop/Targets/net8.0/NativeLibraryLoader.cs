using System;
using System.Diagnostics.CodeAnalysis;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>
/// Loads the native library for the assembly's imports: on Linux from beside the assembly, or
/// from runtimes/linux-&lt;arch&gt;/native below it (where a package's runtime assets land);
/// otherwise, and on Windows, through the runtime's own probing, which reads the application's
/// dependency manifest. The library's version is checked once, before any call into it: a
/// library of another version makes every call throw the <see cref="DllNotFoundException"/>
/// that names both versions.
/// </summary>
internal static unsafe class NativeLibraryLoader
{
    private const string FileName = "lib" + NativeMethods.Library + ".so";

    // The library, once loaded and checked; the runtime asks again for each import it binds.
    private static IntPtr s_library;

    internal static void Register()
    {
        NativeLibrary.SetDllImportResolver(typeof(NativeLibraryLoader).Assembly, Resolve);
    }

    private static IntPtr Resolve(string libraryName, Assembly assembly, DllImportSearchPath? searchPath)
    {
        if (libraryName != NativeMethods.Library)
        {
            return IntPtr.Zero;
        }
        if (s_library == IntPtr.Zero)
        {
            IntPtr library = Load(libraryName, assembly, searchPath);
            if (library == IntPtr.Zero)
            {
                // The runtime's own search then fails, with its message of what it tried.
                return IntPtr.Zero;
            }
            NativeLibraryVersion.Check(Version(library));
            s_library = library;
        }
        return s_library;
    }

    private static IntPtr Load(string libraryName, Assembly assembly, DllImportSearchPath? searchPath)
    {
        if (RuntimeInformation.IsOSPlatform(OSPlatform.Linux))
        {
            foreach (string directory in Directories(assembly))
            {
                string path = Path.Combine(directory, FileName);
                if (File.Exists(path) && NativeLibrary.TryLoad(path, out IntPtr library))
                {
                    return library;
                }
            }
        }
        // The runtime's probing, without calling this resolver again.
        return NativeLibrary.TryLoad(libraryName, assembly, searchPath, out IntPtr probed) ? probed : IntPtr.Zero;
    }

    private static string? Version(IntPtr library)
    {
        if (!NativeLibrary.TryGetExport(library, "kal_version", out IntPtr export))
        {
            return null;
        }
        int length;
        byte* version = ((delegate* unmanaged<int*, byte*>)export)(&length);
        return NativeLibraryVersion.Text(version, length);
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
