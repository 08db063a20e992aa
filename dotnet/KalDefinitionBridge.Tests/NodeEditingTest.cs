using System;
using System.Collections.Generic;
using System.Linq;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// The members that edit a tree beyond adding by identifier: Add under a key of the caller's,
// Remove with the handles on removed records refused, MoveChild keeping every handle valid.
public partial class NodeTest
{
    // root ── a ── a1 ── a11
    //      │    └─ a2
    //      └─ b
    private static Node EditTree()
    {
        var root = new Node();
        Node a = root.nodeAdd("a", "A", "");
        a.nodeAdd("a1", "A1", "").nodeAdd("a11", "A11", "");
        a.nodeAdd("a2", "A2", "");
        root.nodeAdd("b", "B", "");
        return root;
    }

    [Fact]
    public void AddPutsACopyUnderTheKeyGiven()
    {
        using Node root = EditTree();
        using var item = new Item("id", "Name", "Description");
        Node child = root.Add("key", item);
        Assert.Equal(("id", "Name"), (child.item().Id, child.item().Name));
        Assert.Equal(child, root.children()["key"]);
        item.Name = "changed";
        Assert.Equal("Name", child.item().Name);

        // An item of the tree itself; a taken key; nulls.
        Node copy = root.Add("copy of a", root.nodeByIdGet("a")!.item());
        Assert.Equal("A", copy.item().Name);
        string before = TreePicture.Of(root);
        var taken = Assert.Throws<ArgumentException>(() => root.Add("a", item));
        Assert.Equal("duplicate key 'a'", taken.Message);
        Assert.Equal("key", Assert.Throws<ArgumentNullException>(() => root.Add(null!, item)).ParamName);
        Assert.Equal("item", Assert.Throws<ArgumentNullException>(() => root.Add("k", null!)).ParamName);
        Assert.Throws<ArgumentException>(() => root.Add("\uD800", item));
        Assert.Equal(before, TreePicture.Of(root));
    }

    [Fact]
    public void RemoveTakesTheWholeSubtreeAndOnlyAChild()
    {
        using Node root = EditTree();
        Assert.False(root.Remove("a1"));  // a grandchild's key
        Assert.False(root.Remove("c"));
        Assert.True(root.Remove("a"));
        Assert.False(root.Remove("a"));
        Assert.Equal("0 []  |  | \n1 [b] b | B | \n", TreePicture.Of(root));
        Assert.Null(root.nodeByIdGet("a11"));
        Assert.Equal("key", Assert.Throws<ArgumentNullException>(() => root.Remove(null!)).ParamName);
    }

    // Every member of a handle whose record is gone, node and item alike.
    public static TheoryData<string, Action<Node, Item>> MembersOfRemovedRecords => new()
    {
        { "item", (node, item) => node.item() },
        { "children", (node, item) => node.children() },
        { "nodeAdd", (node, item) => node.nodeAdd("x", "", "") },
        { "nodeByIdGet", (node, item) => node.nodeByIdGet("a11") },
        { "Add", (node, item) => node.Add("x", item) },
        { "Remove", (node, item) => node.Remove("a11") },
        { "MoveChild", (node, item) => node.MoveChild("a11", node) },
        { "Descendants", (node, item) => node.Descendants() },
        { "boWrite", (node, item) => node.boWrite(new System.IO.MemoryStream()) },
        { "boRead", (node, item) => node.boRead(TestSupport.StreamOf("<definition/>")) },
        { "Id", (node, item) => _ = node.Id },
        { "NameWrite", (node, item) => node.Name = "x" },
        { "Description", (node, item) => _ = node.Description },
        { "Parent", (node, item) => _ = node.Parent },
        { "Key", (node, item) => _ = node.Key },
        { "ChildCount", (node, item) => _ = node.ChildCount },
        { "TryGetChild", (node, item) => node.TryGetChild("a11", out _) },
        { "Indexer", (node, item) => _ = node["a11"] },
        { "ChildNodes", (node, item) => node.ChildNodes() },
        { "AddTexts", (node, item) => node.Add("x", "", "", "") },
        { "RemoveItself", (node, item) => node.Remove() },
        { "Clone", (node, item) => node.Clone() },
        { "DeepEquals", (node, item) => Node.DeepEquals(node, node) },
        { "ItemName", (node, item) => _ = item.Name },
        { "ItemIdWrite", (node, item) => item.Id = "x" },
        { "ItemCopy", (node, item) => new Item(item) },
        {
            "ItemAddedElsewhere", (node, item) =>
            {
                using var other = new Node();
                other.nodeAdd(item);
            }
        },
    };

