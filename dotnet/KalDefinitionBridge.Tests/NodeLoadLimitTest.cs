using System;
using System.IO;
using System.Text;
using System.Threading;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// DefinitionReadSettings: each limit at exactly the document's own figure loads it, one
// below refuses it with ReadStatus.InputLimit at the first byte past the limit, by every
// load form.
public class NodeLoadLimitTest
{
    // Four nodes, two levels below the root; the longest value is the name of "a", six
    // bytes once decoded ("é&bcd").
    private const string Document =
        "<?xml version=\"1.0\"?>\n" +
        "<definition id=\"r\">\n" +
        "  <node id=\"a\" name=\"é&amp;bcd\">\n" +
        "    <node id=\"a1\"/>\n" +
        "  </node>\n" +
        "  <node id=\"b\"/>\n" +
        "</definition>\n";

    private static readonly byte[] Bytes = Encoding.UTF8.GetBytes(Document);

    /// <summary>The limit, its value, and the byte offset of the refusal (-1: the document loads).</summary>
    public static TheoryData<string, long, long> Limits() => new()
    {
        { "MaxInputBytes", Bytes.Length, -1 },
        { "MaxInputBytes", Bytes.Length - 1, Bytes.Length - 1 },
        { "MaxTextBytes", 6, -1 },
        { "MaxTextBytes", 5, At("d\">") },
        { "MaxDepth", 2, -1 },
        { "MaxDepth", 1, At("<node id=\"a1\"") },
        { "MaxNodes", 4, -1 },
        { "MaxNodes", 3, At("<node id=\"b\"") },
    };

    private static long At(string marker) => Encoding.UTF8.GetByteCount(Document.Substring(0, Document.IndexOf(marker, StringComparison.Ordinal)));

    [Theory]
    [MemberData(nameof(Limits))]
    public void LoadsAtTheLimitAndRefusesPastIt(string limit, long value, long offset)
    {
        var settings = new DefinitionReadSettings();
        switch (limit)
        {
            case "MaxInputBytes":
                settings.MaxInputBytes = value;
                break;
            case "MaxTextBytes":
                settings.MaxTextBytes = value;
                break;
            case "MaxDepth":
                settings.MaxDepth = value;
                break;
            default:
                settings.MaxNodes = value;
                break;
        }
        string path = TestSupport.ScratchPath("limits.xml");
        File.WriteAllBytes(path, Bytes);
        Func<Node>[] forms =
        [
            () => Node.Load(Bytes, settings),
            () => Node.Load(new MemoryStream(Bytes), settings),
            () => Node.LoadAsync(new MemoryStream(Bytes), settings, CancellationToken.None).GetAwaiter().GetResult(),
            () => Node.Load(path, settings),
        ];
        long before = TestSupport.RecordsLive();
        foreach (Func<Node> load in forms)
        {
            if (offset < 0)
            {
                using Node loaded = load();
                Assert.Equal(4, 1 + loaded.children().Count + loaded.nodeByIdGet("a")!.children().Count);
                continue;
            }
            var e = Assert.Throws<DefinitionReadException>(() => load());
            Assert.Equal((ReadStatus.InputLimit, offset), (e.Status, e.Offset));
            Assert.Contains($"limit of {value}", e.Message, StringComparison.Ordinal);
            Assert.Equal(before, TestSupport.RecordsLive());
        }
    }

    [Fact]
    public void NoLimitIsTheDefaultAndNoneMayBeNegative()
    {
        var settings = new DefinitionReadSettings();
        Assert.Equal(((long?)null, (long?)null, (long?)null, (long?)null), (settings.MaxInputBytes, settings.MaxTextBytes, settings.MaxDepth, settings.MaxNodes));
        Assert.Throws<ArgumentOutOfRangeException>(() => settings.MaxNodes = -1);
        settings.MaxDepth = 0;
        Assert.Equal(ReadStatus.InputLimit, Assert.Throws<DefinitionReadException>(() => Node.Load(Bytes, settings)).Status);
        settings.MaxDepth = null;
        using Node loaded = Node.Load(Bytes, settings);
    }
}
