using System;
using System.IO;
using System.Xml;
using System.Xml.Linq;
using BenchmarkDotNet.Attributes;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// Loading the 100,000-node document into a new tree. Each iteration is one load from a
/// collected heap: the tree it made is disposed of, or collected, after it, untimed, as the
/// native benchmarks leave disposal out.
/// </summary>
[InvocationCount(1)]
[IterationCount(15)]
public class LoadBenchmarks
{
    private readonly string _path = Fixtures.PathOf(Fixtures.SearchDocument);
    private byte[] _bytes = Array.Empty<byte>();
    private Node? _loaded;

    [GlobalSetup]
    public void Setup()
    {
        _bytes = File.ReadAllBytes(_path);
    }

    [IterationCleanup]
    public void Cleanup()
    {
        _loaded?.Dispose();
        _loaded = null;
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }

    [Benchmark(Description = "ours-path")]
    public Node OursPath() => Loaded(node => node.boRead(_path));

    [Benchmark(Description = "ours-FileStream")]
    public Node OursFileStream()
    {
        using var stream = new FileStream(_path, FileMode.Open, FileAccess.Read);
        return Loaded(node => node.boRead(stream));
    }

    [Benchmark(Description = "ours-MemoryStream")]
    public Node OursMemoryStream()
    {
        using var stream = new MemoryStream(_bytes, false);
        return Loaded(node => node.boRead(stream));
    }

    [Benchmark(Description = "XDocument-walk-path")]
    public ManagedNode XDocumentWalkPath() => ManagedTree.FromXDocument(XDocument.Load(_path));

    [Benchmark(Description = "XDocument-walk-FileStream")]
    public ManagedNode XDocumentWalkFileStream()
    {
        using var stream = new FileStream(_path, FileMode.Open, FileAccess.Read);
        return ManagedTree.FromXDocument(XDocument.Load(stream));
    }

    [Benchmark(Description = "XmlReader-tree-path")]
    public ManagedNode XmlReaderTreePath()
    {
        using XmlReader reader = XmlReader.Create(_path, ManagedTree.ReaderSettings);
        return ManagedTree.FromXmlReader(reader);
    }

    [Benchmark(Description = "XmlReader-tree-FileStream")]
    public ManagedNode XmlReaderTreeFileStream()
    {
        using var stream = new FileStream(_path, FileMode.Open, FileAccess.Read);
        using XmlReader reader = XmlReader.Create(stream, ManagedTree.ReaderSettings);
        return ManagedTree.FromXmlReader(reader);
    }

    [Benchmark(Description = "XDocument-alone-path")]
    public XDocument XDocumentAlone() => XDocument.Load(_path);

    private Node Loaded(Func<Node, bool> load)
    {
        var node = new Node();
        _loaded = node;
        if (!load(node))
        {
            throw new InvalidDataException("the document did not load");
        }
        return node;
    }
}