    [Theory]
    [MemberData(nameof(MembersOfRemovedRecords))]
    public void HandlesOnRemovedRecordsAreRefusedAndTheRestStayValid(string member, Action<Node, Item> use)
    {
        using Node root = EditTree();
        Node a = root.children()["a"];
        Node a1 = a.nodeByIdGet("a1")!;
        Node a11 = root.DescendantsAndSelf().Single(node => node.item().Id == "a11");
        var removed = new[] { (a, a.item()), (a1, a1.item()), (a11, a11.item()) };
        Node b = root.children()["b"];
        Item bItem = b.item();

        Assert.True(root.Remove("a"));
        foreach ((Node node, Item item) in removed)
        {
            Assert.Throws<ObjectDisposedException>(() => use(node, item));
        }
        Assert.Equal("B", bItem.Name);
        Assert.Equal("b (0 children)", b.ToString());
        Assert.Single(root.children());
        Assert.False(string.IsNullOrEmpty(member));
    }

    // Adds after a removal may take the removed records' addresses: the old handles stay
    // refused, the new ones are valid and are not equal to the old.
    [Fact]
    public void AddressReusedByALaterAddKeepsTheOldHandleRefused()
    {
        using Node root = EditTree();
        Node a2 = root.nodeByIdGet("a2")!;
        Item a2Item = a2.item();
        Node a = root.children()["a"];
        Assert.True(a.Remove("a2"));
        var added = new List<Node>();
        for (int i = 0; i < 64 && !added.Any(node => node.NodePointer == a2.NodePointer); ++i)
        {
            added.Add(a.nodeAdd($"new {i}", "new", ""));
        }
        Assert.Throws<ObjectDisposedException>(() => a2.item());
        Assert.Throws<ObjectDisposedException>(() => a2Item.Name);
        Assert.All(added, node => Assert.Equal("new", node.item().Name));
        Assert.All(added, node => Assert.NotEqual(a2, node));
        Assert.Equal("(removed or disposed)", a2.ToString());
        Assert.Equal("(removed or disposed)", a2Item.ToString());
    }

    [Fact]
    public void MoveKeepsEveryHandleValidUnderTheNewKey()
    {
        using Node root = EditTree();
        Node a = root.children()["a"];
        Node a1 = a.children()["a1"];
        Node a11 = a1.children()["a11"];
        Item a11Item = a11.item();
        Node b = root.children()["b"];

        a.MoveChild("a1", b, "moved");
        Assert.Equal("A11", a11Item.Name);
        Assert.Equal(a1, b.children()["moved"]);
        Assert.Equal(a11, root.nodeByIdGet("a11"));
        a11.item().Name = "still mine";
        b.MoveChild("moved", root);  // under the same key
        Assert.Equal("still mine", root.children()["moved"].children()["a11"].item().Name);
        root.MoveChild("moved", root, "renamed");
        root.MoveChild("renamed", root, "renamed");
        Assert.Equal(["a", "b", "renamed"], root.children().Keys);

        // Removed after moving: the moved handles go with it.
        Assert.True(root.Remove("renamed"));
        Assert.Throws<ObjectDisposedException>(() => a11Item.Name);
    }

    public static TheoryData<string, string, string, string?, Type> RefusedMoves => new()
    {
        { "NoChildUnderTheKey", "c", "b", null, typeof(ArgumentException) },
        { "KeyTakenAtTheNewParent", "a", "b", "taken", typeof(ArgumentException) },
        { "NewKeyTakenBesideIt", "a", "root", "b", typeof(ArgumentException) },
        { "IntoItself", "a", "a", null, typeof(ArgumentException) },
        { "IntoItsDescendant", "a", "a11", "x", typeof(ArgumentException) },
        { "IntoAnotherTree", "a", "other", null, typeof(ArgumentException) },
        { "NullKey", null!, "b", null, typeof(ArgumentNullException) },
        { "NullParent", "a", "none", null, typeof(ArgumentNullException) },
        { "KeyNotAText", "\uDC00", "b", null, typeof(ArgumentException) },
    };

    [Theory]
    [MemberData(nameof(RefusedMoves))]
    public void RefusedMoveLeavesTheTreeUnchanged(string name, string key, string newParent, string? newKey, Type refusal)
    {
        using Node root = EditTree();
        using var other = new Node();
        root.children()["b"].nodeAdd("taken", "", "");
        Node? parent = newParent switch
        {
            "root" => root,
            "other" => other,
            "none" => null,
            _ => root.nodeByIdGet(newParent),
        };
        string before = TreePicture.Of(root);
        Exception e = Assert.ThrowsAny<ArgumentException>(() => root.MoveChild(key, parent!, newKey));
        Assert.IsType(refusal, e);
        Assert.Equal(before, TreePicture.Of(root));
        Assert.Equal("0 []  |  | \n", TreePicture.Of(other));
        Assert.False(string.IsNullOrEmpty(name));
    }
}
