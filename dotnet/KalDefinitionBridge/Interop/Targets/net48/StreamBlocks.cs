using System.IO;
using System.Threading;
using System.Threading.Tasks;

namespace kal.bridge.definition;

/// <summary>The asynchronous transfers of the .NET-style stream members, on the .NET Framework: through the array.</summary>
internal static class StreamBlocks
{
    internal static Task<int> ReadAsync(Stream stream, byte[] block, CancellationToken cancellationToken) =>
        stream.ReadAsync(block, 0, block.Length, cancellationToken);

    internal static Task WriteAsync(Stream stream, byte[] block, int count, CancellationToken cancellationToken) =>
        stream.WriteAsync(block, 0, count, cancellationToken);
}
