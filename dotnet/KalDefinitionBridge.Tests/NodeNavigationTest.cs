using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// The members in .NET style for daily work: the texts on the node, its parent, key and
// children, adding by key and removing a node itself, parsing a string, deep copies and deep
// comparisons.
public partial class NodeTest
{
    // Every way a handle is reached, on the node a11 of EditTree.
    public static TheoryData<string> Origins() => new(["nodeAdd", "children", "nodeByIdGet", "Descendants", "ChildNodes", "indexer"]);

    private static Node ReachedBy(string origin, Node root) => origin switch
    {
        "nodeAdd" => root.children()["a"].children()["a1"].nodeAdd("added", "", "").Parent!,
        "children" => root.children()["a"].children()["a1"],
        "nodeByIdGet" => root.nodeByIdGet("a1")!,
        "Descendants" => root.Descendants().Single(node => node.Id == "a1"),
        "ChildNodes" => root.ChildNodes().First().ChildNodes().First(),
        "indexer" => root["a"]["a1"],
        _ => throw new ArgumentOutOfRangeException(nameof(origin), origin, null),
    };

    [Theory]
    [MemberData(nameof(Origins))]
    public void EveryHandleKnowsItsParentKeyAndChildren(string origin)
    {
        using Node root = EditTree();
        Node a1 = ReachedBy(origin, root);
        Assert.Equal("a1", a1.Key);
        Assert.Equal(root.children()["a"], a1.Parent);
        Assert.Equal(root, a1.Parent!.Parent);
        Assert.Null(root.Parent);
        Assert.Null(root.Key);
        Assert.Equal(("a1", "A1", ""), (a1.Id, a1.Name, a1.Description));
        Assert.True(a1.TryGetChild("a11", out Node? a11));
        Assert.Equal(a1, a11.Parent);
        Assert.Equal(a11, a1["a11"]);
        Assert.Equal(a1.ChildCount, a1.ChildNodes().Count());
    }

    [Fact]
    public void ParentAndKeyFollowMovesRemovalsAndLoads()
    {
        using Node root = EditTree();
        Node a = root["a"];
        Node a11 = root.nodeByIdGet("a11")!;
        Assert.Equal("a1", a11.Parent!.Key);
        Node b = root["b"];
        a.MoveChild("a1", b, "moved");
        Assert.Equal(("moved", b), (a11.Parent!.Key, a11.Parent.Parent));
        b.MoveChild("moved", a11.Parent.Parent!, "renamed");
        Assert.Equal("renamed", a11.Parent!.Key);
        Node added = a11.Add("k", "id", "", "");
        Assert.Equal((a11, "k"), (added.Parent, added.Key));
        a11.Name = "texts change no parent";
        Assert.Equal(a11, added.Parent);
        Assert.True(root.Remove("a"));
        Assert.Equal(b, a11.Parent!.Parent);

        // A load merges nodes in: their parents are known as well.
        Assert.True(b.boRead(TestSupport.StreamOf("<definition><node id=\"renamed\"><node id=\"new\"/></node></definition>")));
        Node fresh = b["renamed"]["new"];
        Assert.Equal((b["renamed"], "new"), (fresh.Parent, fresh.Key));
        Assert.Equal(b, a11.Parent!.Parent);
    }

    [Fact]
    public void TextsOnTheNodeAreTheItemsTexts()
    {
        using Node root = EditTree();
        Node a = root["a"];
        a.Id = "α";
        a.Name = "Alpha 🌿";
        a.Description = "first";
        Item item = a.item();
        Assert.Equal(("α", "Alpha 🌿", "first"), (item.Id, item.Name, item.Description));
        item.Name = "through the item";
        Assert.Equal("through the item", a.Name);
        Assert.Equal("a", a.Key);  // the key stays what it was

        // Read from a walk's batch, and after a change made through another handle.
        Node walked = root.Descendants().First();
        Assert.Equal("through the item", walked.Name);
        item.Name = "changed";
        Assert.Equal("changed", walked.Name);

        Assert.Throws<ArgumentNullException>(() => a.Name = null!);
        Assert.Throws<ArgumentException>(() => a.Id = "\uD800");
        Assert.Equal("α", a.Id);
    }

