using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using System.Threading;
using System.Threading.Tasks;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// The load and save members of Node.
public partial class NodeTest
{
    private const string Document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition format=\"1\" id=\"r\" name=\"\" description=\"\">\n" +
        "  <node id=\"a\" name=\"A\" description=\"\"/>\n</definition>\n";

    [Fact]
    public void AwkwardTextsRoundTripThroughFileAndStream()
    {
        using Node tree = TestSupport.AwkwardTree();
        string path = TestSupport.ScratchPath("awkward-ü-🌿.xml");
        using var stream = new MemoryStream();
        Assert.True(tree.boWrite(path));
        Assert.True(tree.boWrite(stream));
        stream.Position = 0;
        using var fromFile = new Node();
        using var fromStream = new Node();
        Assert.True(fromFile.boRead(path));
        Assert.True(fromStream.boRead(stream));
        Assert.Equal(TreePicture.Of(tree), TreePicture.Of(fromFile));
        Assert.Equal(TreePicture.Of(tree), TreePicture.Of(fromStream));
        Assert.Equal(File.ReadAllBytes(path), stream.ToArray());
    }

    public static TheoryData<string, string> RefusedStreams => new()
    {
        { "Junk", Document + "junk" },
        { "SecondDocument", Document + Document },
        { "NotADocument", "<definition>" },
        { "Empty", "" },
    };

    // A stream is read to its end and judged like a file: nothing may follow the document.
    [Theory]
    [MemberData(nameof(RefusedStreams))]
    public void RefusedStreamOrFileLeavesTheNodeUnchanged(string name, string content)
    {
        using var root = new Node();
        root.nodeAdd("kept", "", "");
        string before = TreePicture.Of(root);
        string path = TestSupport.ScratchPath($"refused-{name}.xml");
        File.WriteAllText(path, content);
        Assert.False(root.boRead(path));
        Assert.False(root.boRead(TestSupport.StreamOf(content)));
        Assert.Equal(before, TreePicture.Of(root));
    }

    [Fact]
    public void InvalidUtf8FromADocumentIsAClearError()
    {
        using var root = new Node();
        Assert.True(root.boRead(TestSupport.StreamOf(
            "<definition id=\"r\"><node id=\"a\" name-base64=\"YWL/\"/></definition>")));
        Item item = root.nodeByIdGet("a")!.item();
        var e = Assert.Throws<ArgumentException>(() => item.Name);
        Assert.Contains("at index 2", e.Message);
    }

    [Fact]
    public void KeyThatIsNotUtf8FailsTheChildrenWithAClearError()
    {
        using var root = new Node();
        Assert.True(root.boRead(TestSupport.StreamOf(
            "<definition id=\"r\"><node id=\"a\"/><node id-base64=\"YWL/\"/></definition>")));
        var e = Assert.Throws<ArgumentException>(() => root.children());
        Assert.Contains("at index 2", e.Message);
    }

    [Fact]
    public void TransfersGoThroughOneArrayOf1024Bytes()
    {
        using Node tree = TestSupport.LargeTree();
        var output = new RecordingStream();
        Assert.True(tree.boWrite(output));
        byte[] saved = output.ToArray();
        Assert.True(saved.Length > 2048);
        Assert.All(output.Calls, c => Assert.Equal(("WriteAsync", 0, 1024), (c.Call, c.Offset, c.Array.Length)));
        Assert.Single(output.Calls.Select(c => c.Array).Distinct());
        Assert.Equal(Enumerable.Repeat(1024, saved.Length / 1024).Append(saved.Length % 1024),
            output.Calls.Select(c => c.Count));
        Assert.False(output.FlushCalled);
        Assert.False(output.Closed);

        var input = new RecordingStream(saved);
        using var loaded = new Node();
        Assert.True(loaded.boRead(input));
        Assert.All(input.Calls, c => Assert.Equal(("Read", 0, 1024, 1024), (c.Call, c.Offset, c.Count, c.Array.Length)));
        Assert.Single(input.Calls.Select(c => c.Array).Distinct());
        Assert.False(input.Closed);
        Assert.Equal(TreePicture.Of(tree), TreePicture.Of(loaded));
    }

    [Fact]
    public void StreamThatCannotBeReadIsNeverRead()
    {
        using var root = new Node();
        var stream = new RecordingStream(Encoding.UTF8.GetBytes(Document)) { Readable = false };
        Assert.False(root.boRead(stream));
        Assert.Empty(stream.Calls);
    }

