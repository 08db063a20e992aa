using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Xml.Linq;
using BenchmarkDotNet.Attributes;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// A walk of 100,000 nodes reading the identifier and name of each: ours in pre-order through
/// Descendants() with the texts on the node, repeated on the unchanged tree and as a first walk
/// right after a change; XDocument's Descendants() reading the two attributes (by names made
/// once, as a careful user would); ours through item() (the host API's way to the texts) and
/// through children() node by node. Then a load by path with a first walk, ours against
/// XDocument's.
/// </summary>
[MemoryDiagnoser]
public class WalkBenchmarks
{
    private static readonly XName IdName = "id";
    private static readonly XName NameName = "name";

    private string _path = null!;
    private Node _root = null!;
    private XDocument _document = null!;

    [GlobalSetup]
    public void Setup()
    {
        _path = Fixtures.PathOf(Fixtures.SearchDocument);
        _root = Fixtures.TreeOf(_path);
        _document = XDocument.Load(_path);
        long expected = XDocumentWalk();
        if (Ours() != expected || ThroughItems() != expected || ThroughChildren() != expected - _root.Id.Length - _root.Name.Length
            || OursLoadAndWalk() != expected || XDocumentLoadAndWalk() != expected)
        {
            throw new InvalidDataException("the walks read different texts");
        }
    }

    [GlobalCleanup]
    public void Cleanup() => _root.Dispose();

    [Benchmark(Description = "ours-Descendants")]
    public long Ours() => Walk(_root);

    // The first walk after a change, which the assembly cannot have kept: every batch comes
    // from the native walk and every string is made anew.
    [Benchmark(Description = "ours-Descendants-after-a-change")]
    public long OursAfterAChange()
    {
        _root.Name = _root.Name;
        return Walk(_root);
    }

    [Benchmark(Description = "ours-Descendants-item")]
    public long ThroughItems()
    {
        long units = 0;
        foreach (Node node in _root.DescendantsAndSelf())
        {
            Item item = node.item();
            units += item.Id.Length + item.Name.Length;
        }
        return units;
    }

    [Benchmark(Description = "XDocument-Descendants")]
    public long XDocumentWalk() => Walk(_document);

    [Benchmark(Description = "ours-children")]
    public long ThroughChildren()
    {
        long units = 0;
        var pending = new Stack<Node>();
        foreach (Node child in _root.children().Values)
        {
            pending.Push(child);
        }
        while (pending.Count > 0)
        {
            Node node = pending.Pop();
            units += node.Id.Length + node.Name.Length;
            foreach (Node child in node.children().Values)
            {
                pending.Push(child);
            }
        }
        return units;
    }

    [Benchmark(Description = "ours-Load-and-walk")]
    public long OursLoadAndWalk()
    {
        using Node root = Node.Load(_path);
        return Walk(root);
    }

    [Benchmark(Description = "XDocument-Load-and-walk")]
    public long XDocumentLoadAndWalk() => Walk(XDocument.Load(_path));

    // Every node's identifier and name, the root's among them: the document element is the
    // root's record.
    private static long Walk(Node root)
    {
        long units = root.Id.Length + root.Name.Length;
        foreach (Node node in root.Descendants())
        {
            units += node.Id.Length + node.Name.Length;
        }
        return units;
    }

    private static long Walk(XDocument document)
    {
        long units = 0;
        foreach (XElement element in document.Descendants())
        {
            units += ((string?)element.Attribute(IdName) ?? "").Length + ((string?)element.Attribute(NameName) ?? "").Length;
        }
        return units;
    }
}
