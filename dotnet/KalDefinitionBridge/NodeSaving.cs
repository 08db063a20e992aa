using System;
using System.IO;
using System.Threading;
using System.Threading.Tasks;

namespace kal.bridge.definition;

/// <summary>The node's save members in .NET style: done, or an exception that says why not.</summary>
public partial class Node
{
    /// <summary>
    /// Saves this node's tree to the file <paramref name="path"/> by the same atomic replace as
    /// <see cref="boWrite(string)"/>: the new document goes to a new file beside it, which is
    /// flushed and renamed over the target, so after a failure the old file is as it was.
    /// </summary>
    /// <exception cref="ArgumentNullException"><paramref name="path"/> is null.</exception>
    /// <exception cref="ArgumentException"><paramref name="path"/> is empty, or holds an unpaired surrogate.</exception>
    /// <exception cref="DirectoryNotFoundException">A directory of the path does not exist.</exception>
    /// <exception cref="UnauthorizedAccessException">The file may not be written (a read-only file, one of another user, a directory).</exception>
    /// <exception cref="PathTooLongException">The path, or a name in it, is too long.</exception>
    /// <exception cref="IOException">Any other failure of the system (no space left, a read-only file system); the message names the file and gives the system's text.</exception>
    /// <param name="path">The file's path.</param>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public void Save(string path)
    {
        _ = path ?? throw new ArgumentNullException(nameof(path));
        if (path.Length == 0)
        {
            throw new ArgumentException("The path is empty.", nameof(path));
        }
        Ensure.Ok(FileSave(path));
    }

    /// <summary>
    /// Writes this node's tree to <paramref name="stream"/> in blocks of up to 64 KiB with
    /// Write; the stream is left open and not flushed. An exception of the stream reaches the
    /// caller unchanged; the blocks written before it stay written.
    /// </summary>
    /// <exception cref="ArgumentNullException"><paramref name="stream"/> is null.</exception>
    /// <param name="stream">The stream the document is written to.</param>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public void Save(Stream stream)
    {
        _ = stream ?? throw new ArgumentNullException(nameof(stream));
        using DocumentWriter writer = WriterOpen();
        byte[] block = new byte[DocumentBlock.Size];
        for (int count; (count = writer.Next(block)) != 0;)
        {
            stream.Write(block, 0, count);
        }
        GC.KeepAlive(this);
    }

    /// <summary>
    /// As <see cref="Save(Stream)"/>, awaiting the stream's WriteAsync for each block: no thread
    /// waits on the stream, and the continuations do not need the caller's synchronization
    /// context. The tree refuses changes until the returned task has completed.
    /// <paramref name="cancellationToken"/> is passed to every write and looked at before each:
    /// a cancelled save throws <see cref="OperationCanceledException"/> and leaves in the stream
    /// the blocks written before it, the start of the document, which is then incomplete.
    /// </summary>
    /// <exception cref="ArgumentNullException"><paramref name="stream"/> is null.</exception>
    /// <exception cref="OperationCanceledException"><paramref name="cancellationToken"/> was cancelled (from the task).</exception>
    /// <param name="stream">The stream the document is written to.</param>
    /// <param name="cancellationToken">What cancels the save; none by default.</param>
    /// <returns>A task that completes once the whole document is written.</returns>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public Task SaveAsync(Stream stream, CancellationToken cancellationToken = default)
    {
        _ = stream ?? throw new ArgumentNullException(nameof(stream));
        return SavedAsync(WriterOpen(), stream, cancellationToken);
    }

    private static async Task SavedAsync(DocumentWriter writer, Stream stream, CancellationToken cancellationToken)
    {
        using (writer)
        {
            byte[] block = new byte[DocumentBlock.Size];
            for (int count; (count = writer.Next(block)) != 0;)
            {
                cancellationToken.ThrowIfCancellationRequested();
                await StreamBlocks.WriteAsync(stream, block, count, cancellationToken).ConfigureAwait(false);
            }
        }
    }
}

/// <summary>The block of the .NET-style stream members: what the native writer hands out at most.</summary>
internal static class DocumentBlock
{
    internal const int Size = 64 * 1024;
}
