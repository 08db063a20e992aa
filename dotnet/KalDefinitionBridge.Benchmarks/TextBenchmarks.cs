using System;
using System.Text;
using BenchmarkDotNet.Attributes;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// Host texts of 32 characters: <see cref="Item.Id"/> read and written, and the floor of
/// each, one empty P/Invoke plus the UTF-8 conversion the call cannot do without (the host
/// string made from the UTF-8 bytes; the UTF-8 bytes encoded into a buffer); the three-text
/// nodeAdd, a thousand to a new root.
/// </summary>
public class TextBenchmarks
{
    private const int NodeAddBatch = 1000;

    private string _text = "";
    private byte[] _utf8 = Array.Empty<byte>();
    private readonly byte[] _buffer = new byte[256];
    private string[] _ids = Array.Empty<string>();
    private Item _item = null!;

    [Params("ascii-32", "mixed-32")]
    public string Sample { get; set; } = "";

    [GlobalSetup]
    public void Setup()
    {
        _text = Fixtures.Sample(Sample);
        _utf8 = Encoding.UTF8.GetBytes(_text);
        _item = new Item(_text, _text, _text);
        _ids = new string[NodeAddBatch];
        for (int i = 0; i < NodeAddBatch; ++i)
        {
            _ids[i] = i.ToString(System.Globalization.CultureInfo.InvariantCulture) + _text;
        }
    }

    [GlobalCleanup]
    public void Cleanup() => _item.Dispose();

    [Benchmark(Description = "Id-read/ours")]
    public string IdRead() => _item.Id;

    [Benchmark(Description = "Id-read/floor")]
    public string IdReadFloor()
    {
        NativeCalls.kal_bench_empty_call();
        return Encoding.UTF8.GetString(_utf8);
    }

    [Benchmark(Description = "Id-write/ours")]
    public void IdWrite() => _item.Id = _text;

    [Benchmark(Description = "Id-write/floor")]
    public int IdWriteFloor()
    {
        NativeCalls.kal_bench_empty_call();
        return Encoding.UTF8.GetBytes(_text, _buffer);
    }

    [Benchmark(Description = "nodeAdd-three-texts/ours", OperationsPerInvoke = NodeAddBatch)]
    public void NodeAdd()
    {
        using var root = new Node();
        foreach (string id in _ids)
        {
            root.nodeAdd(id, _text, _text);
        }
    }
}
