using System;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Threading;
using System.Threading.Tasks;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// Node.Save and SaveAsync: the document boWrite writes, or the IOException family with the
// file's name and the system's text.
public class NodeSaveTest
{
    [Fact]
    public void EmptyPathIsRefusedAsLoadRefusesIt()
    {
        using var tree = new Node();
        Assert.Equal("path", Assert.Throws<ArgumentException>(() => tree.Save("")).ParamName);
        Assert.Throws<ArgumentException>(() => Node.Load(""));
    }

    [Fact]
    public async Task EveryFormWritesWhatBoWriteWrites()
    {
        using Node tree = TestSupport.LargeTree();
        using var expected = new MemoryStream();
        Assert.True(tree.boWrite(expected));
        string path = TestSupport.ScratchPath("save-forms.xml");
        tree.Save(path);
        using var stream = new MemoryStream();
        tree.Save(stream);
        using var asynchronous = new MemoryStream();
        await tree.SaveAsync(asynchronous, TestContext.Current.CancellationToken);
        Assert.Equal(expected.ToArray(), File.ReadAllBytes(path));
        Assert.Equal(expected.ToArray(), stream.ToArray());
        Assert.Equal(expected.ToArray(), asynchronous.ToArray());
    }

    /// <summary>Targets a save must refuse, with the exception a .NET caller expects and a part of the system's text.</summary>
    public static TheoryData<string, Type, string> RefusedTargets() => new()
    {
        { "missing-directory", typeof(DirectoryNotFoundException), "No such file or directory" },
        { "file-as-directory", typeof(DirectoryNotFoundException), "Not a directory" },
        { "directory", typeof(UnauthorizedAccessException), "Is a directory" },
        { "read-only-file", typeof(UnauthorizedAccessException), "" },
        { "long-name", typeof(PathTooLongException), "File name too long" },
    };

    [Theory]
    [MemberData(nameof(RefusedTargets))]
    public void RefusedTargetThrowsWithTheNameAndTheSystemsTextAndKeepsTheOldFile(string kind, Type type, string text)
    {
        string directory = TestSupport.ScratchPath("refused-" + kind);
        Directory.CreateDirectory(directory);
        string existing = Path.Combine(directory, "existing.xml");
        File.WriteAllText(existing, "old");
        string path = kind switch
        {
            "missing-directory" => Path.Combine(directory, "missing", "x.xml"),
            "file-as-directory" => Path.Combine(existing, "x.xml"),
            "directory" => directory,
            "read-only-file" => ReadOnly(existing),
            _ => Path.Combine(directory, new string('n', 300)),
        };
        using Node tree = TestSupport.AwkwardTree();
        try
        {
            Exception? e = Record.Exception(() => tree.Save(path));
            Assert.NotNull(e);
            // Wine answers a name its Linux file system cannot hold with "path not found".
            Assert.IsType(kind == "long-name" && TestSupport.UnderWine ? typeof(DirectoryNotFoundException) : type, e);
            Assert.Contains(path, e.Message, StringComparison.Ordinal);
            if (!TestSupport.OnWindows)  // the texts are the C library's; Windows words its own
            {
                Assert.Contains(text, e.Message, StringComparison.Ordinal);
            }
        }
        finally
        {
            Writable(existing);
        }
        Assert.Equal("old", File.ReadAllText(existing));
        Assert.Equal(["existing.xml"], Directory.GetFiles(directory).Select(Path.GetFileName));
    }

    // Read-only by its mode, and for root on Linux, who may write any mode, immutable as well.
    private static bool RootOnLinux => !TestSupport.OnWindows && Environment.UserName == "root";

    private static string ReadOnly(string path)
    {
        File.SetAttributes(path, FileAttributes.ReadOnly);
        if (RootOnLinux)
        {
            Run("chattr", $"+i \"{path}\"");
        }
        return path;
    }

    private static void Writable(string path)
    {
        if (RootOnLinux)
        {
            Run("chattr", $"-i \"{path}\"");
        }
        File.SetAttributes(path, FileAttributes.Normal);
    }

    /// <summary>Whether a small tmpfs can be mounted here (root and mount, on Linux).</summary>
    public static bool TmpfsMountable => SmallTmpfs.CanMount;

    // Skipped by the attribute, not from inside the test: under Wine a skip thrown by a test
    // ends the whole run.
    [Fact(SkipUnless = nameof(TmpfsMountable), Skip = "a tmpfs cannot be mounted here (it needs root and mount)")]
    public void FullDiskThrowsIOExceptionAndKeepsTheOldFile()
    {
        using var disk = new SmallTmpfs();
        string path = Path.Combine(disk.Directory, "full.xml");
        File.WriteAllText(path, "old");
        using var root = new Node();
        root.nodeAdd("big", new string('b', 256 * 1024), "");
        var e = Assert.Throws<IOException>(() => root.Save(path));
        Assert.Equal(typeof(IOException), e.GetType());
        Assert.Contains(path, e.Message, StringComparison.Ordinal);
        Assert.Contains("No space left on device", e.Message, StringComparison.Ordinal);
        Assert.Equal("old", File.ReadAllText(path));
        Assert.Equal(["full.xml"], Directory.GetFiles(disk.Directory).Select(Path.GetFileName));
    }

