using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// Descendants() and DescendantsAndSelf(): the pre-order of children(), across batches of nodes
// and of texts, and an enumerator that refuses to go on after any change to its tree.
public partial class NodeTest
{
    // Pre-order through children(), each node as its three texts.
    private static List<(string Id, string Name, string Description)> PreOrderOfChildren(Node node)
    {
        var order = new List<(string, string, string)>();
        var pending = new Stack<Node>();
        pending.Push(node);
        while (pending.Count > 0)
        {
            Node next = pending.Pop();
            Item item = next.item();
            order.Add((item.Id, item.Name, item.Description));
            foreach (Node child in next.children().Values.Reverse())
            {
                pending.Push(child);
            }
        }
        return order;
    }

    private static List<(string Id, string Name, string Description)> TextsOf(IEnumerable<Node> nodes) =>
        nodes.Select(node => node.item()).Select(item => (item.Id, item.Name, item.Description)).ToList();

    // Trees past one batch of nodes and past one batch of texts: many nodes, long texts.
    public static TheoryData<string, Func<Node>> WalkedTrees => new()
    {
        { "Awkward", TestSupport.AwkwardTree },
        { "Large", TestSupport.LargeTree },
        {
            "ThousandsOfNodesAndLongTexts", () =>
            {
                Node root = TestSupport.AwkwardTree();
                for (int i = 0; i < 40; i++)
                {
                    Node child = root.nodeAdd($"n{i:D2}", i == 7 ? new string('长', 40_000) : "name " + i, "");
                    for (int k = 0; k < 60; k++)
                    {
                        child.nodeAdd($"c{k:D2}", new string('x', k * 50), "d").nodeAdd("leaf", "", "");
                    }
                }
                return root;
            }
        },
    };

    [Theory]
    [MemberData(nameof(WalkedTrees))]
    public void DescendantsComeInThePreOrderOfChildren(string tree, Func<Node> make)
    {
        using Node root = make();
        List<(string, string, string)> expected = PreOrderOfChildren(root);
        Assert.Equal(expected, TextsOf(root.DescendantsAndSelf()));
        Assert.Equal(expected.Skip(1), TextsOf(root.Descendants()));
        Node inner = root.children().Values.Last();
        Assert.Equal(PreOrderOfChildren(inner), TextsOf(inner.DescendantsAndSelf()));
        Assert.False(string.IsNullOrEmpty(tree));
    }

    // The same walk again is kept and replayed while the tree is unchanged: every walk, kept,
    // replayed or new, sees the tree as it is.
    [Fact]
    public void RepeatedWalksSeeTheTreeAsItIs()
    {
        using Node root = TestSupport.LargeTree();
        Node colours = root.children()["colours"];
        for (int round = 0; round < 3; ++round)
        {
            foreach (Node start in new[] { root, colours, root })
            {
                for (int again = 0; again < 3; ++again)
                {
                    Assert.Equal(PreOrderOfChildren(start), TextsOf(start.DescendantsAndSelf()));
                }
                for (int again = 0; again < 3; ++again)
                {
                    Assert.Equal(PreOrderOfChildren(start).Skip(1), TextsOf(start.Descendants()));
                }
            }
            colours.item().Name = $"round {round}";
            colours.nodeAdd($"added in round {round}", "", "");
        }
    }

    // The third walk replays the second; a change drops the kept walk, and a kept walk held on
    // to is not replayed after a change.
    [Fact]
    public void KeptWalkIsReplayedOnlyWhileTheTreeIsUnchanged()
    {
        using Node root = TestSupport.LargeTree();
        List<Node> first = root.DescendantsAndSelf().ToList();
        List<Node> second = root.DescendantsAndSelf().ToList();
        WalkRecord kept = root.Tree.LastWalk!;
        List<Node> third = root.DescendantsAndSelf().ToList();
        Assert.Equal(first, third);
        Assert.Same(second[5].item().Name, third[5].item().Name);  // the strings the second made

        Node shapes = root.children()["shapes"];
        root.children()["colours"].nodeAdd("added", "", "");
        shapes.item().Name = "renamed";
        Assert.Null(root.Tree.LastWalk);
        root.Tree.LastWalk = kept;
        Assert.Equal(PreOrderOfChildren(root), TextsOf(root.DescendantsAndSelf()));
        Assert.Equal("renamed", second.Single(node => node.Equals(shapes)).item().Name);
    }

    [Fact]
    public void WalkedHandlesAreTheTreesOwnAndReadItsTextsAfterChanges()
    {
        using Node root = TestSupport.LargeTree();
        List<Node> walked = root.Descendants().ToList();
        Node colours = root.children()["colours"];
        Assert.Contains(colours, walked);
        Assert.Equal(colours.GetHashCode(), walked.Single(node => node.Equals(colours)).GetHashCode());
        Item seen = walked.Single(node => node.Equals(colours)).item();
        colours.item().Name = "changed";
        colours.item().Id = "new id";
        Assert.Equal(("new id", "changed"), (seen.Id, seen.Name));
        seen.Name = "through the walked handle";
        Assert.Equal("through the walked handle", colours.item().Name);
        Assert.Empty(root.children()["shapes"].children()["square"].Descendants());
    }

