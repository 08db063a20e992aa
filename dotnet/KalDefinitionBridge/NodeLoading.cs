using System;
using System.IO;
using System.Text;
using System.Threading;
using System.Threading.Tasks;

namespace kal.bridge.definition;

/// <summary>The node's load members in .NET style: a new tree, or an exception that says why not.</summary>
public partial class Node
{
    /// <summary>
    /// Loads the document in the file <paramref name="path"/> into a new tree and returns its
    /// root, owning. The file is opened as <see cref="File.OpenRead(string)"/> opens it.
    /// </summary>
    /// <exception cref="ArgumentNullException"><paramref name="path"/> is null.</exception>
    /// <exception cref="ArgumentException"><paramref name="path"/> is empty.</exception>
    /// <exception cref="DefinitionReadException">The document was not accepted; its <see cref="DefinitionReadException.FileName"/> is <paramref name="path"/>.</exception>
    /// <exception cref="IOException">The file cannot be opened or read, as <see cref="File.OpenRead(string)"/> and <see cref="Stream.Read(byte[], int, int)"/> say: <see cref="FileNotFoundException"/>, <see cref="DirectoryNotFoundException"/> and the rest of the family.</exception>
    /// <exception cref="UnauthorizedAccessException">The file may not be read, or is a directory.</exception>
    /// <param name="path">The file's path.</param>
    /// <returns>The owning handle on the new root; the caller disposes it.</returns>
    public static Node Load(string path) => Load(path, null);

    /// <summary>As <see cref="Load(string)"/> within the limits of <paramref name="settings"/> (null: none).</summary>
    /// <param name="path">The file's path.</param>
    /// <param name="settings">The limits of the read; null for none.</param>
    /// <returns>The owning handle on the new root; the caller disposes it.</returns>
    /// <exception cref="ArgumentNullException"><paramref name="path"/> is null.</exception>
    /// <exception cref="ArgumentException"><paramref name="path"/> is empty.</exception>
    /// <exception cref="IOException">The file cannot be opened or read (<see cref="FileNotFoundException"/>, <see cref="DirectoryNotFoundException"/> and the rest of the family).</exception>
    /// <exception cref="UnauthorizedAccessException">The file may not be read, or is a directory.</exception>
    /// <exception cref="DefinitionReadException">The document was not accepted (its file name is <paramref name="path"/>), or it goes past a limit of <paramref name="settings"/>.</exception>
    public static Node Load(string path, DefinitionReadSettings? settings)
    {
        _ = path ?? throw new ArgumentNullException(nameof(path));
        using FileStream file = File.OpenRead(path);
        return Loaded(settings, path, file, null, default);
    }

    /// <summary>
    /// Loads the document that <paramref name="stream"/> holds, read to its end, into a new
    /// tree and returns its root, owning. The stream is read in blocks of 64 KiB and left open;
    /// a refused document is refused as soon as its input shows it, without reading further.
    /// An exception of the stream reaches the caller unchanged, and no tree is left behind.
    /// </summary>
    /// <exception cref="ArgumentNullException"><paramref name="stream"/> is null.</exception>
    /// <exception cref="DefinitionReadException">The document was not accepted.</exception>
    /// <param name="stream">The stream the document is read from.</param>
    /// <returns>The owning handle on the new root; the caller disposes it.</returns>
    public static Node Load(Stream stream) => Load(stream, null);

    /// <summary>As <see cref="Load(Stream)"/> within the limits of <paramref name="settings"/> (null: none).</summary>
    /// <param name="stream">The stream the document is read from.</param>
    /// <param name="settings">The limits of the read; null for none.</param>
    /// <returns>The owning handle on the new root; the caller disposes it.</returns>
    /// <exception cref="ArgumentNullException"><paramref name="stream"/> is null.</exception>
    /// <exception cref="DefinitionReadException">The document was not accepted, or it goes past a limit of <paramref name="settings"/>.</exception>
    public static Node Load(Stream stream, DefinitionReadSettings? settings)
    {
        _ = stream ?? throw new ArgumentNullException(nameof(stream));
        return Loaded(settings, null, stream, null, default);
    }

    /// <summary>
    /// Loads the document held in <paramref name="document"/> (in any encoding the reader
    /// accepts) into a new tree and returns its root, owning. The reader takes it in blocks of
    /// 64 KiB, as from a stream.
    /// </summary>
    /// <exception cref="DefinitionReadException">The document was not accepted.</exception>
    /// <param name="document">The document's bytes.</param>
    /// <returns>The owning handle on the new root; the caller disposes it.</returns>
    public static Node Load(ReadOnlySpan<byte> document) => Load(document, null);

