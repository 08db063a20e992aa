using System;
using System.Collections.Generic;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

public class ItemTest
{
    public static TheoryData<string, string> Texts => new()
    {
        { "Empty", "" },
        { "NulInside", "a\0b" },
        { "OnlyNul", "\0" },
        { "ControlCharacters", "\r\t\n" },
        { "TwoAndThreeBytes", "Grün 青 □" },
        { "LastOfTheBmp", "\uFFFF" },
        { "Emoji", "Minze 🌿" },
        { "PastTheStackBuffer", new string('青', 300) + "🌿" },
        { "Long", new string('x', 100_000) },
    };

    [Theory]
    [MemberData(nameof(Texts))]
    public void TextsReadBackAsWritten(string name, string text)
    {
        using var item = new Item(text, text + "n", text + "d");
        Assert.Equal(text, item.Id);
        Assert.Equal(text + "n", item.Name);
        Assert.Equal(text + "d", item.Description);
        item.Id = text + "1";
        item.Name = text + "2";
        item.Description = text + "3";
        Assert.True((item.Id, item.Name, item.Description) == (text + "1", text + "2", text + "3"), name);
    }

    public static TheoryData<string?, string?, string?> NullTexts => new()
    {
        { null, "n", "d" },
        { "i", null, "d" },
        { "i", "n", null },
    };

    [Theory]
    [MemberData(nameof(NullTexts))]
    public void NullTextIsRefusedAndNothingStays(string? id, string? name, string? description)
    {
        long before = TestSupport.RecordsLive();
        TestSupport.NullTextRefused(() => new Item(id!, name!, description!));
        Assert.Equal(before, TestSupport.RecordsLive());
    }

    private const string Lone = "x\uDC00";

    // Description is converted first, then Name, then Id: the first failing text decides.
    public static TheoryData<string?, string?, string?, Type> ConversionOrder => new()
    {
        { "i", Lone, null, typeof(ArgumentNullException) },
        { "i", null, Lone, typeof(ArgumentException) },
        { null, Lone, "d", typeof(ArgumentException) },
        { Lone, null, "d", typeof(ArgumentNullException) },
    };

    [Theory]
    [MemberData(nameof(ConversionOrder), DisableDiscoveryEnumeration = true)]
    public void FirstFailingTextInConversionOrderDecides(string? id, string? name, string? description, Type expected)
    {
        Exception e = Assert.ThrowsAny<ArgumentException>(() => new Item(id!, name!, description!));
        Assert.Equal(expected, e.GetType());
    }

    public static TheoryData<string, int> UnpairedSurrogates => new()
    {
        { "\uD800", 0 },
        { "ab\uDFFF", 2 },
        { "🌿\uD83C", 2 },
        { "\uDC00\uD800", 0 },
    };

    [Theory]
    [MemberData(nameof(UnpairedSurrogates), DisableDiscoveryEnumeration = true)]
    public void UnpairedSurrogateIsRefusedByIndexAndLeavesTheText(string text, int index)
    {
        using var item = new Item("i", "n", "d");
        var e = Assert.Throws<ArgumentException>(() => item.Name = text);
        Assert.Contains($"at index {index}", e.Message);
        Assert.Equal("n", item.Name);
        Assert.Throws<ArgumentException>(() => new Item("i", text, "d"));
    }

    [Fact]
    public void NullWriteIsRefusedAndLeavesTheText()
    {
        using var item = new Item("i", "n", "d");
        TestSupport.NullTextRefused(() => item.Name = null!);
        Assert.Equal("n", item.Name);
    }

    [Fact]
    public void CopyIsIndependentOfItsSource()
    {
        using var source = new Item("i", "n", "d");
        using var copy = new Item(source);
        copy.Name = "copy";
        source.Description = "source";
        Assert.Equal(("i", "n", "source"), (source.Id, source.Name, source.Description));
        Assert.Equal(("i", "copy", "d"), (copy.Id, copy.Name, copy.Description));
    }

    [Fact]
    public void CopyOfATreeItemIsFreeStanding()
    {
        var root = new Node();
        Node child = root.nodeAdd("child", "Kind", "");
        var copy = new Item(child.item());
        root.Dispose();
        Assert.Equal("Kind", copy.Name);
        copy.Dispose();
    }

    [Fact]
    public void CopyOfNullThrowsNullReference()
    {
        Assert.Throws<NullReferenceException>(() => new Item((Item)null!));
    }

    [Fact]
    public void OwningHandleReleasesOnceAndIsThenRefused()
    {
        long before = TestSupport.RecordsLive();
        var item = new Item("i", "n", "d");
        Assert.Equal(before + 1, TestSupport.RecordsLive());
        item.Dispose();
        item.Dispose();
        Assert.Equal(before, TestSupport.RecordsLive());
        var e = Assert.Throws<ObjectDisposedException>(() => item.Id);
        Assert.Equal("kal.bridge.definition.Item", e.ObjectName);
        Assert.Throws<ObjectDisposedException>(() => item.Name = "x");
        Assert.Throws<ObjectDisposedException>(() => new Item(item));
    }

    [Fact]
    public void BorrowingHandleReleasesNothing()
    {
        using var root = new Node();
        Item first = root.item();
        Item second = root.item();
        first.Name = "root";
        first.Dispose();
        Assert.Equal("root", first.Name);
        Assert.Equal("root", second.Name);
        Assert.NotSame(first, second);
        Assert.True(first.Equals(second));  // two handles on one record
    }

    [Fact]
    public void HandlesShowTheIdentifierAndAreEqualOnOneRecord()
    {
        using var root = new Node();
        Node child = root.nodeAdd("red", "Rot", "#f00");
        using var free = new Item("square", "Quadrat", "");
        using var copy = new Item(free);
        Assert.Equal("red", child.item().ToString());
        Assert.Equal("square", free.ToString());

        Item viaChildren = root.children()["red"].item();
        Assert.Equal(child.item(), viaChildren);
        Assert.Equal(child.item().GetHashCode(), viaChildren.GetHashCode());
        Assert.Equal(new HashSet<Item> { child.item(), viaChildren, free, copy }, new HashSet<Item> { free, copy, viaChildren });
        Assert.NotEqual(free, copy);
        Assert.NotEqual(root.item(), child.item());
        Assert.False(free.Equals(null));
        Assert.False(free.Equals((object)root));

        free.Dispose();
        Assert.Equal("(removed or disposed)", free.ToString());
        Assert.True(free.Equals(free));
    }
}
