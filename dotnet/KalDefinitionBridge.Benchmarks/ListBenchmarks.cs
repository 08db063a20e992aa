using System.Collections.Generic;
using System.IO;
using System.Xml.Linq;
using BenchmarkDotNet.Attributes;

namespace kal.bridge.definition.benchmarks;

/// <summary>The children of a node with 1,000 children, as a new dictionary.</summary>
public class ListBenchmarks
{
    private Node _root = null!;
    private ManagedNode _tree = null!;

    [GlobalSetup]
    public void Setup()
    {
        string path = Fixtures.PathOf(Fixtures.ChildrenDocument);
        _root = Fixtures.TreeOf(path);
        _tree = ManagedTree.FromXDocument(XDocument.Load(path));
    }

    [GlobalCleanup]
    public void Cleanup() => _root.Dispose();

    [Benchmark(Description = "ours-children")]
    public Dictionary<string, Node> Ours() => _root.children();

    [Benchmark(Description = "managed-dictionary")]
    public Dictionary<string, ManagedNode> ManagedDictionary() => ManagedTree.ChildrenDictionary(_tree);
}
