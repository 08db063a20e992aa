using System;
using System.IO;
using System.Threading;
using System.Threading.Tasks;

namespace kal.bridge.definition;

/// <summary>The asynchronous transfers of the .NET-style stream members, on .NET: through memory.</summary>
internal static class StreamBlocks
{
    internal static ValueTask<int> ReadAsync(Stream stream, byte[] block, CancellationToken cancellationToken) =>
        stream.ReadAsync(block.AsMemory(), cancellationToken);

    internal static ValueTask WriteAsync(Stream stream, byte[] block, int count, CancellationToken cancellationToken) =>
        stream.WriteAsync(block.AsMemory(0, count), cancellationToken);
}
