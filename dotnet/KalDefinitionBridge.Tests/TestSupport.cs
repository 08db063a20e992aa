using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Text;
using System.Threading;
using System.Threading.Tasks;
using kal.bridge.definition;
using Xunit;

// The native record count is process-wide: tests that compare it run one at a time.
[assembly: CollectionBehavior(DisableTestParallelization = true)]

namespace KalDefinitionBridge.Tests;

/// <summary>Helpers shared by the test classes.</summary>
internal static class TestSupport
{
    internal const string NullText = "NULLPTR is not supported for this conversion.";

    /// <summary>A whole tree as text: each node's depth, key and item, children in key order.</summary>
    internal static string Picture(Node node)
    {
        var picture = new StringBuilder();
        var pending = new Stack<(string Key, Node Node, int Depth)>();
        pending.Push(("", node, 0));
        while (pending.Count > 0)
        {
            (string key, Node current, int depth) = pending.Pop();
            Item item = current.item();
            picture.Append(depth).Append(" [").Append(Escaped(key)).Append("] ").Append(Escaped(item.Id))
                .Append(" | ").Append(Escaped(item.Name)).Append(" | ").Append(Escaped(item.Description)).Append('\n');
            foreach (KeyValuePair<string, Node> child in current.children().Reverse())
            {
                pending.Push((child.Key, child.Value, depth + 1));
            }
        }
        return picture.ToString();
    }

    private static string Escaped(string text) =>
        string.Concat(text.Select(c => c < 0x20 ? $"\\u{(int)c:X4}" : c.ToString()));

    /// <summary>A tree with awkward texts: U+0000, controls, characters beyond the BMP, markup.</summary>
    internal static Node AwkwardTree()
    {
        var root = new Node();
        Item rootItem = root.item();
        rootItem.Id = "catalogue";
        rootItem.Name = "Katalog der Farben";
        rootItem.Description = "Colours & shapes, <small> \"sample\"";
        Node colours = root.nodeAdd("colours", "Farben", "Grundfarben\r\nund\tTöne");
        colours.nodeAdd("nul", "a\0b", "\0");
        colours.nodeAdd("mint", "Minze 🌿", "zart & frisch");
        colours.nodeAdd("\uE000", "private use", "");
        colours.nodeAdd("\U00010000", "linear b", "𐀀");
        root.nodeAdd("shapes", "Formen", "").nodeAdd("square", "Quadrat", "□");
        return root;
    }

    /// <summary>The awkward tree with 40 more children: a document of several 1024-byte blocks.</summary>
    internal static Node LargeTree()
    {
        Node root = AwkwardTree();
        for (int i = 0; i < 40; i++)
        {
            root.nodeAdd($"child-{i:D2}", new string('n', 60), "");
        }
        return root;
    }

    internal static MemoryStream StreamOf(string text) => new(Encoding.UTF8.GetBytes(text));

    /// <summary>The native library's count of live trees and free-standing items.</summary>
    internal static long RecordsLive() => NativeMethods.kal_records_live_count();

    /// <summary>The file name this test may write, in a folder of its own.</summary>
    internal static string ScratchPath(string name)
    {
        string directory = Path.Combine(Path.GetTempPath(), $"kal-managed-{System.Diagnostics.Process.GetCurrentProcess().Id}");
        Directory.CreateDirectory(directory);
        return Path.Combine(directory, name);
    }
}

/// <summary>
/// A memory stream that records the calls a load or save makes on it, and can throw a given
/// exception from its N-th Read or WriteAsync.
/// </summary>
internal sealed class RecordingStream : MemoryStream
{
    internal RecordingStream()
    {
    }

    internal RecordingStream(byte[] content)
        : base(content)
    {
    }

    internal List<(string Call, byte[] Array, int Offset, int Count)> Calls { get; } = [];

    internal bool Readable { get; set; } = true;

    internal bool Writable { get; set; } = true;

    internal int FailingRead { get; set; }

    internal int FailingWrite { get; set; }

    internal Exception Failure { get; set; } = new IOException("the host stream failed");

    internal bool FlushCalled { get; private set; }

    internal bool Closed { get; private set; }

    public override bool CanRead => Readable && !Closed;

    public override bool CanWrite => Writable && !Closed;

    public override int Read(byte[] buffer, int offset, int count)
    {
        Calls.Add(("Read", buffer, offset, count));
        if (Calls.Count(c => c.Call == "Read") == FailingRead)
        {
            Throw();
        }
        return base.Read(buffer, offset, count);
    }

    public override Task WriteAsync(byte[] buffer, int offset, int count, CancellationToken cancellationToken)
    {
        Calls.Add(("WriteAsync", buffer, offset, count));
        if (Calls.Count(c => c.Call == "WriteAsync") == FailingWrite)
        {
            Throw();
        }
        return base.WriteAsync(buffer, offset, count, cancellationToken);
    }

    public override void Flush()
    {
        FlushCalled = true;
        base.Flush();
    }

    protected override void Dispose(bool disposing)
    {
        Closed = true;
        base.Dispose(disposing);
    }

    // A method of its own, so that the exception's stack trace names it.
    private void Throw() => throw Failure;
}

/// <summary>Checks of a public class's shape that the host relies on.</summary>
internal static class ClassShape
{
    internal static void Check(Type type)
    {
        Assert.True(type.IsPublic && type.IsClass);
        Assert.False(type.IsSealed);
        Assert.False(type.IsAbstract);
        Assert.Equal("kal.bridge.definition", type.Namespace);
        Assert.True(typeof(IDisposable).IsAssignableFrom(type));
        const BindingFlags declared = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
        Assert.Null(type.GetMethod("Finalize", declared));
        Assert.Null(type.GetMethod("Equals", declared, null, [typeof(object)], null));
        Assert.Null(type.GetMethod("GetHashCode", declared, null, Type.EmptyTypes, null));
        MethodInfo disposing = type.GetMethod("Dispose", declared, null, [typeof(bool)], null)!;
        Assert.True(disposing.IsFamily && disposing.IsVirtual);
        Assert.DoesNotContain(type.GetMembers(BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public),
            m => m is PropertyInfo p && p.PropertyType == typeof(IntPtr) || m is MethodInfo mi && mi.ReturnType == typeof(IntPtr));
    }
}
