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

// Node.Load and LoadAsync: a new tree, or an exception that says why not, by every form.
public class NodeLoadTest
{
    /// <summary>The forms of load, each over the same bytes.</summary>
    private static readonly string[] FormNames = ["bytes", "byte[]", "stream", "async", "path"];

    public static TheoryData<string> Forms() => new(FormNames);

    private static Node LoadBy(string form, byte[] document, DefinitionReadSettings? settings = null)
    {
        switch (form)
        {
            case "bytes":
                return Node.Load(new ReadOnlySpan<byte>(document), settings);
            case "byte[]":
                return Node.Load(document, settings);
            case "stream":
                return Node.Load(new MemoryStream(document), settings);
            case "async":
                return Node.LoadAsync(new MemoryStream(document), settings).GetAwaiter().GetResult();
            case "path":
                string path = TestSupport.ScratchPath("load-form.xml");
                File.WriteAllBytes(path, document);
                return Node.Load(path, settings);
            default:
                throw new ArgumentOutOfRangeException(nameof(form), form, null);
        }
    }

    [Theory]
    [MemberData(nameof(Forms))]
    public void EveryFormLoadsTheSavedTree(string form)
    {
        using Node tree = TestSupport.LargeTree();
        using var saved = new MemoryStream();
        tree.Save(saved);
        long before = TestSupport.RecordsLive();
        using (Node loaded = LoadBy(form, saved.ToArray()))
        {
            Assert.Equal(TreePicture.Of(tree), TreePicture.Of(loaded));
            Assert.Equal(before + 1, TestSupport.RecordsLive());
        }
        Assert.Equal(before, TestSupport.RecordsLive());
    }

    /// <summary>
    /// Refused documents with where the reader places the refusal: line, position (UTF-16 units)
    /// and offset (bytes) of the start of the offending piece, and a part of the message.
    /// </summary>
    public static TheoryData<string, byte[], ReadStatus, int, int, long, string> Refusals() => new()
    {
        { "DuplicateKeyOnThirdLine", Utf8("<definition>\n  <node id=\"a\"/>\n  <node id=\"a\"/>\n</definition>"), ReadStatus.DuplicateKey, 3, 3, 32, "duplicate key 'a'" },
        { "ColumnsCountCharacters", Utf8("<definition id=\"éé\u0001\"/>"), ReadStatus.NotWellFormed, 1, 19, 20, "control character" },
        { "ColumnsCountUtf16Units", Utf8("<definition id=\"\U0001F600\u0001\"/>"), ReadStatus.NotWellFormed, 1, 19, 20, "control character" },
        { "CrLfIsOneLineEnd", Utf8("<definition>\r\n\r\n<x/>"), ReadStatus.NotThisFormat, 3, 1, 16, "unknown element 'x'" },
        { "ByteOrderMarkIsNoColumn", [0xEF, 0xBB, 0xBF, .. Utf8("<definition x=\"\"/>")], ReadStatus.NotThisFormat, 1, 13, 15, "unknown attribute 'x'" },
        { "EndOfInput", Utf8("<definition id=\"abc"), ReadStatus.NotWellFormed, 1, 20, 19, "unexpected end of input" },
        { "CutInAnAttributeName", Utf8("<definition nam"), ReadStatus.NotWellFormed, 1, 16, 15, "unexpected end of input in a start tag" },
        { "Utf16OffsetsInInputBytes", [0xFF, 0xFE, .. Encoding.Unicode.GetBytes("<definition>\n<x/>")], ReadStatus.NotThisFormat, 2, 1, 28, "unknown element 'x'" },
        { "WrongDocumentElement", Utf8("\n  <root id=\"a\"/>"), ReadStatus.NotThisFormat, 2, 3, 3, "the document element must be 'definition'" },
        { "Utf16WithoutMark", [(byte)'<', 0, (byte)'d', 0], ReadStatus.UnsupportedEncoding, 1, 1, 0, "byte-order mark" },
        { "UnsupportedEncoding", Utf8("<?xml version=\"1.0\" encoding=\"windows-1252\"?><definition/>"), ReadStatus.UnsupportedEncoding, 1, 31, 30, "windows-1252" },
        { "Empty", [], ReadStatus.NotWellFormed, 1, 1, 0, "no document element" },
    };

