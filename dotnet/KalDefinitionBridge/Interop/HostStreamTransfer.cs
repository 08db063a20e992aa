using System;
using System.IO;
using System.Threading;
using System.Threading.Tasks;

namespace kal.bridge.definition;

/// <summary>
/// The host API's stream load and save (boRead(Stream), boWrite(Stream)) over the native
/// reader and writer: every transfer goes through one 1024-byte array of the call, and no
/// native frame is on the stack while the stream runs, so nothing native calls back into
/// managed code.
/// </summary>
/// <remarks>
/// The calls the stream sees: a load asks CanRead and then Read(array, 0, 1024) until the
/// stream ends (a count of 0) or the reader has refused the input; a save puts the document
/// into the array, and each time it is full with one byte more to come asks CanWrite and
/// writes the 1024 bytes with WriteAsync(array, 0, 1024), waited for; at the end it writes what
/// is left (also nothing). A stream that cannot be written takes no more blocks, and the save
/// is then false.
/// </remarks>
internal static class HostStreamTransfer
{
    private const int BlockSize = 1024;

    /// <summary>Reads <paramref name="stream"/> into <paramref name="reader"/>; true when the document was merged.</summary>
    /// <exception cref="InvalidOperationException">Read returned a count outside 0 to 1024.</exception>
    internal static bool Read(Stream stream, DocumentReader reader)
    {
        byte[] transfer = new byte[BlockSize];
        while (stream.CanRead)
        {
            int count = stream.Read(transfer, 0, BlockSize);
            if ((uint)count > BlockSize)
            {
                throw new InvalidOperationException(
                    $"Stream.Read returned a count of {count} when asked for {BlockSize} bytes; a count from 0 to {BlockSize} was expected.");
            }
            if (count == 0 || !reader.Feed(new ReadOnlySpan<byte>(transfer, 0, count)))
            {
                break;
            }
        }
        return reader.TryFinish();
    }

    /// <summary>Writes the document of <paramref name="writer"/> to <paramref name="stream"/>; true when all of it went.</summary>
    internal static bool Write(DocumentWriter writer, Stream stream)
    {
        byte[] block = new byte[DocumentBlock.Size];
        byte[] transfer = new byte[BlockSize];
        int pending = 0;
        bool written = true;
        for (int count; written && (count = writer.Next(block)) != 0;)
        {
            for (int at = 0; at < count;)
            {
                if (pending == BlockSize - 1)
                {
                    if (!stream.CanWrite)
                    {
                        written = false;
                        break;
                    }
                    transfer[pending] = block[at++];
                    WriteWaited(stream, transfer, BlockSize);
                    pending = 0;
                    continue;
                }
                int taken = Math.Min(BlockSize - 1 - pending, count - at);
                Buffer.BlockCopy(block, at, transfer, pending, taken);
                pending += taken;
                at += taken;
            }
        }
        WriteWaited(stream, transfer, pending);
        return written;
    }

    // Starts the write on this thread with neither the caller's synchronization context nor its
    // task scheduler current, so that what the write awaits resumes on the thread pool, and
    // waits for it: on a context or scheduler that runs its work on this very thread (a UI
    // thread, a one-thread scheduler) it would otherwise wait for itself.
    private static void WriteWaited(Stream stream, byte[] transfer, int count)
    {
        var start = new Task<Task>(static state => ((WriteCall)state!).Start(), new WriteCall(stream, transfer, count));
        SynchronizationContext? callerContext = SynchronizationContext.Current;
        SynchronizationContext.SetSynchronizationContext(null);
        try
        {
            start.RunSynchronously(TaskScheduler.Default);
        }
        finally
        {
            SynchronizationContext.SetSynchronizationContext(callerContext);
        }
        start.GetAwaiter().GetResult().GetAwaiter().GetResult();
    }

    private sealed class WriteCall(Stream stream, byte[] transfer, int count)
    {
        internal Task Start() => stream.WriteAsync(transfer, 0, count);
    }
}
