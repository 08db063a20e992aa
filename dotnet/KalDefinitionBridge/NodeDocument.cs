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
        m_tree.Changed();
        return FileCall(fileName, static (tree, node, path, length) =>
        {
            Ensure.Ok(NativeMethods.kal_node_read_file(tree, node, path, length, out int boResult));
            return boResult != 0;
        });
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
        var call = new StreamCall(stream);
        bool boResult;
        using (Lease())
        {
            m_tree.Changed();
            boResult = call.Read(m_tree.TreePointer, m_pNode);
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
    public unsafe bool boWrite(string fileName) => FileCall(fileName, static (_, node, path, length) =>
    {
        Ensure.Ok(NativeMethods.kal_node_write_file(node, path, length, out int boResult));
        return boResult != 0;
    });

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
        var call = new StreamCall(stream);
        bool boResult;
        using (Lease())
        {
            boResult = call.Write(m_tree.TreePointer, m_pNode);
        }
        GC.KeepAlive(this);
        return boResult;
    }

    private unsafe delegate bool PathCall(IntPtr tree, IntPtr node, byte* path, int length);

    private unsafe bool FileCall(string fileName, PathCall call)
    {
        bool boResult;
        using (Lease())
        {
            boResult = HostText.WithUtf8(fileName, (path, length) => call(m_tree.TreePointer, m_pNode, path, length));
        }
        GC.KeepAlive(this);
        return boResult;
    }
}
