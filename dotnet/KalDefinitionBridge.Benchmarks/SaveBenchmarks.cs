using System.IO;
using System.Xml.Linq;
using BenchmarkDotNet.Attributes;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// Saving the tree of the 100,000-node document: ours from its native tree, the anchors
/// from the equivalent <see cref="XDocument"/> and from the managed tree.
/// </summary>
public class SaveBenchmarks
{
    private readonly string _scratch = Fixtures.ScratchPath("save.xml");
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
    }

    [GlobalCleanup]
    public void Cleanup()
    {
        _root.Dispose();
        File.Delete(_scratch);
    }

    [Benchmark(Description = "ours-path")]
    public bool OursPath() => _root.boWrite(_scratch);

    [Benchmark(Description = "ours-MemoryStream")]
    public long OursMemoryStream()
    {
        using var stream = new MemoryStream();
        _root.boWrite(stream);
        return stream.Length;
    }

    [Benchmark(Description = "XDocument-path")]
    public void XDocumentPath() => _document.Save(_scratch);

    [Benchmark(Description = "XDocument-MemoryStream")]
    public long XDocumentMemoryStream()
    {
        using var stream = new MemoryStream();
        _document.Save(stream);
        return stream.Length;
    }

    [Benchmark(Description = "XmlWriter-path")]
    public void XmlWriterPath()
    {
        using var stream = new FileStream(_scratch, FileMode.Create, FileAccess.Write);
        ManagedTree.Write(_tree, stream);
    }

    [Benchmark(Description = "XmlWriter-MemoryStream")]
    public long XmlWriterMemoryStream()
    {
        using var stream = new MemoryStream();
        ManagedTree.Write(_tree, stream);
        return stream.Length;
    }
}