    [Fact]
    public void ChildrenOneAtATimeInKeyOrder()
    {
        using Node root = TestSupport.AwkwardTree();
        Node colours = root["colours"];
        Assert.Equal(colours.children().Keys, colours.ChildNodes().Select(child => child.Key));
        Assert.Equal(colours.children().Values, colours.ChildNodes());
        Assert.Equal(6, colours.ChildCount);
        Assert.Equal(0, colours["green"]["mint"].ChildCount);
        Assert.False(colours.TryGetChild("Mint", out Node? none));
        Assert.Null(none);
        var missing = Assert.Throws<KeyNotFoundException>(() => colours["Mint"]);
        Assert.Contains("'Mint'", missing.Message, StringComparison.Ordinal);
        Assert.Equal("key", Assert.Throws<ArgumentNullException>(() => colours.TryGetChild(null!, out _)).ParamName);
        Assert.Throws<ArgumentException>(() => colours["\uDC00"]);

        // The children as they were when the enumeration began.
        IEnumerable<Node> children = colours.ChildNodes();
        using IEnumerator<Node> enumerator = children.GetEnumerator();
        Assert.True(enumerator.MoveNext());
        colours.nodeAdd("zz", "", "");
        Assert.Equal(5, Enumerable.Range(0, 8).Count(_ => enumerator.MoveNext()));
        Assert.Equal(7, children.Count());
    }

    [Fact]
    public void AddByKeyAndTexts()
    {
        using Node root = EditTree();
        long before = TestSupport.RecordsLive();
        Node child = root.Add("key", "id", "Name", "Description");
        Assert.Equal(before, TestSupport.RecordsLive());  // no item left behind
        Assert.Equal(("key", "id", "Name", "Description"), (child.Key, child.Id, child.Name, child.Description));
        string picture = TreePicture.Of(root);
        Assert.Throws<ArgumentException>(() => root.Add("key", "other", "", ""));
        Assert.Throws<ArgumentException>(() => root.Add("new", "\uD800", "", ""));
        foreach ((string parameter, Action add) in new (string, Action)[]
        {
            ("key", () => root.Add(null!, "", "", "")),
            ("id", () => root.Add("new", null!, "", "")),
            ("name", () => root.Add("new", "", null!, "")),
            ("description", () => root.Add("new", "", "", null!)),
        })
        {
            Assert.Equal(parameter, Assert.Throws<ArgumentNullException>(add).ParamName);
        }
        Assert.Equal(picture, TreePicture.Of(root));

        // A non-null item gives a non-null node, without a warning.
        using var item = new Item("by item", "", "");
        Node byItem = root.nodeAdd(item);
        Assert.Equal("by item", byItem.Key);
    }

    [Fact]
    public void RemoveTakesTheNodeItselfAndRefusesTheRoot()
    {
        using Node root = EditTree();
        Node a1 = root.nodeByIdGet("a1")!;
        Node a11 = a1["a11"];
        Node a2 = root.nodeByIdGet("a2")!;
        a1.Remove();
        Assert.Equal("0 []  |  | \n1 [a] a | A | \n2 [a2] a2 | A2 | \n1 [b] b | B | \n", TreePicture.Of(root));
        Assert.Throws<ObjectDisposedException>(() => a1.Key);
        Assert.Throws<ObjectDisposedException>(() => a11.Name);
        Assert.Throws<ObjectDisposedException>(() => a1.Remove());
        Assert.Equal("a", a2.Parent!.Key);

        string picture = TreePicture.Of(root);
        Assert.Throws<InvalidOperationException>(() => root.Remove());
        using Node copy = a2.Clone();
        Assert.Throws<InvalidOperationException>(() => copy.Remove());
        Assert.Equal(picture, TreePicture.Of(root));
    }

    [Fact]
    public void CloneIsADeepCopyOfItsOwn()
    {
        using Node root = TestSupport.AwkwardTree();
        Node colours = root["colours"];
        long before = TestSupport.RecordsLive();
        using (Node copy = colours.Clone())
        {
            Assert.Equal(before + 1, TestSupport.RecordsLive());
            Assert.Equal(TreePicture.Of(colours), TreePicture.Of(copy));
            Assert.Null(copy.Parent);
            Assert.Null(copy.Key);
            Assert.True(Node.DeepEquals(colours, copy));
            copy["green"]["mint"].Name = "changed";
            Assert.False(Node.DeepEquals(colours, copy));
            Assert.Equal("Minze 🌿", colours["green"]["mint"].Name);
            Assert.NotEqual(colours, copy);
        }
        Assert.Equal(before, TestSupport.RecordsLive());
    }

