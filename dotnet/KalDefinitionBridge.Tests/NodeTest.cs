using System;
using System.Collections.Generic;
using System.Linq;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// The tree members here; the load and save members in NodeDocumentTest.cs.
public partial class NodeTest
{
    [Fact]
    public void NewRootHasNoChildrenAndEmptyTexts()
    {
        using var root = new Node();
        Assert.Empty(root.children());
        Item item = root.item();
        Assert.Equal(("", "", ""), (item.Id, item.Name, item.Description));
    }

    [Fact]
    public void NullItemAddsNothing()
    {
        using var root = new Node();
        Assert.Null(root.nodeAdd((Item?)null));
        Assert.Empty(root.children());
    }

    [Theory]
    [InlineData(null, "n", "d")]
    [InlineData("i", null, "d")]
    [InlineData("i", "n", null)]
    public void NullTextAddsNothing(string? id, string? name, string? description)
    {
        using var root = new Node();
        long before = TestSupport.RecordsLive();
        TestSupport.NullTextRefused(() => root.nodeAdd(id!, name!, description!));
        Assert.Empty(root.children());
        Assert.Equal(before, TestSupport.RecordsLive());
    }

    [Fact]
    public void DuplicateKeyIsRefusedByNameAndLeavesTheTree()
    {
        using var root = new Node();
        root.nodeAdd("red", "Rot", "#f00");
        using var item = new Item("red", "again", "");
        string before = TreePicture.Of(root);
        var fromTexts = Assert.Throws<ArgumentException>(() => root.nodeAdd("red", "x", "y"));
        var fromItem = Assert.Throws<ArgumentException>(() => root.nodeAdd(item));
        Assert.Equal("duplicate key 'red'", fromTexts.Message);
        Assert.Equal("duplicate key 'red'", fromItem.Message);
        Assert.Equal(before, TreePicture.Of(root));
    }

    [Fact]
    public void ChildKeepsItsCopyAfterTheItemIsDisposed()
    {
        using var root = new Node();
        var item = new Item("square", "Quadrat", "□");
        Node child = root.nodeAdd(item)!;
        item.Dispose();
        Assert.Equal("Quadrat", child.item().Name);
    }

    [Fact]
    public void ItemOfTheSameTreeIsCopied()
    {
        using var root = new Node();
        Node colours = root.nodeAdd("colours", "Farben", "");
        Node copy = colours.nodeAdd(colours.item())!;
        copy.item().Name = "copy";
        Assert.Equal("Farben", colours.item().Name);
        Assert.Equal("copy", colours.children()["colours"].item().Name);
    }

    [Fact]
    public void ChildrenAreInUtf8KeyOrderNotUtf16Order()
    {
        using var root = new Node();
        foreach (string key in new[] { "\U00010000", "\uE000", "b", "a\0z", "B", "" })
        {
            root.nodeAdd(key, "", "");
        }
        Assert.Equal(["", "B", "a\0z", "b", "\uE000", "\U00010000"], root.children().Keys.ToArray());
        Assert.NotEqual(root.children().Keys.ToArray(), root.children().Keys.OrderBy(key => key, StringComparer.Ordinal).ToArray());
    }

    // Keys of one to four bytes a code point, long keys and many children: each under its key,
    // in UTF-8 order, with its own record.
    public static TheoryData<string, int, string> ChildShapes => new()
    {
        { "One", 1, "a" },
        { "Thousand", 1000, "kind " },
        { "MixedScripts", 40, "é青🌿 " },
        { "KeysPastAnyStackBuffer", 3, new string('青', 5000) },
    };

    [Theory]
    [MemberData(nameof(ChildShapes))]
    public void ChildrenComeUnderTheirKeysWithTheirRecords(string shape, int count, string prefix)
    {
        using var root = new Node();
        var keys = Enumerable.Range(0, count).Select(i => prefix + i.ToString(System.Globalization.CultureInfo.InvariantCulture)).ToArray();
        foreach (string key in keys)
        {
            root.nodeAdd(key, key + " name", "");
        }
        Dictionary<string, Node> children = root.children();
        Assert.Equal(keys.OrderBy(key => key, StringComparer.Ordinal).ToArray(), children.Keys.ToArray());
        Assert.All(children, child => Assert.Equal(child.Key + " name", child.Value.item().Name));
        Assert.False(string.IsNullOrEmpty(shape));
    }

    [Fact]
    public void ChildrenAreDirectOnlyAndNewOnEachCall()
    {
        using var root = new Node();
        Node green = root.nodeAdd("green", "Grün", "");
        green.nodeAdd("mint", "Minze", "");
        Dictionary<string, Node> first = root.children();
        Dictionary<string, Node> second = root.children();
        Assert.NotSame(first, second);
        Assert.Equal(["green"], first.Keys);
        Assert.NotSame(first["green"], second["green"]);
        first["green"].item().Name = "changed";
        Assert.Equal("changed", second["green"].item().Name);
        Assert.Equal(["mint"], first["green"].children().Keys);
    }

    [Fact]
    public void ChildKeepsItsKeyWhenItsIdChanges()
    {
        using var root = new Node();
        root.nodeAdd("old", "", "").item().Id = "new";
        KeyValuePair<string, Node> entry = Assert.Single(root.children());
        Assert.Equal("old", entry.Key);
        Assert.Equal("new", entry.Value.item().Id);
    }

