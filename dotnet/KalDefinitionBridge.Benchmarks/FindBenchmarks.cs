using System.IO;
using System.Linq;
using System.Xml.Linq;
using BenchmarkDotNet.Attributes;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// Finding nodes by identifier in 100,000 nodes: the node a breadth-first search reaches last,
/// and a thousand identifiers spread evenly over the document, each found once, on the
/// unchanged tree (the native index takes in the tree on the first of them). Then the node a
/// breadth-first search reaches last found, removed and put back: ours through Parent, Key and
/// Remove() (the tree has changed at each find, so each is a search), XDocument's through
/// Parent and Remove().
/// </summary>
[MemoryDiagnoser]
public class FindBenchmarks
{
    private const int Finds = 1000;

    private readonly string _id = Fixtures.LastReachedId();
    private string[] _ids = [];
    private Node _root = null!;
    private XDocument _document = null!;
    private ManagedNode _tree = null!;

    [GlobalSetup]
    public void Setup()
    {
        string path = Fixtures.PathOf(Fixtures.SearchDocument);
        _root = Fixtures.TreeOf(path);
        _document = XDocument.Load(path);
        _tree = ManagedTree.FromXDocument(_document);
        string[] all = _document.Descendants().Select(element => (string)element.Attribute("id")!).ToArray();
        _ids = Enumerable.Range(0, Finds).Select(k => all[(int)((long)k * all.Length / Finds)]).ToArray();
        if (_root.nodeByIdGet(_id) is not { ChildCount: 0 } || XDocumentQuery() is null || BreadthFirst() is null)
        {
            throw new InvalidDataException("the identifier is not in the tree, or not at a leaf");
        }
    }

    [GlobalCleanup]
    public void Cleanup() => _root.Dispose();

    [Benchmark(Description = "ours-nodeByIdGet")]
    public Node? Ours() => _root.nodeByIdGet(_id);

    [Benchmark(Description = "XDocument-query")]
    public XElement? XDocumentQuery() =>
        _document.Descendants().First(element => (string?)element.Attribute("id") == _id);

    [Benchmark(Description = "ours-nodeByIdGet-1000", OperationsPerInvoke = Finds)]
    public int OursThousand()
    {
        int found = 0;
        foreach (string id in _ids)
        {
            found += _root.nodeByIdGet(id) is null ? 0 : 1;
        }
        return found;
    }

    [Benchmark(Description = "XDocument-query-1000", OperationsPerInvoke = Finds)]
    public int XDocumentThousand()
    {
        int found = 0;
        foreach (string id in _ids)
        {
            found += _document.Descendants().FirstOrDefault(element => (string?)element.Attribute("id") == id) is null ? 0 : 1;
        }
        return found;
    }

    [Benchmark(Description = "ours-find-Remove-put-back")]
    public Node OursRemove()
    {
        Node node = _root.nodeByIdGet(_id)!;
        Node parent = node.Parent!;
        (string key, string id, string name, string description) = (node.Key!, node.Id, node.Name, node.Description);
        node.Remove();
        return parent.Add(key, id, name, description);
    }

    [Benchmark(Description = "XDocument-find-Remove-put-back")]
    public XElement XDocumentRemove()
    {
        XElement element = XDocumentQuery()!;
        XElement parent = element.Parent!;
        element.Remove();
        parent.Add(element);
        return element;
    }

    [Benchmark(Description = "managed-tree-bfs")]
    public ManagedNode? BreadthFirst() => ManagedTree.BreadthFirstFind(_tree, _id);
}