    /// <summary>As <see cref="Load(ReadOnlySpan{byte})"/> within the limits of <paramref name="settings"/> (null: none).</summary>
    /// <param name="document">The document's bytes.</param>
    /// <param name="settings">The limits of the read; null for none.</param>
    /// <returns>The owning handle on the new root; the caller disposes it.</returns>
    /// <exception cref="DefinitionReadException">The document was not accepted, or it goes past a limit of <paramref name="settings"/>.</exception>
    public static Node Load(ReadOnlySpan<byte> document, DefinitionReadSettings? settings) =>
        Loaded(settings, null, null, null, document);

    /// <summary>As <see cref="Load(ReadOnlySpan{byte})"/>.</summary>
    /// <exception cref="ArgumentNullException"><paramref name="document"/> is null.</exception>
    /// <param name="document">The document's bytes.</param>
    /// <returns>The owning handle on the new root; the caller disposes it.</returns>
    /// <exception cref="DefinitionReadException">The document was not accepted.</exception>
    public static Node Load(byte[] document) => Load(document, null);

    /// <summary>As <see cref="Load(ReadOnlySpan{byte}, DefinitionReadSettings)"/>.</summary>
    /// <exception cref="ArgumentNullException"><paramref name="document"/> is null.</exception>
    /// <param name="document">The document's bytes.</param>
    /// <param name="settings">The limits of the read; null for none.</param>
    /// <returns>The owning handle on the new root; the caller disposes it.</returns>
    /// <exception cref="DefinitionReadException">The document was not accepted, or it goes past a limit of <paramref name="settings"/>.</exception>
    public static Node Load(byte[] document, DefinitionReadSettings? settings) =>
        Load(new ReadOnlySpan<byte>(document ?? throw new ArgumentNullException(nameof(document))), settings);

    /// <summary>
    /// As <see cref="Load(Stream)"/>, awaiting the stream's ReadAsync for each block: no thread
    /// waits on the stream, and the continuations do not need the caller's synchronization
    /// context. <paramref name="cancellationToken"/> is passed to every read and looked at
    /// before each: a cancelled load throws <see cref="OperationCanceledException"/> and leaves
    /// no tree behind; the stream stands wherever its reads left it.
    /// </summary>
    /// <exception cref="ArgumentNullException"><paramref name="stream"/> is null.</exception>
    /// <exception cref="DefinitionReadException">The document was not accepted.</exception>
    /// <exception cref="OperationCanceledException"><paramref name="cancellationToken"/> was cancelled.</exception>
    /// <param name="stream">The stream the document is read from.</param>
    /// <param name="cancellationToken">What cancels the load.</param>
    /// <returns>A task whose result is the owning handle on the new root.</returns>
    public static Task<Node> LoadAsync(Stream stream, CancellationToken cancellationToken) =>
        LoadAsync(stream, null, cancellationToken);

    /// <summary>As <see cref="LoadAsync(Stream, CancellationToken)"/>, without cancellation.</summary>
    /// <param name="stream">The stream the document is read from.</param>
    /// <returns>A task whose result is the owning handle on the new root.</returns>
    /// <exception cref="ArgumentNullException"><paramref name="stream"/> is null.</exception>
    /// <exception cref="DefinitionReadException">The document was not accepted (from the task).</exception>
    public static Task<Node> LoadAsync(Stream stream) => LoadAsync(stream, null, CancellationToken.None);

    /// <summary>As <see cref="LoadAsync(Stream, CancellationToken)"/> within the limits of <paramref name="settings"/> (null: none).</summary>
    /// <param name="stream">The stream the document is read from.</param>
    /// <param name="settings">The limits of the read; null for none.</param>
    /// <param name="cancellationToken">What cancels the load; none by default.</param>
    /// <returns>A task whose result is the owning handle on the new root.</returns>
    /// <exception cref="ArgumentNullException"><paramref name="stream"/> is null.</exception>
    /// <exception cref="DefinitionReadException">The document was not accepted, or it goes past a limit of <paramref name="settings"/> (from the task).</exception>
    /// <exception cref="OperationCanceledException"><paramref name="cancellationToken"/> was cancelled (from the task).</exception>
    public static Task<Node> LoadAsync(Stream stream, DefinitionReadSettings? settings, CancellationToken cancellationToken = default)
    {
        _ = stream ?? throw new ArgumentNullException(nameof(stream));
        return LoadedAsync(stream, settings, cancellationToken);
    }

    private static async Task<Node> LoadedAsync(Stream stream, DefinitionReadSettings? settings, CancellationToken cancellationToken)
    {
        var root = new Node();
        try
        {
            using (DocumentReader reader = root.ReaderOpen(settings))
            {
                byte[] block = new byte[DocumentBlock.Size];
                for (; ; )
                {
                    cancellationToken.ThrowIfCancellationRequested();
                    int count = await StreamBlocks.ReadAsync(stream, block, cancellationToken).ConfigureAwait(false);
                    if (count == 0 || !reader.Feed(new ReadOnlySpan<byte>(block, 0, count)))
                    {
                        break;
                    }
                }
                reader.Finish(null);
            }
        }
        catch
        {
            root.Dispose();
            throw;
        }
        return root;
    }