    // The first full block is refused without a write; the writer's closing flush, which does
    // not ask, hands the 1023 bytes before it to the stream, whose own refusal reaches the caller.
    [Fact]
    public void StreamThatCannotBeWrittenTakesNoBlock()
    {
        using Node tree = TestSupport.LargeTree();
        var stream = new RecordingStream { Writable = false };
        Assert.Throws<NotSupportedException>(() => tree.boWrite(stream));
        Assert.Equal([("WriteAsync", 1023)], stream.Calls.Select(c => (c.Call, c.Count)));
    }

    [Theory]
    [InlineData("WriteAsync", 1)]
    [InlineData("WriteAsync", 3)]
    [InlineData("Read", 1)]
    [InlineData("Read", 2)]
    public void StreamExceptionReachesTheCallerUnchanged(string call, int failingCall)
    {
        using Node tree = TestSupport.LargeTree();
        var saved = new MemoryStream();
        tree.boWrite(saved);
        long before = TestSupport.RecordsLive();
        using var target = new Node();
        target.nodeAdd("kept", "", "");
        string targetBefore = TreePicture.Of(target);
        var failure = new IOException("disk on fire");
        var stream = call == "Read"
            ? new RecordingStream(saved.ToArray()) { FailingRead = failingCall, Failure = failure }
            : new RecordingStream { FailingWrite = failingCall, Failure = failure };

        IOException e = call == "Read"
            ? Assert.Throws<IOException>(() => target.boRead(stream))
            : Assert.Throws<IOException>(() => tree.boWrite(stream));
        Assert.Same(failure, e);
        Assert.Contains(nameof(RecordingStream), e.StackTrace);
        Assert.Equal(failingCall, stream.Calls.Count);
        Assert.Equal(targetBefore, TreePicture.Of(target));
        Assert.Equal(before + 1, TestSupport.RecordsLive());
        Assert.False(stream.Closed);
    }

    [Fact]
    public void ReadCountOutsideTheArrayIsRefused()
    {
        using var root = new Node();
        var e = Assert.Throws<InvalidOperationException>(() => root.boRead(new LyingStream()));
        Assert.Equal(
            "Stream.Read returned a count of 2048 when asked for 1024 bytes; a count from 0 to 1024 was expected.",
            e.Message);
        Assert.Empty(root.children());
    }

    private sealed class LyingStream : MemoryStream
    {
        public override int Read(byte[] buffer, int offset, int count) => 2048;
    }

    [Fact]
    public void NullStreamFailsOnItsFirstUse()
    {
        using var root = new Node();
        Assert.Throws<NullReferenceException>(() => root.boRead((Stream)null!));
        Assert.Throws<NullReferenceException>(() => root.boWrite((Stream)null!));
    }

    [Fact(SkipWhen = nameof(TestSupport.UnderWine), SkipType = typeof(TestSupport),
        Skip = "The save's temporary name beside 120 'ü' takes more than the 255 bytes a name holds on Wine's Linux file system.")]
    public void FileNameIsConvertedStrictly()
    {
        using var root = new Node();
        TestSupport.NullTextRefused(() => root.boRead((string)null!));
        TestSupport.NullTextRefused(() => root.boWrite((string)null!));
        Assert.Throws<ArgumentException>(() => root.boWrite(TestSupport.ScratchPath("bad-\uD800.xml")));
        Assert.False(root.boRead(""));
        Assert.False(root.boRead(TestSupport.ScratchPath("missing.xml")));
        string longName = TestSupport.ScratchPath(new string('ü', 120) + ".xml");
        Assert.True(root.boWrite(longName));
        Assert.True(File.Exists(longName));
    }

    [Fact]
    public void LoadAndSaveStartAtAnInnerNode()
    {
        using Node tree = TestSupport.AwkwardTree();
        var stream = new MemoryStream();
        Assert.True(tree.nodeByIdGet("colours")!.boWrite(stream));
        stream.Position = 0;
        using var root = new Node();
        Node inner = root.nodeAdd("inner", "", "");
        Assert.True(inner.boRead(stream));
        Assert.Equal("colours", inner.item().Id);
        Assert.Equal(6, inner.children().Count);
    }

    [Fact]
    public void DisposeDuringALoadWaitsForTheLoad()
    {
        long before = TestSupport.RecordsLive();
        var root = new Node();
        Node child = root.nodeAdd("child", "", "");
        var stream = new DisposingStream(Encoding.UTF8.GetBytes(Document), root);
        Assert.True(child.boRead(stream));
        // The tree and the load's reader, both held until the load has ended.
        Assert.Equal(before + 2, stream.RecordsLiveAfterDispose);
        Assert.Equal(before, TestSupport.RecordsLive());
        Assert.Throws<ObjectDisposedException>(() => child.children());
    }

