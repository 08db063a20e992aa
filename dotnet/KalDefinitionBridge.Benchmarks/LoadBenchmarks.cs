using System;
using System.IO;
using System.Threading;
using System.Threading.Tasks;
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
    private string _text = "";
    private Node? _loaded;

    [GlobalSetup]
    public void Setup()
    {
        _bytes = File.ReadAllBytes(_path);
        _text = File.ReadAllText(_path);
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

    // The .NET-style members beside XDocument's own: a tree each, nothing walked.

    [Benchmark(Description = "ours-Load-FileStream")]
    public Node OursLoadFileStream()
    {
        using var stream = new FileStream(_path, FileMode.Open, FileAccess.Read);
        return Adopted(Node.Load(stream));
    }

    [Benchmark(Description = "ours-Load-MemoryStream")]
    public Node OursLoadMemoryStream() => Adopted(Node.Load(new MemoryStream(_bytes, false)));

    [Benchmark(Description = "ours-LoadAsync-FileStream")]
    public async Task<Node> OursLoadAsyncFileStream()
    {
        using var stream = new FileStream(_path, FileMode.Open, FileAccess.Read, FileShare.Read, 4096, useAsync: true);
        return Adopted(await Node.LoadAsync(stream).ConfigureAwait(false));
    }

    [Benchmark(Description = "ours-Load-bytes")]
    public Node OursLoadBytes() => Adopted(Node.Load(_bytes));

    [Benchmark(Description = "XDocument-Load-FileStream")]
    public XDocument XDocumentLoadFileStream()
    {
        using var stream = new FileStream(_path, FileMode.Open, FileAccess.Read);
        return XDocument.Load(stream);
    }

    [Benchmark(Description = "XDocument-Load-MemoryStream")]
    public XDocument XDocumentLoadMemoryStream() => XDocument.Load(new MemoryStream(_bytes, false));

    [Benchmark(Description = "XDocument-LoadAsync-FileStream")]
    public async Task<XDocument> XDocumentLoadAsyncFileStream()
    {
        using var stream = new FileStream(_path, FileMode.Open, FileAccess.Read, FileShare.Read, 4096, useAsync: true);
        return await XDocument.LoadAsync(stream, LoadOptions.None, CancellationToken.None).ConfigureAwait(false);
    }

    // XDocument.Parse of the text decoded beforehand, untimed: its best case beside our bytes.
    [Benchmark(Description = "XDocument-Parse")]
    public XDocument XDocumentParse() => XDocument.Parse(_text);

    private Node Adopted(Node node)
    {
        _loaded = node;
        return node;
    }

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
