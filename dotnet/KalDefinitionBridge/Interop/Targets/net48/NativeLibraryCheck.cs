using System;

namespace kal.bridge.definition;

/// <summary>
/// On the .NET Framework the runtime's own probing loads the library, at the first call into it:
/// the type's initializer asks its version first. A library of another version makes every call
/// throw <see cref="TypeInitializationException"/> with the <see cref="DllNotFoundException"/>
/// that names both versions inside.
/// </summary>
internal static unsafe partial class NativeMethods
{
    static NativeMethods()
    {
        string? version;
        try
        {
            version = NativeLibraryVersion.Text(kal_version(out int length), length);
        }
        catch (EntryPointNotFoundException)
        {
            version = null;
        }
        NativeLibraryVersion.Check(version);
    }
}
