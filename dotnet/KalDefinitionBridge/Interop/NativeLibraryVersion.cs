using System;
using System.Reflection;
using System.Text;

namespace kal.bridge.definition;

/// <summary>
/// Whether the native library that was loaded belongs to this assembly: its version (kal_version)
/// must be the product version the assembly was built with, the informational version without
/// its pre-release suffix and commit. Checked once, when the library is loaded and before any
/// other call into it; a library of another version would otherwise fail later in ways that do
/// not say why.
/// </summary>
internal static class NativeLibraryVersion
{
    /// <summary>The assembly's informational version, as 0.1.0-dev.12.g0123456789ab+... .</summary>
    internal static string AssemblyVersion { get; } =
        typeof(NativeLibraryVersion).Assembly.GetCustomAttribute<AssemblyInformationalVersionAttribute>()
            ?.InformationalVersion ?? string.Empty;

    /// <summary>The text kal_version returned.</summary>
    internal static unsafe string Text(byte* version, int length) => Encoding.UTF8.GetString(version, length);

    /// <summary>
    /// Throws <see cref="DllNotFoundException"/> naming both versions unless
    /// <paramref name="libraryVersion"/> (null for a library without kal_version) is this assembly's.
    /// </summary>
    internal static void Check(string? libraryVersion)
    {
        string? mismatch = Mismatch(AssemblyVersion, libraryVersion);
        if (mismatch is not null)
        {
            throw new DllNotFoundException(mismatch);
        }
    }

    /// <summary>
    /// Null when a library of <paramref name="libraryVersion"/> belongs to an assembly of
    /// <paramref name="assemblyVersion"/> (an informational version); otherwise what is wrong.
    /// </summary>
    internal static string? Mismatch(string assemblyVersion, string? libraryVersion)
    {
        int end = assemblyVersion.IndexOfAny(['-', '+']);
        string productVersion = end < 0 ? assemblyVersion : assemblyVersion.Substring(0, end);
        if (libraryVersion == productVersion)
        {
            return null;
        }
        string found = libraryVersion is null ? "does not tell its version (it has no kal_version)" : $"is version {libraryVersion}";
        return $"The native library {NativeMethods.Library} {found}, but the assembly KalDefinitionBridge " +
            $"{assemblyVersion} needs version {productVersion}: take the library and the assembly from one package or one build.";
    }
}
