using System;
using System.Runtime.InteropServices;

// The native library is loaded from the assembly's folder or the system's, never from the
// current folder or PATH, where a planted file could stand in for it.
[assembly: DefaultDllImportSearchPaths(DllImportSearchPath.AssemblyDirectory | DllImportSearchPath.System32)]

namespace kal.bridge.definition;

/// <summary>
/// The imports of the native library KalDefinitionNative, as its C header declares them: the
/// assembly's, and the record count its tests read; the benchmarks use them too. Blittable
/// parameters only: pointers, lengths, status codes and outputs of those, so one [DllImport]
/// declaration serves every target framework and costs a pin and a call, as a generated import
/// would. No import takes a callback: nothing native calls back into managed code. A null host text goes in as a null pointer with length -1 and comes back as
/// <see cref="Status.NullText"/>.
/// </summary>
internal static unsafe partial class NativeMethods
{
    internal const string Library = "KalDefinitionNative";

    [DllImport(Library, ExactSpelling = true)]
    internal static extern byte* kal_version(out int length);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern byte* kal_last_error_message(out int length);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern long kal_records_live_count();

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_utf16_to_utf8(char* text, int textLength, byte* buffer, int capacity, out int length);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_item_create(
        char* id, int idLength, char* name, int nameLength, char* description, int descriptionLength, out IntPtr item);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_item_copy(IntPtr tree, IntPtr source, out IntPtr item);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern void kal_item_destroy(IntPtr item);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_item_text_get(IntPtr tree, IntPtr item, ItemField field, char* buffer, int capacity, out int length);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_item_text_set(IntPtr tree, IntPtr item, ItemField field, char* text, int textLength);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_tree_create(out IntPtr tree);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern void kal_tree_destroy(IntPtr tree);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern IntPtr kal_tree_root(IntPtr tree);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern IntPtr kal_node_item(IntPtr node);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_add_item(IntPtr tree, IntPtr node, IntPtr itemTree, IntPtr item, out IntPtr child);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_add_texts(
        IntPtr tree, IntPtr node, char* id, int idLength, char* name, int nameLength, char* description, int descriptionLength,
        out IntPtr child);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_find(IntPtr tree, IntPtr node, char* id, int idLength, out IntPtr found);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_read_file(IntPtr tree, IntPtr node, byte* path, int pathLength, out int boResult);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_children_count(IntPtr tree, IntPtr node, out int count, out long keyUnitsMost);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_children_get(
        IntPtr tree, IntPtr node, char* keys, long keyCapacity, int* keyLengths, IntPtr* children, int capacity);

    // Loading and saving through memory: the reader the host feeds, the writer that hands out
    // blocks, the save to a file that says why it failed.

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_reader_create(IntPtr tree, IntPtr node, ReadLimits* limits, out IntPtr reader);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_reader_feed(IntPtr reader, byte* bytes, int count, out int boMore);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_reader_finish(IntPtr reader, out ReadResult result);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern void kal_reader_destroy(IntPtr reader);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_writer_create(IntPtr tree, IntPtr node, out IntPtr writer);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_writer_next(IntPtr writer, out byte* bytes, out int count);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern void kal_writer_destroy(IntPtr writer);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_save_file(IntPtr tree, IntPtr node, byte* path, int pathLength);
}

/// <summary>kal_read_limits: a negative limit is none.</summary>
[StructLayout(LayoutKind.Sequential)]
internal struct ReadLimits
{
    internal long InputBytesMax;
    internal long TextBytesMax;
    internal long DepthMax;
    internal long NodesMax;
}

/// <summary>kal_read_result: status 0 for a document read; the message belongs to the reader.</summary>
[StructLayout(LayoutKind.Sequential)]
internal unsafe struct ReadResult
{
    internal int Status;
    internal long Line;
    internal long Column;
    internal long Offset;
    internal byte* Message;
    internal int MessageLength;
}