    [Fact]
    public void TextThatIsNotUtf8DoesNotStopTheWalk()
    {
        using var root = new Node();
        Assert.True(root.boRead(TestSupport.StreamOf(
            "<definition id=\"r\"><node id=\"a\" name-base64=\"YWL/\"/><node id=\"b\"/></definition>")));
        List<Node> walked = root.Descendants().ToList();
        Assert.Equal(2, walked.Count);
        Assert.Equal("a", walked[0].item().Id);
        var e = Assert.Throws<ArgumentException>(() => walked[0].item().Name);
        Assert.Contains("at index 2", e.Message);
        Assert.Equal("b", walked[1].item().Id);
    }

    // Every kind of change, through any handle of the tree, whether it succeeds or not.
    public static TheoryData<string, Action<Node, Node>> ChangesDuringAWalk => new()
    {
        { "Name", (root, walked) => walked.item().Name = "x" },
        { "Id", (root, walked) => walked.item().Id = "x" },
        { "Description", (root, walked) => root.item().Description = "x" },
        { "nodeAdd", (root, walked) => walked.nodeAdd("new", "", "") },
        { "nodeAdd(Item)", (root, walked) => root.nodeAdd(new Item("new", "", "")) },
        { "nodeAddRefused", (root, walked) => Assert.Throws<ArgumentException>(() => root.nodeAdd("colours", "", "")) },
        { "Add", (root, walked) => root.Add("new", walked.item()) },
        { "Remove", (root, walked) => root.Remove("shapes") },
        { "RemoveOfNothing", (root, walked) => root.Remove("none") },
        { "MoveChild", (root, walked) => root.MoveChild("shapes", root, "forms") },
        { "boReadFile", (root, walked) => root.boRead("/nonexistent/document.xml") },
        { "boReadStream", (root, walked) => root.boRead(TestSupport.StreamOf("<definition id=\"r\"/>")) },
    };

    [Theory]
    [MemberData(nameof(ChangesDuringAWalk))]
    public void ChangeDuringAWalkStopsItsNextStep(string change, Action<Node, Node> make)
    {
        using Node root = TestSupport.LargeTree();
        using IEnumerator<Node> walk = root.Descendants().GetEnumerator();
        Assert.True(walk.MoveNext());
        Assert.True(walk.MoveNext());
        make(root, walk.Current);
        Assert.Throws<InvalidOperationException>(() => walk.MoveNext());
        Assert.Throws<InvalidOperationException>(() => walk.MoveNext());
        // A new walk sees the tree as it is now.
        Assert.Equal(PreOrderOfChildren(root), TextsOf(root.DescendantsAndSelf()));
        Assert.False(string.IsNullOrEmpty(change));
    }

    [Fact]
    public void ReadingTheTreeDuringAWalkLetsItGoOn()
    {
        using Node root = TestSupport.LargeTree();
        var walked = new List<(string, string, string)>();
        foreach (Node node in root.DescendantsAndSelf())
        {
            Item item = node.item();
            walked.Add((item.Id, item.Name, item.Description));
            _ = root.children();
            _ = root.nodeByIdGet("square");
            _ = node.ToString();
            Assert.True(root.boWrite(new MemoryStream()));
            using var copy = new Item(item);
            copy.Name = "a free item's text changes no tree";
        }
        Assert.Equal(PreOrderOfChildren(root), walked);
    }

    [Fact]
    public void DisposalDuringAWalkRefusesItsNextStepAndItsHandles()
    {
        var root = TestSupport.LargeTree();
        using IEnumerator<Node> walk = root.Descendants().GetEnumerator();
        Assert.True(walk.MoveNext());
        Node first = walk.Current;
        root.Dispose();
        Assert.Throws<ObjectDisposedException>(() => walk.MoveNext());
        Assert.Throws<ObjectDisposedException>(() => first.item());
        Assert.Equal("(removed or disposed)", first.ToString());
    }

    [Fact]
    public void WalkOfARemovedNodeIsRefusedWhenAskedFor()
    {
        using Node root = TestSupport.LargeTree();
        Node shapes = root.children()["shapes"];
        IEnumerable<Node> later = shapes.Descendants();
        Assert.True(root.Remove("shapes"));
        Assert.Throws<ObjectDisposedException>(() => shapes.Descendants());
        Assert.Throws<ObjectDisposedException>(() => later.GetEnumerator());
    }

    [Fact]
    public void EachEnumerationWalksAnewAndNoneResets()
    {
        using Node root = TestSupport.AwkwardTree();
        IEnumerable<Node> nodes = root.Descendants();
        int before = nodes.Count();
        root.nodeAdd("late", "", "");
        Assert.Equal(before + 1, nodes.Count());
        using IEnumerator<Node> walk = nodes.GetEnumerator();
        Assert.Throws<InvalidOperationException>(() => walk.Current);
        Assert.Throws<NotSupportedException>(() => walk.Reset());
        while (walk.MoveNext())
        {
        }
        Assert.False(walk.MoveNext());
        Assert.Throws<InvalidOperationException>(() => walk.Current);
    }
}
