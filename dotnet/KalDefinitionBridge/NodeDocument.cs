using System;
using System.IO;

namespace kal.bridge.definition;

/// <summary>The node handle's load and save members.</summary>
public partial class Node
{
    /// <summary>
    /// Loads the document in <paramref name="fileName"/> into this node: true when it was read,
    /// false when the file could not be read or the document was refused (the node is then
    /// unchanged).
    /// </summary>
    /// <param name="fileName">The file's name.</param>
    /// <returns>True when the document was read into the node.</returns>
    /// <exception cref="ArgumentNullException"><paramref name="fileName"/> is null.</exception>
    /// <exception cref="ArgumentException"><paramref name="fileName"/> holds an unpaired surrogate.</exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    /// <exception cref="InvalidOperationException">The tree is being loaded or saved through a stream (from one of its callbacks).</exception>
    public unsafe bool boRead(string fileName)
    {
        (Status Status, bool Read) result;
        using (RecordLease lease = Lease())
        {
            result = HostText.WithUtf8(fileName, (path, length) =>
            {
                Status status = NativeMethods.kal_node_read_file(m_tree.TreePointer, m_pNode, path, length, out int boRead);
                return (status, boRead != 0);
            });
            Ensure.Ok(lease.Changed(result.Status));
        }
        GC.KeepAlive(this);
        return result.Read;
    }

    /// <summary>
    /// Loads the document that <paramref name="stream"/> holds, read to its end through one
    /// 1024-byte array with Read(array, 0, 1024), into this node; the stream is left open.
    /// An exception of the stream reaches the caller unchanged, and the node is then unchanged.
    /// </summary>
    /// <param name="stream">The stream the document is read from.</param>
    /// <returns>True when the document was read into the node; false when it was refused or the stream cannot be read.</returns>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    /// <exception cref="InvalidOperationException">The tree is being loaded or saved through a stream (from one of its callbacks).</exception>
    public bool boRead(Stream stream)
    {
        bool boResult;
        using (DocumentReader reader = ReaderOpen(null))
        {
            boResult = HostStreamTransfer.Read(stream, reader);
        }
        GC.KeepAlive(this);
        return boResult;
    }

    /// <summary>Saves this node's tree to <paramref name="fileName"/>, replacing the file whole; true when written.</summary>
    /// <param name="fileName">The file's name.</param>
    /// <returns>True when the file was written; false when it could not be (the old file is then as it was).</returns>
    /// <exception cref="ArgumentNullException"><paramref name="fileName"/> is null.</exception>
    /// <exception cref="ArgumentException"><paramref name="fileName"/> holds an unpaired surrogate.</exception>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public bool boWrite(string fileName)
    {
        Status status = FileSave(fileName);
        if (status is Status.FileAccessDenied or Status.FileDirectoryNotFound or Status.FilePathTooLong or Status.FileFailed)
        {
            return false;
        }
        Ensure.Ok(status);
        return true;
    }

    /// <summary>
    /// Saves this node's tree to <paramref name="stream"/> in blocks of at most 1024 bytes, each
    /// with WriteAsync(array, 0, n) waited for; the stream is left open and not flushed. An
    /// exception of the stream reaches the caller unchanged.
    /// </summary>
    /// <param name="stream">The stream the document is written to.</param>
    /// <returns>True when the whole document was written; false when the stream cannot be written.</returns>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    public bool boWrite(Stream stream)
    {
        bool boResult;
        using (DocumentWriter writer = WriterOpen())
        {
            boResult = HostStreamTransfer.Write(writer, stream);
        }
        GC.KeepAlive(this);
        return boResult;
    }

    // The status of a save of the tree to the file `path`.
    private unsafe Status FileSave(string path)
    {
        Status status;
        using (Lease())
        {
            status = HostText.WithUtf8(path, (utf8, length) => NativeMethods.kal_node_save_file(m_tree.TreePointer, m_pNode, utf8, length));
        }
        GC.KeepAlive(this);
        return status;
    }

    private DocumentReader ReaderOpen(DefinitionReadSettings? settings)
    {
        using (Lease())
        {
            return DocumentReader.Open(m_tree, m_pNode, settings, HandleName);
        }
    }

    private DocumentWriter WriterOpen()
    {
        using (Lease())
        {
            return DocumentWriter.Open(m_tree, m_pNode, HandleName);
        }
    }
}
