using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;
using System.Threading.Tasks;
using kal.bridge.definition;
using KalDefinitionBridge.Samples;
using Xunit;

// The native record count is process-wide: tests that compare it run one at a time.
[assembly: Xunit.v3.Parallelization(Mode = Xunit.Sdk.ParallelMode.None)]

namespace KalDefinitionBridge.Tests;

/// <summary>Helpers shared by the test classes.</summary>
internal static class TestSupport
{
    /// <summary>
    /// Expects <paramref name="call"/> to refuse a null text as a caller reads it: an
    /// ArgumentNullException whose parameter name is the fixed text, which the runtime also
    /// shows in the message.
    /// </summary>
    internal static void NullTextRefused(Func<object?> call)
    {
        const string Words = "NULLPTR is not supported for this conversion.";
        var e = Assert.Throws<ArgumentNullException>(call);
        Assert.Equal(Words, e.ParamName);
        Assert.Contains(Words, e.Message);
    }

    /// <summary>
    /// The sample catalogue with awkward texts added: U+0000, controls, a private-use key and
    /// one beyond the BMP.
    /// </summary>
    internal static Node AwkwardTree()
    {
        var root = new Node();
        Node colours = SampleTree.Build(root);
        colours.item().Description = "Grundfarben\r\nund\tTöne";
        colours.nodeAdd("nul", "a\0b", "\0");
        colours.nodeAdd("\uE000", "private use", "");
        colours.nodeAdd("\U00010000", "linear b", "𐀀");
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

    /// <summary>True on Windows, and so under Wine.</summary>
    public static bool OnWindows { get; } = RuntimeInformation.IsOSPlatform(OSPlatform.Windows);

    /// <summary>
    /// True under Wine, whose files live on a Linux file system: 255 bytes a name rather than
    /// the 255 UTF-16 units of Windows' own file systems.
    /// </summary>
    public static bool UnderWine { get; } =
        RuntimeInformation.IsOSPlatform(OSPlatform.Windows) && GetProcAddress(GetModuleHandleW("ntdll.dll"), "wine_get_version") != IntPtr.Zero;

    [DllImport("kernel32.dll", CharSet = CharSet.Unicode, ExactSpelling = true)]
    private static extern IntPtr GetModuleHandleW(string name);

    [DllImport("kernel32.dll", CharSet = CharSet.Ansi, ExactSpelling = true, BestFitMapping = false)]
    private static extern IntPtr GetProcAddress(IntPtr module, string name);

    internal static MemoryStream StreamOf(string text) => new(Encoding.UTF8.GetBytes(text));

    /// <summary>
    /// How many of <paramref name="dropped"/> objects a full collection may still leave: none on
    /// .NET; on Mono, whose collector scans stacks conservatively, so that a stale word in a dead
    /// frame keeps whatever object now stands at its address, a few (at most eight, and fewer
    /// than half). A leak keeps every object.
    /// </summary>
    internal static int KeptByAConservativeCollector(int dropped) =>
        Type.GetType("Mono.Runtime") is null ? 0 : Math.Min(8, (dropped - 1) / 2);

    /// <summary>
    /// The native library's count of live trees, free-standing items, readers and writers, once
    /// the records that no handle reaches any more have been finalized.
    /// </summary>
    internal static long RecordsLive()
    {
        // Collections until the count stops falling: a finalizer that frees a tree may leave
        // the last reference to another handle for the next collection, and Mono's
        // conservative collector can keep an object a stale word points at for one more.
        long live = NativeMethods.kal_records_live_count();
        for (int round = 0; round < 8; round++)
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            long now = NativeMethods.kal_records_live_count();
            if (round > 0 && now == live)
            {
                break;
            }
            live = now;
        }
        return live;
    }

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
