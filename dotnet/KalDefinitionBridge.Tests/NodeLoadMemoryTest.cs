using System;
using System.IO;
using System.Linq;
using System.Text;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// With MaxTextBytes at 1 MiB, a load through a stream holds no more than a few MiB of input
// inside markup however long it runs: 256 MiB of white space between two attributes, or a
// character reference of 256 MiB, raise the process's peak resident memory by far less than
// they are long. The peak is the kernel's (VmHWM), reset before the load.
public class NodeLoadMemoryTest
{
    private const long MiB = 1024 * 1024;

    private const long RunBytes = 256 * MiB;

    private const long PeakGrowthAllowed = 64 * MiB;

    /// <summary>The document's start, the byte repeated to RunBytes, its end, and the name the root gets.</summary>
    public static TheoryData<string, string, char, string, string> Runs() => new()
    {
        { "SpacesBetweenAttributes", "<definition id=\"a\"", ' ', "name=\"b\"/>", "b" },
        { "ZerosOfAReference", "<definition id=\"a\" name=\"&#", '0', "66;\"/>", "B" },
    };

    [Theory(SkipWhen = nameof(TestSupport.OnWindows), SkipType = typeof(TestSupport), Skip = "The peak is read from /proc/self/status.")]
    [MemberData(nameof(Runs))]
    public void LongRunInsideMarkupIsNotHeld(string name, string head, char run, string tail, string loadedName)
    {
        var settings = new DefinitionReadSettings { MaxTextBytes = MiB };
        using var input = new GeneratedStream(head, (byte)run, RunBytes, tail);
        PeakReset();
        long before = StatusFigure("VmRSS");
        using (Node loaded = Node.Load(input, settings))
        using (Item item = loaded.item())
        {
            Assert.Equal(loadedName, item.Name);
        }
        long growth = StatusFigure("VmHWM") - before;
        Assert.True(growth < PeakGrowthAllowed, $"{name}: the peak grew by {growth / MiB} MiB");
    }

    private static void PeakReset() => File.WriteAllText("/proc/self/clear_refs", "5");

    // A figure of /proc/self/status, in bytes.
    private static long StatusFigure(string field)
    {
        string line = File.ReadAllLines("/proc/self/status").First(l => l.StartsWith(field + ":", StringComparison.Ordinal));
        return long.Parse(line.Substring(field.Length + 1).Trim().Split(' ')[0], System.Globalization.CultureInfo.InvariantCulture) * 1024;
    }

    // Hands out `head`, `run` repeated `runBytes` times, then `tail`, without holding them.
    private sealed class GeneratedStream(string head, byte run, long runBytes, string tail) : Stream
    {
        private readonly byte[] _head = Encoding.UTF8.GetBytes(head);

        private readonly byte[] _tail = Encoding.UTF8.GetBytes(tail);

        private long _position;

        public override bool CanRead => true;

        public override bool CanSeek => false;

        public override bool CanWrite => false;

        public override long Length => _head.Length + runBytes + _tail.Length;

        public override long Position
        {
            get => _position;
            set => throw new NotSupportedException();
        }

        public override int Read(byte[] buffer, int offset, int count)
        {
            int given = 0;
            for (; given < count && _position < Length; given++, _position++)
            {
                buffer[offset + given] = ByteAt(_position);
            }
            return given;
        }

        public override void Flush()
        {
        }

        public override long Seek(long offset, SeekOrigin origin) => throw new NotSupportedException();

        public override void SetLength(long value) => throw new NotSupportedException();

        public override void Write(byte[] buffer, int offset, int count) => throw new NotSupportedException();

        private byte ByteAt(long at) =>
            at < _head.Length ? _head[at]
            : at < _head.Length + runBytes ? run
            : _tail[at - _head.Length - runBytes];
    }
}