    [Fact]
    public void NodeByIdGetSearchesBreadthFirst()
    {
        using var root = new Node();
        Node a = root.nodeAdd("a", "", "");
        a.nodeAdd("target", "deep", "");
        root.nodeAdd("b", "shallow", "").item().Id = "target";
        Assert.Equal("shallow", root.nodeByIdGet("target")!.item().Name);
        Assert.Equal("deep", a.nodeByIdGet("target")!.item().Name);
        Assert.Null(root.nodeByIdGet("none"));
        Assert.Null(root.nodeByIdGet(null));
        Assert.Throws<ArgumentException>(() => root.nodeByIdGet("\uD800"));
    }

    [Fact]
    public void BorrowingHandleDisposalLeavesTheChild()
    {
        using var root = new Node();
        Node child = root.nodeAdd("child", "Kind", "");
        child.Dispose();
        Assert.Equal("Kind", child.item().Name);
        Assert.Single(root.children());
    }

    public static TheoryData<string, Action<Node, Node, Item>> MembersAfterDisposal => new()
    {
        { "RootItem", (root, child, item) => root.item() },
        { "RootChildren", (root, child, item) => root.children() },
        { "ChildNodeAdd", (root, child, item) => child.nodeAdd("x", "", "") },
        { "ChildNodeAddNullItem", (root, child, item) => child.nodeAdd((Item?)null) },
        { "ChildNodeByIdGet", (root, child, item) => child.nodeByIdGet(null) },
        { "ChildRead", (root, child, item) => child.boRead(TestSupport.StreamOf("<definition/>")) },
        { "ChildWrite", (root, child, item) => child.boWrite(new System.IO.MemoryStream()) },
        { "ChildWriteFile", (root, child, item) => child.boWrite(TestSupport.ScratchPath("disposed.xml")) },
        { "ChildId", (root, child, item) => _ = child.Id },
        { "ChildDescriptionWrite", (root, child, item) => child.Description = "x" },
        { "ChildParent", (root, child, item) => _ = child.Parent },
        { "ChildKey", (root, child, item) => _ = child.Key },
        { "RootChildCount", (root, child, item) => _ = root.ChildCount },
        { "RootTryGetChild", (root, child, item) => root.TryGetChild("child", out _) },
        { "RootIndexer", (root, child, item) => _ = root["child"] },
        { "RootChildNodes", (root, child, item) => root.ChildNodes() },
        { "ChildAddTexts", (root, child, item) => child.Add("x", "", "", "") },
        { "ChildRemoveItself", (root, child, item) => child.Remove() },
        { "RootClone", (root, child, item) => root.Clone() },
        { "DeepEqualsOfTwo", (root, child, item) => Node.DeepEquals(root, child) },
        { "ItemOfChildRead", (root, child, item) => _ = item.Name },
        { "ItemOfChildWrite", (root, child, item) => item.Name = "x" },
        { "ItemOfChildCopy", (root, child, item) => new Item(item) },
        {
            "AddingTheItemElsewhere", (root, child, item) =>
            {
                using var other = new Node();
                other.nodeAdd(item);
            }
        },
    };

    [Theory]
    [MemberData(nameof(MembersAfterDisposal))]
    public void EveryHandleOfADisposedTreeIsRefused(string member, Action<Node, Node, Item> use)
    {
        long before = TestSupport.RecordsLive();
        var root = new Node();
        Node child = root.nodeAdd("child", "", "");
        Item item = child.item();
        root.Dispose();
        root.Dispose();
        Assert.Equal(before, TestSupport.RecordsLive());
        Assert.Throws<ObjectDisposedException>(() => use(root, child, item));
        Assert.False(string.IsNullOrEmpty(member));
    }

    [Fact]
    public void HandlesShowTheIdentifierAndChildrenAndAreEqualOnOneRecord()
    {
        using var root = new Node();
        Node colours = root.nodeAdd("colours", "Farben", "");
        colours.nodeAdd("red", "", "");
        Node green = colours.nodeAdd("green", "", "");
        green.nodeAdd("mint", "", "");
        Assert.Equal("(1 child)", root.ToString());
        Assert.Equal("colours (2 children)", colours.ToString());
        Assert.Equal("green (1 child)", green.ToString());
        Assert.Equal("red (0 children)", colours.children()["red"].ToString());

        Node[] ways = [colours, root.children()["colours"], root.nodeByIdGet("colours")!, root.Descendants().First()];
        Assert.All(ways, way => Assert.Equal(colours, way));
        Assert.All(ways, way => Assert.Equal(colours.GetHashCode(), way.GetHashCode()));
        Assert.Single(new HashSet<Node>(ways));
        Assert.NotEqual(colours, green);
        Assert.Equal(root, root.DescendantsAndSelf().First());
        using var other = new Node();
        Assert.NotEqual(root, other);
        Assert.False(colours.Equals((object)colours.item()));

        root.Dispose();
        Assert.Equal("(removed or disposed)", colours.ToString());
        Assert.True(colours.Equals(colours));
    }
}
