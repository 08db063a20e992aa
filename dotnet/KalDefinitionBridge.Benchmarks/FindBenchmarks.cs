using System.IO;
using System.Linq;
using System.Xml.Linq;
using BenchmarkDotNet.Attributes;

namespace kal.bridge.definition.benchmarks;

/// <summary>Finding the node a breadth-first search reaches last, in 100,000 nodes.</summary>
public class FindBenchmarks
{
    private readonly string _id = Fixtures.LastReachedId();
    private Node _root = null!;
    private XDocument _document = null!;
    private ManagedNode _tree = null!;

    [GlobalSetup]
    public void Setup()
    {
        string path = Fixtures.PathOf(Fixtures.SearchDocument);
        _root = new Node();
        if (!_root.boRead(path))
        {
            throw new InvalidDataException("the document did not load");
        }
        _document = XDocument.Load(path);
        _tree = ManagedTree.FromXDocument(_document);
        if (_root.nodeByIdGet(_id) is null || XDocumentQuery() is null || BreadthFirst() is null)
        {
            throw new InvalidDataException("the identifier is not in the tree");
        }
    }

    [GlobalCleanup]
    public void Cleanup() => _root.Dispose();

    [Benchmark(Description = "ours-nodeByIdGet")]
    public Node? Ours() => _root.nodeByIdGet(_id);

    [Benchmark(Description = "XDocument-query")]
    public XElement? XDocumentQuery() =>
        _document.Descendants().First(element => (string?)element.Attribute("id") == _id);

    [Benchmark(Description = "managed-tree-bfs")]
    public ManagedNode? BreadthFirst() => ManagedTree.BreadthFirstFind(_tree, _id);
}
