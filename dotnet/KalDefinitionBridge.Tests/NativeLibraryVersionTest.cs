using System;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// The assembly takes only the native library of its own version: the check as a function of
// the two versions, and the library that was loaded, which must pass it.
public class NativeLibraryVersionTest
{
    [Theory]
    [InlineData("0.1.0", "0.1.0")]
    [InlineData("0.1.0-dev.12.g0123456789ab", "0.1.0")]
    [InlineData("0.1.0-dev.12.g0123456789ab+0123456789abcdef0123456789abcdef01234567", "0.1.0")]
    [InlineData("0.1.0+0123456789abcdef0123456789abcdef01234567", "0.1.0")]
    public void TheProductVersionMatches(string assemblyVersion, string libraryVersion)
    {
        Assert.Null(NativeLibraryVersion.Mismatch(assemblyVersion, libraryVersion));
    }

    [Theory]
    [InlineData("0.1.0-dev.12.g0123456789ab", "0.2.0", "is version 0.2.0")]
    [InlineData("0.1.0", "0.1.0.1", "is version 0.1.0.1")]
    [InlineData("0.1.0", "0.1", "is version 0.1,")]
    [InlineData("0.1.0", "0.1.0-dev.12.g0123456789ab", "is version 0.1.0-dev.12.g0123456789ab")]
    [InlineData("0.1.0", "", "is version ,")]
    [InlineData("0.1.0-dev.12.g0123456789ab", null, "does not tell its version")]
    public void AnyOtherVersionIsRefusedNamingBoth(string assemblyVersion, string? libraryVersion, string library)
    {
        string? mismatch = NativeLibraryVersion.Mismatch(assemblyVersion, libraryVersion);
        Assert.NotNull(mismatch);
        Assert.Contains($"KalDefinitionNative {library}", mismatch, StringComparison.Ordinal);
        Assert.Contains($"KalDefinitionBridge {assemblyVersion} needs version ", mismatch, StringComparison.Ordinal);
    }

    [Fact]
    public unsafe void TheLoadedLibraryIsTheAssemblys()
    {
        string library = NativeLibraryVersion.Text(NativeMethods.kal_version(out int length), length);
        Assert.Null(NativeLibraryVersion.Mismatch(NativeLibraryVersion.AssemblyVersion, library));
        Assert.Throws<DllNotFoundException>(() => NativeLibraryVersion.Check("0.0.0"));
    }
}