    [Fact(SkipWhen = nameof(TestSupport.OnWindows), SkipType = typeof(TestSupport), Skip = "/dev/full is a Linux device.")]
    public async Task FullDeviceStreamThrowsItsOwnIOException()
    {
        using Node tree = TestSupport.LargeTree();
        using (var full = new FileStream("/dev/full", FileMode.Open, FileAccess.Write, FileShare.ReadWrite, 1))
        {
            Assert.Throws<IOException>(() => tree.Save(full));
        }
        using (var full = new FileStream("/dev/full", FileMode.Open, FileAccess.Write, FileShare.ReadWrite, 1, useAsync: true))
        {
            await Assert.ThrowsAsync<IOException>(() => tree.SaveAsync(full, TestContext.Current.CancellationToken));
        }
        tree.item().Name = "changed";  // the save ended its hold on the tree
    }

    /// <summary>After how many writes a long save is cancelled.</summary>
    public static TheoryData<int> CancelPoints() => new() { 1, 2, 5 };

    [Theory]
    [MemberData(nameof(CancelPoints))]
    public async Task CancelledSaveThrowsLeavesTheWrittenBlocksAndReleasesTheTree(int writesBeforeCancel)
    {
        using Node tree = Node.Load(NodeLoadTest.LongDocument());
        long before = TestSupport.RecordsLive();
        using var cancellation = new CancellationTokenSource();
        using var stream = new CancellingStream(writesBeforeCancel, cancellation);
        await Assert.ThrowsAnyAsync<OperationCanceledException>(() => tree.SaveAsync(stream, cancellation.Token));
        Assert.Equal(writesBeforeCancel, stream.Transfers);
        byte[] document = NodeLoadTest.LongDocument();
        Assert.Equal(document.Take((int)stream.Length), stream.ToArray());
        Assert.True(stream.Length < document.Length);
        Assert.Equal(before, TestSupport.RecordsLive());
        tree.item().Name = "changed";
    }

    [Fact]
    public async Task TreeRefusesChangesUntilTheAsynchronousSaveHasEnded()
    {
        using Node tree = Node.Load(NodeLoadTest.LongDocument());
        using var stream = new GatedStream();
        Task save = tree.SaveAsync(stream, TestContext.Current.CancellationToken);
        var e = Assert.Throws<InvalidOperationException>(() => tree.item().Name = "changed");
        Assert.Contains("stream", e.Message, StringComparison.Ordinal);
        Assert.Equal(tree.item().Name, tree.item().Name);  // reading is allowed
        stream.Gate.SetResult(true);
        await save;
        Assert.Equal(NodeLoadTest.LongDocument(), stream.ToArray());
        tree.item().Name = "changed";
    }

    [Fact]
    public async Task DisposeDuringAnAsynchronousSaveFreesTheTreeWhenTheSaveEnds()
    {
        long before = TestSupport.RecordsLive();
        var tree = Node.Load(NodeLoadTest.LongDocument());
        using var stream = new CancellingStream(int.MaxValue, null);
        Task save = tree.SaveAsync(stream, TestContext.Current.CancellationToken);
        tree.Dispose();
        await save;
        Assert.Equal(NodeLoadTest.LongDocument(), stream.ToArray());
        Assert.Equal(before, TestSupport.RecordsLive());
        Assert.Throws<ObjectDisposedException>(() => tree.item());
    }

    // A stream whose writes wait until the test opens its gate, so that a save is still running
    // for as long as the test needs, however the threads are scheduled.
    private sealed class GatedStream : MemoryStream
    {
        internal TaskCompletionSource<bool> Gate { get; } = new(TaskCreationOptions.RunContinuationsAsynchronously);

        public override async Task WriteAsync(byte[] buffer, int offset, int count, CancellationToken cancellationToken)
        {
            await Gate.Task.ConfigureAwait(false);
            Write(buffer, offset, count);
        }

#if NET
        public override async ValueTask WriteAsync(ReadOnlyMemory<byte> buffer, CancellationToken cancellationToken = default)
        {
            await Gate.Task.ConfigureAwait(false);
            Write(buffer.Span);
        }
#endif
    }

    internal static void Run(string command, string arguments)
    {
        using Process process = Process.Start(new ProcessStartInfo(command, arguments) { UseShellExecute = false })!;
        process.WaitForExit();
        if (process.ExitCode != 0)
        {
            throw new InvalidOperationException($"{command} {arguments} failed with {process.ExitCode}");
        }
    }
}

/// <summary>A tmpfs of 64 KiB, mounted for a test and unmounted after it.</summary>
internal sealed class SmallTmpfs : IDisposable
{
    private static readonly Lazy<bool> Mountable = new(() =>
    {
        try
        {
            new SmallTmpfs().Dispose();
            return true;
        }
        catch (Exception e) when (e is InvalidOperationException or System.ComponentModel.Win32Exception)
        {
            return false;
        }
    });

    internal SmallTmpfs()
    {
        Directory = TestSupport.ScratchPath("tmpfs-" + Guid.NewGuid().ToString("N"));
        System.IO.Directory.CreateDirectory(Directory);
        try
        {
            NodeSaveTest.Run("mount", $"-t tmpfs -o size=64k tmpfs \"{Directory}\"");
        }
        catch
        {
            System.IO.Directory.Delete(Directory);
            throw;
        }
    }

    internal static bool CanMount => !TestSupport.OnWindows && Mountable.Value;

    internal string Directory { get; }

    public void Dispose()
    {
        NodeSaveTest.Run("umount", $"\"{Directory}\"");
        System.IO.Directory.Delete(Directory);
    }
}