    [Theory]
    [MemberData(nameof(Refusals))]
    public void RefusedDocumentSaysWhyAndWhereByEveryForm(
        string name, byte[] document, ReadStatus status, int line, int position, long offset, string message)
    {
        long before = TestSupport.RecordsLive();
        foreach (string form in FormNames)
        {
            var e = Assert.Throws<DefinitionReadException>(() => LoadBy(form, document));
            Assert.Equal((status, line, position, offset), (e.Status, e.LineNumber, e.LinePosition, e.Offset));
            Assert.Contains(message, e.Message, StringComparison.Ordinal);
            Assert.Contains($"line {line}, position {position}", e.Message, StringComparison.Ordinal);
            Assert.Equal(form == "path" ? TestSupport.ScratchPath("load-form.xml") : null, e.FileName);
            Assert.IsAssignableFrom<FormatException>(e);
            Assert.Equal(before, TestSupport.RecordsLive());
        }
        Assert.NotEmpty(name);
    }

    private static byte[] Utf8(string text) => Encoding.UTF8.GetBytes(text);

    /// <summary>Files that cannot be loaded, each as File.OpenRead meets it.</summary>
    public static TheoryData<string> UnopenableFiles() => new() { "missing", "missing-directory", "directory" };

    [Theory]
    [MemberData(nameof(UnopenableFiles))]
    public void FileThatCannotBeOpenedFailsAsFileOpenReadDoes(string kind)
    {
        string directory = TestSupport.ScratchPath("unopenable");
        Directory.CreateDirectory(directory);
        string path = kind switch
        {
            "missing" => Path.Combine(directory, "missing.xml"),
            "missing-directory" => Path.Combine(directory, "missing", "file.xml"),
            _ => directory,
        };
        Exception? expected = Record.Exception(() => File.OpenRead(path).Dispose());
        Assert.NotNull(expected);
        Exception? e = Record.Exception(() => Node.Load(path));
        Assert.NotNull(e);
        Assert.Equal(expected.GetType(), e.GetType());
        Assert.Equal(expected.Message, e.Message);
        Assert.Contains(path, e.Message, StringComparison.Ordinal);
    }

    [Fact]
    public void NullArgumentsAreRefusedByName()
    {
        Assert.Equal("path", Assert.Throws<ArgumentNullException>(() => Node.Load((string)null!)).ParamName);
        Assert.Equal("stream", Assert.Throws<ArgumentNullException>(() => Node.Load((Stream)null!)).ParamName);
        Assert.Equal("document", Assert.Throws<ArgumentNullException>(() => Node.Load((byte[])null!)).ParamName);
        Assert.Equal("stream", Assert.Throws<ArgumentNullException>(() => { _ = Node.LoadAsync(null!, TestContext.Current.CancellationToken); }).ParamName);
        using var root = new Node();
        Assert.Equal("path", Assert.Throws<ArgumentNullException>(() => root.Save((string)null!)).ParamName);
        Assert.Equal("stream", Assert.Throws<ArgumentNullException>(() => root.Save((Stream)null!)).ParamName);
        Assert.Equal("stream", Assert.Throws<ArgumentNullException>(() => { _ = root.SaveAsync(null!, TestContext.Current.CancellationToken); }).ParamName);
    }

    // A refused stream is read no further than the block that shows it.
    [Fact]
    public void RefusedStreamIsNotReadToItsEnd()
    {
        var stream = new RecordingStream([.. Utf8("<root/>"), .. new byte[1 << 20]]);
        Assert.Throws<DefinitionReadException>(() => Node.Load(stream));
        Assert.Single(stream.Calls);
    }