    /// <summary>
    /// Loads the document that <paramref name="text"/> holds into a new tree, as
    /// <see cref="Load(Stream)"/> loads its UTF-8 form behind a byte-order mark: an encoding the
    /// document declares must be UTF-8, and another is refused with
    /// <see cref="ReadStatus.UnsupportedEncoding"/> rather than read wrongly. The
    /// <see cref="DefinitionReadException.Offset"/> of a refusal counts the bytes of that form,
    /// the mark's three among them.
    /// </summary>
    /// <param name="text">The document.</param>
    /// <returns>The owning handle on the new root; the caller disposes it.</returns>
    /// <exception cref="ArgumentNullException"><paramref name="text"/> is null.</exception>
    /// <exception cref="ArgumentException"><paramref name="text"/> holds an unpaired surrogate.</exception>
    /// <exception cref="DefinitionReadException">The document was not accepted.</exception>
    public static Node Parse(string text) => Parse(text, null);

    /// <summary>As <see cref="Parse(string)"/> within the limits of <paramref name="settings"/>.</summary>
    /// <param name="text">The document.</param>
    /// <param name="settings">The limits of the read; null for none.</param>
    /// <returns>The owning handle on the new root; the caller disposes it.</returns>
    /// <exception cref="ArgumentNullException"><paramref name="text"/> is null.</exception>
    /// <exception cref="ArgumentException"><paramref name="text"/> holds an unpaired surrogate.</exception>
    /// <exception cref="DefinitionReadException">The document was not accepted, or it goes past a limit.</exception>
    public static Node Parse(string text, DefinitionReadSettings? settings)
    {
        Argument.NotNull(text, nameof(text));
        return Loaded(settings, null, null, text, default);
    }

    // A new tree from `stream`, `text` or else `document`.
    private static Node Loaded(
        DefinitionReadSettings? settings, string? fileName, Stream? stream, string? text, ReadOnlySpan<byte> document)
    {
        var root = new Node();
        try
        {
            using DocumentReader reader = root.ReaderOpen(settings);
            if (stream is not null)
            {
                FeedAll(stream, reader);
            }
            else if (text is not null)
            {
                FeedAll(text, reader);
            }
            else
            {
                FeedAll(document, reader);
            }
            reader.Finish(fileName);
        }
        catch
        {
            root.Dispose();
            throw;
        }
        return root;
    }

    // Hands the text's UTF-8 form over a block at a time, until the reader has refused the
    // input; no copy of the whole text is made.
    private static unsafe void FeedAll(string text, DocumentReader reader)
    {
        Encoder encoder = StrictUtf8.GetEncoder();
        // The text is decoded already: the mark makes the reader hold the document to UTF-8,
        // whatever its declaration says. A text that begins with one has it.
        if (text.Length == 0 || text[0] != '\uFEFF')
        {
            if (!reader.Feed(Utf8Mark))
            {
                return;
            }
        }
        byte[] block = new byte[DocumentBlock.Size];
        fixed (char* pText = text)
        fixed (byte* pBlock = block)
        {
            int at = 0;
            bool completed;
            do
            {
                int charsUsed;
                int bytesUsed;
                try
                {
                    encoder.Convert(pText + at, text.Length - at, pBlock, block.Length, flush: true, out charsUsed, out bytesUsed, out completed);
                }
                catch (EncoderFallbackException e)
                {
                    throw new ArgumentException($"The text holds an unpaired surrogate at index {at + e.Index}.", nameof(text), e);
                }
                at += charsUsed;
                if (!reader.Feed(new ReadOnlySpan<byte>(block, 0, bytesUsed)))
                {
                    return;
                }
            }
            while (!completed);
        }
    }

    private static readonly byte[] Utf8Mark = [0xEF, 0xBB, 0xBF];

    // Refuses an unpaired surrogate rather than putting a replacement character in its place.
    private static readonly UTF8Encoding StrictUtf8 = new(encoderShouldEmitUTF8Identifier: false, throwOnInvalidBytes: true);

    // Reads the stream to its end, or until the reader has refused the input.
    private static void FeedAll(Stream stream, DocumentReader reader)
    {
        byte[] block = new byte[DocumentBlock.Size];
        for (int count; (count = stream.Read(block, 0, block.Length)) != 0 && reader.Feed(new ReadOnlySpan<byte>(block, 0, count));)
        {
        }
    }

    // Hands the bytes over a block at a time, until the reader has refused the input.
    private static void FeedAll(ReadOnlySpan<byte> document, DocumentReader reader)
    {
        for (int at = 0; at < document.Length; at += DocumentBlock.Size)
        {
            if (!reader.Feed(document.Slice(at, Math.Min(DocumentBlock.Size, document.Length - at))))
            {
                break;
            }
        }
    }
}
