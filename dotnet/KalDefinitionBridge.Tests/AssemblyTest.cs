using System;
using System.Reflection;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// What the host relies on that the public API analyzer does not pin (PublicAPI.Shipped.txt
// names the members, not their access nor the interfaces): the assembly's identity, and
// handles it disposes of through IDisposable, with Dispose(bool) for derived classes only.
public class AssemblyTest
{
    [Fact]
    public void IdentityIsTheHostsAndTheAssemblyIsUnsigned()
    {
        AssemblyName assembly = typeof(Item).Assembly.GetName();
        Assert.Equal("KalDefinitionBridge", assembly.Name);
        Assert.Equal(new Version(0, 0, 0, 0), assembly.Version);
        Assert.Empty(assembly.GetPublicKeyToken() ?? []);
        // net48: built for x64 alone, as the platform's hosts are (Mono leaves PE32Plus out of
        // the kind it reports, so the machine is what is checked); net8.0: AnyCPU, for x64 and
        // arm64 alike.
        typeof(Item).Assembly.ManifestModule.GetPEKind(out PortableExecutableKinds kind, out ImageFileMachine machine);
#if NETFRAMEWORK
        Assert.Equal(ImageFileMachine.AMD64, machine);
#else
        Assert.Equal(ImageFileMachine.I386, machine);
        Assert.False(kind.HasFlag(PortableExecutableKinds.Required32Bit) || kind.HasFlag(PortableExecutableKinds.PE32Plus));
#endif
        Assert.True(kind.HasFlag(PortableExecutableKinds.ILOnly));
    }

    [Theory]
    [InlineData(typeof(Item))]
    [InlineData(typeof(Node))]
    public void HandlesAreDisposable(Type handle)
    {
        Assert.True(typeof(IDisposable).IsAssignableFrom(handle));
        MethodInfo disposing = handle.GetMethod(
            "Dispose", BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.DeclaredOnly, null, [typeof(bool)], null)!;
        Assert.True(disposing.IsFamily && disposing.IsVirtual);
    }
}