    [Fact]
    public void StreamExceptionReachesTheCallerUnchangedAndLeavesNoTree()
    {
        long before = TestSupport.RecordsLive();
        var failure = new IOException("disk on fire");
        var stream = new RecordingStream(LongDocument()) { FailingRead = 2, Failure = failure };
        Assert.Same(failure, Assert.Throws<IOException>(() => Node.Load(stream)));
        Assert.Equal(before, TestSupport.RecordsLive());
    }

    /// <summary>After how many reads a long load is cancelled.</summary>
    public static TheoryData<int> CancelPoints() => new() { 1, 2, 5 };

    [Theory]
    [MemberData(nameof(CancelPoints))]
    public async Task CancelledLoadThrowsAndLeavesNothingBehind(int readsBeforeCancel)
    {
        long before = TestSupport.RecordsLive();
        using var cancellation = new CancellationTokenSource();
        var stream = new CancellingStream(LongDocument(), readsBeforeCancel, cancellation);
        await Assert.ThrowsAnyAsync<OperationCanceledException>(() => Node.LoadAsync(stream, cancellation.Token));
        Assert.Equal(readsBeforeCancel, stream.Transfers);
        Assert.Equal(before, TestSupport.RecordsLive());
    }

    [Fact]
    public async Task LoadAsyncAwaitsTheStreamInBlocks()
    {
        byte[] document = LongDocument();
        var stream = new CancellingStream(document, int.MaxValue, null);
        using Node loaded = await Node.LoadAsync(stream, TestContext.Current.CancellationToken);
        Assert.Equal(document.Length / (64 * 1024) + 2, stream.Transfers);
        Assert.True(stream.Yielded);
        Assert.Equal(101, loaded.children().Count);
    }

    /// <summary>A document of about 1.3 MiB: many blocks.</summary>
    internal static byte[] LongDocument()
    {
        using var root = new Node();
        for (int i = 0; i < 100; i++)
        {
            root.nodeAdd($"child-{i:D3}", new string('n', 13_000), "");
        }
        root.nodeAdd("last", "", "");
        using var stream = new MemoryStream();
        root.Save(stream);
        return stream.ToArray();
    }
}

/// <summary>
/// A memory stream whose asynchronous reads and writes yield before they transfer, and which
/// cancels a token in its N-th transfer.
/// </summary>
internal sealed class CancellingStream : MemoryStream
{
    private readonly int m_cancelAt;
    private readonly CancellationTokenSource? m_cancellation;

    internal CancellingStream(byte[] content, int cancelAt, CancellationTokenSource? cancellation)
        : base(content)
    {
        m_cancelAt = cancelAt;
        m_cancellation = cancellation;
    }

    internal CancellingStream(int cancelAt, CancellationTokenSource? cancellation)
    {
        m_cancelAt = cancelAt;
        m_cancellation = cancellation;
    }

    internal int Transfers { get; private set; }

    internal bool Yielded { get; private set; }

    public override async Task<int> ReadAsync(byte[] buffer, int offset, int count, CancellationToken cancellationToken)
    {
        await Transfer().ConfigureAwait(false);
        return Read(buffer, offset, count);
    }

    public override async Task WriteAsync(byte[] buffer, int offset, int count, CancellationToken cancellationToken)
    {
        await Transfer().ConfigureAwait(false);
        Write(buffer, offset, count);
    }

#if NET
    public override async ValueTask<int> ReadAsync(Memory<byte> buffer, CancellationToken cancellationToken = default)
    {
        await Transfer().ConfigureAwait(false);
        return Read(buffer.Span);
    }

    public override async ValueTask WriteAsync(ReadOnlyMemory<byte> buffer, CancellationToken cancellationToken = default)
    {
        await Transfer().ConfigureAwait(false);
        Write(buffer.Span);
    }
#endif

    private async Task Transfer()
    {
        await Task.Yield();
        Yielded = true;
        if (++Transfers == m_cancelAt)
        {
            m_cancellation?.Cancel();
        }
    }
}