    // Disposes the tree from inside the load's first Read, as another thread could.
    private sealed class DisposingStream(byte[] content, Node root) : MemoryStream(content)
    {
        internal long RecordsLiveAfterDispose { get; private set; } = -1;

        public override int Read(byte[] buffer, int offset, int count)
        {
            if (RecordsLiveAfterDispose < 0)
            {
                root.Dispose();
                RecordsLiveAfterDispose = TestSupport.RecordsLive();
            }
            return base.Read(buffer, offset, count);
        }
    }

    private static readonly string[] ReentrantChangeNames = ["Name", "Id", "nodeAdd", "nodeAdd(Item)", "boRead", "Add", "Remove", "MoveChild"];

    /// <summary>
    /// Changes a stream callback may try on the tree its load or save runs on, for every form
    /// that runs on a tree the caller holds (Load and LoadAsync make a tree no one else can reach
    /// until they return).
    /// </summary>
    public static TheoryData<string, string> ReentrantChanges()
    {
        var rows = new TheoryData<string, string>();
        foreach (string form in new[] { "boWrite", "boRead", "Save", "SaveAsync" })
        {
            foreach (string change in ReentrantChangeNames)
            {
                rows.Add(form, change);
            }
        }
        return rows;
    }

    private static void ReentrantChange(string change, Node root, Node child)
    {
        switch (change)
        {
            case "Name":
                child.item().Name = new string('M', 4096);
                break;
            case "Id":
                child.item().Id = "changed";
                break;
            case "nodeAdd":
                child.nodeAdd("added", "", "");
                break;
            case "nodeAdd(Item)":
                child.nodeAdd(child.item());
                break;
            case "boRead":
                root.boRead("/nonexistent/document.xml");
                break;
            case "Add":
                root.Add("added", child.item());
                break;
            case "Remove":
                root.Remove("watched");
                break;
            case "MoveChild":
                root.MoveChild("watched", root, "moved");
                break;
            default:
                throw new ArgumentOutOfRangeException(nameof(change), change, null);
        }
    }

    [Theory]
    [MemberData(nameof(ReentrantChanges))]
    public async Task ChangeFromAStreamCallbackIsRefusedAndTheTreeStaysWhole(string form, string change)
    {
        using Node root = TestSupport.LargeTree();
        Node child = root.nodeAdd("watched", new string('N', 10_000), "");
        string before = TreePicture.Of(root);
        using var document = new MemoryStream();
        root.Save(document);

        var stream = form == "boRead"
            ? new ReentrantStream(() => ReentrantChange(change, root, child), child, document.ToArray())
            : new ReentrantStream(() => ReentrantChange(change, root, child), child);
        switch (form)
        {
            case "boWrite":
                Assert.True(root.boWrite(stream));
                break;
            case "boRead":
                Assert.True(root.boRead(stream));
                break;
            case "Save":
                root.Save(stream);
                break;
            default:
                await root.SaveAsync(stream, TestContext.Current.CancellationToken);
                break;
        }

        Assert.NotEmpty(stream.Refusals);
        Assert.All(stream.Refusals, e => Assert.Contains("stream", e.Message, StringComparison.Ordinal));
        Assert.All(stream.NamesSeen, name => Assert.Equal(new string('N', 10_000), name));
        if (form != "boRead")
        {
            Assert.Equal(document.ToArray(), stream.ToArray());
        }
        Assert.Equal(before, TreePicture.Of(root));
        ReentrantChange(change, root, child);
    }

    // Tries the change in every Read and Write, keeping the refusal, and reads the child's name,
    // which a callback may always do.
    private sealed class ReentrantStream : MemoryStream
    {
        private readonly Action m_change;
        private readonly Node m_child;

        internal ReentrantStream(Action change, Node child)
        {
            m_change = change;
            m_child = child;
        }

        internal ReentrantStream(Action change, Node child, byte[] content)
            : base(content)
        {
            m_change = change;
            m_child = child;
        }

        internal List<InvalidOperationException> Refusals { get; } = [];
        internal List<string> NamesSeen { get; } = [];

        public override int Read(byte[] buffer, int offset, int count)
        {
            Try();
            return base.Read(buffer, offset, count);
        }

        public override void Write(byte[] buffer, int offset, int count)
        {
            Try();
            base.Write(buffer, offset, count);
        }

#if NET
        public override ValueTask WriteAsync(ReadOnlyMemory<byte> buffer, CancellationToken cancellationToken = default)
        {
            Try();
            return base.WriteAsync(buffer, cancellationToken);
        }
#endif

        private void Try()
        {
            Refusals.Add(Assert.Throws<InvalidOperationException>(m_change));
            NamesSeen.Add(m_child.item().Name);
        }
    }
}