    public static TheoryData<string, Action<Node>, bool> Differences => new()
    {
        { "none", _ => { }, true },
        { "name", copy => copy["a"].Name = "other", false },
        { "description", copy => copy["a"]["a1"]["a11"].Description = "other", false },
        { "top id", copy => copy.Id = "other", false },
        { "key", copy => copy.MoveChild("b", copy, "c"), false },
        { "extra child", copy => copy["b"].Add("x", "", "", ""), false },
        { "child moved up", copy => copy["a"].MoveChild("a2", copy), false },
        { "text written again", copy => copy["a"].Name = "A", true },
    };

    [Theory]
    [MemberData(nameof(Differences))]
    public void DeepEqualsComparesShapeKeysAndTexts(string name, Action<Node> change, bool alike)
    {
        using Node root = EditTree();
        using Node copy = root.Clone();
        change(copy);
        Assert.Equal(alike, Node.DeepEquals(root, copy));
        Assert.Equal(alike, Node.DeepEquals(copy, root));
        Assert.False(string.IsNullOrEmpty(name));
    }

    [Fact]
    public void DeepEqualsOfNullsAndOfSubtreesUnderOtherKeys()
    {
        using Node root = EditTree();
        Assert.True(Node.DeepEquals(null, null));
        Assert.False(Node.DeepEquals(root, null));
        Assert.False(Node.DeepEquals(null, root));
        Assert.True(Node.DeepEquals(root, root));
        Node a2 = root.nodeByIdGet("a2")!;
        Node b = root["b"];
        b.Id = "a2";
        b.Name = "A2";
        Assert.True(Node.DeepEquals(a2, b));  // their own keys are not compared
    }

    public static TheoryData<string, string> ParsedTexts => new()
    {
        { "plain", "<definition><node id=\"a\" name=\"A\"/></definition>" },
        { "declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><definition><node id=\"a\" name=\"A\"/></definition>" },
        { "beyond the BMP", "<definition><node id=\"a\" name=\"Minze 🌿\"/></definition>" },
        { "with its own byte-order mark", "\uFEFF<definition><node id=\"a\" name=\"A\"/></definition>" },
    };

    [Theory]
    [MemberData(nameof(ParsedTexts))]
    public void ParseReadsADocumentFromAString(string name, string text)
    {
        using Node parsed = Node.Parse(text);
        Assert.Equal("a", parsed["a"].Id);
        Assert.Equal(text.Contains("Minze", StringComparison.Ordinal) ? "Minze 🌿" : "A", parsed["a"].Name);
        Assert.False(string.IsNullOrEmpty(name));
    }

    [Fact]
    public void ParseOfALongTextIsTheLoadOfItsBytes()
    {
        using Node tree = TestSupport.LargeTree();
        for (int i = 0; i < 3000; ++i)
        {
            tree.Add($"child {i}", $"id {i}", "Näme 🌿 " + new string('é', i % 50), "");
        }
        using var saved = new MemoryStream();
        tree.Save(saved);
        Assert.True(saved.Length > 4 * 65536);
        using Node parsed = Node.Parse(Encoding.UTF8.GetString(saved.ToArray()));
        Assert.True(Node.DeepEquals(tree, parsed));
    }

    [Fact]
    public void ParseRefusals()
    {
        long before = TestSupport.RecordsLive();
        Assert.Equal("text", Assert.Throws<ArgumentNullException>(() => Node.Parse(null!)).ParamName);
        var surrogate = Assert.Throws<ArgumentException>(() => Node.Parse("<definition><node id=\"\uD800\"/></definition>"));
        Assert.Equal(("text", true), (surrogate.ParamName, surrogate.Message.Contains("index 22", StringComparison.Ordinal)));
        var refused = Assert.Throws<DefinitionReadException>(() => Node.Parse("<definition><node id=\"a\"></definition>"));
        Assert.Equal(ReadStatus.NotWellFormed, refused.Status);
        var deep = Assert.Throws<DefinitionReadException>(
            () => Node.Parse("<definition><node id=\"a\"><node id=\"b\"/></node></definition>", new DefinitionReadSettings { MaxDepth = 0 }));
        Assert.Equal(ReadStatus.InputLimit, deep.Status);
        // A declared encoding other than UTF-8 is refused, not read into other characters.
        var latin = Assert.Throws<DefinitionReadException>(
            () => Node.Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><definition name=\"é\"/>"));
        Assert.Equal(ReadStatus.UnsupportedEncoding, latin.Status);
        Assert.Equal(before, TestSupport.RecordsLive());
    }
}
