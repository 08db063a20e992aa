using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Xml.Linq;
using BenchmarkDotNet.Attributes;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// A walk of 100,000 nodes reading the identifier and name of each: ours in pre-order through
/// DescendantsAndSelf() on the unchanged tree and right after a change, XDocument's
/// Descendants() reading the two attributes (by names made once, as a careful user would), and
/// ours through children() node by node, the only walk there was before.
/// </summary>
public class WalkBenchmarks
{
    private static readonly XName IdName = "id";
    private static readonly XName NameName = "name";

    private Node _root = null!;
    private XDocument _document = null!;

    [GlobalSetup]
    public void Setup()
    {
        string path = Fixtures.PathOf(Fixtures.SearchDocument);
        _root = Fixtures.TreeOf(path);
        _document = XDocument.Load(path);
        if (Ours() != XDocumentWalk() || Ours() != ThroughChildren())
        {
            throw new InvalidDataException("the walks read different texts");
        }
    }

    [GlobalCleanup]
    public void Cleanup() => _root.Dispose();

    [Benchmark(Description = "ours-Descendants")]
    public long Ours()
    {
        long units = 0;
        foreach (Node node in _root.DescendantsAndSelf())
        {
            Item item = node.item();
            units += item.Id.Length + item.Name.Length;
        }
        return units;
    }

    // The first walk after a change, which the assembly cannot have kept: every batch comes
    // from the native walk and every string is made anew.
    [Benchmark(Description = "ours-Descendants-after-a-change")]
    public long OursAfterAChange()
    {
        Item rootItem = _root.item();
        rootItem.Name = rootItem.Name;
        return Ours();
    }

    [Benchmark(Description = "XDocument-Descendants")]
    public long XDocumentWalk()
    {
        long units = 0;
        foreach (XElement element in _document.Descendants())
        {
            units += ((string?)element.Attribute(IdName) ?? "").Length + ((string?)element.Attribute(NameName) ?? "").Length;
        }
        return units;
    }

    [Benchmark(Description = "ours-children")]
    public long ThroughChildren()
    {
        long units = 0;
        var pending = new Stack<Node>();
        pending.Push(_root);
        while (pending.Count > 0)
        {
            Node node = pending.Pop();
            Item item = node.item();
            units += item.Id.Length + item.Name.Length;
            foreach (Node child in node.children().Values)
            {
                pending.Push(child);
            }
        }
        return units;
    }
}
