using System;
using System.Text;
using BenchmarkDotNet.Attributes;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// UTF-16 to UTF-8 and back: the native converter through the C interface (into a buffer
/// the caller sized) beside <see cref="Encoding.UTF8"/>, both making their result
/// (GetBytes of a string, GetString of bytes) and into a buffer (the span forms).
/// </summary>
public unsafe class TranscodeBenchmarks
{
    private string _utf16 = "";
    private byte[] _utf8 = Array.Empty<byte>();
    private byte[] _utf8Buffer = Array.Empty<byte>();
    private char[] _utf16Buffer = Array.Empty<char>();

    [Params("ascii-32", "mixed-32", "ascii-1MiB", "mixed-1MiB")]
    public string Sample { get; set; } = "";

    [GlobalSetup]
    public void Setup()
    {
        _utf16 = Fixtures.Sample(Sample);
        _utf8 = Encoding.UTF8.GetBytes(_utf16);
        _utf8Buffer = new byte[_utf8.Length];
        _utf16Buffer = new char[_utf16.Length];
        if (!_utf8Buffer.AsSpan(0, ToUtf8Ours()).SequenceEqual(_utf8)
            || !_utf16Buffer.AsSpan(0, ToUtf16Ours()).SequenceEqual(_utf16))
        {
            throw new InvalidOperationException("the native converter does not give the expected text");
        }
    }

    [Benchmark(Description = "to_utf8/ours")]
    public int ToUtf8Ours()
    {
        fixed (char* text = _utf16)
        fixed (byte* buffer = _utf8Buffer)
        {
            Ensure.Ok(NativeMethods.kal_utf16_to_utf8(text, _utf16.Length, buffer, _utf8Buffer.Length, out int length));
            return length;
        }
    }

    [Benchmark(Description = "to_utf8/GetBytes")]
    public byte[] ToUtf8GetBytes() => Encoding.UTF8.GetBytes(_utf16);

    [Benchmark(Description = "to_utf8/GetBytes-span")]
    public int ToUtf8GetBytesSpan() => Encoding.UTF8.GetBytes(_utf16, _utf8Buffer);

    [Benchmark(Description = "to_utf16/ours")]
    public int ToUtf16Ours()
    {
        fixed (byte* text = _utf8)
        fixed (char* buffer = _utf16Buffer)
        {
            Ensure.Ok(NativeCalls.kal_utf8_to_utf16(text, _utf8.Length, buffer, _utf16Buffer.Length, out int length));
            return length;
        }
    }

    [Benchmark(Description = "to_utf16/GetString")]
    public string ToUtf16GetString() => Encoding.UTF8.GetString(_utf8);

    [Benchmark(Description = "to_utf16/GetChars-span")]
    public int ToUtf16GetCharsSpan() => Encoding.UTF8.GetChars(_utf8, _utf16Buffer);
}
