using System;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>
/// The imports of the native library KalDefinitionNative that the assembly calls, as its C
/// header declares them. Blittable parameters only: pointers, lengths and status codes. A
/// null host text goes in as a null pointer with length -1 and comes back as
/// <see cref="Status.NullText"/>.
/// </summary>
internal static unsafe partial class NativeMethods
{
    private const string Library = NativeLibraryLoader.LibraryName;

    static NativeMethods()
    {
        NativeLibraryLoader.Register();
    }

    [LibraryImport(Library)]
    internal static partial byte* kal_last_error_message(out int length);

    [LibraryImport(Library)]
    internal static partial long kal_last_error_index();

    [LibraryImport(Library)]
    internal static partial long kal_records_live_count();

    [LibraryImport(Library)]
    internal static partial Status kal_utf16_to_utf8(char* text, int textLength, byte* buffer, int capacity, out int length);

    [LibraryImport(Library)]
    internal static partial Status kal_item_create(
        char* id, int idLength, char* name, int nameLength, char* description, int descriptionLength, out IntPtr item);

    [LibraryImport(Library)]
    internal static partial Status kal_item_copy(IntPtr source, out IntPtr item);

    [LibraryImport(Library)]
    internal static partial void kal_item_destroy(IntPtr item);

    [LibraryImport(Library)]
    internal static partial Status kal_item_text_get(IntPtr item, ItemField field, char* buffer, int capacity, out int length);

    [LibraryImport(Library)]
    internal static partial Status kal_item_text_set(IntPtr item, ItemField field, char* text, int textLength);

    [LibraryImport(Library)]
    internal static partial Status kal_tree_create(out IntPtr root);

    [LibraryImport(Library)]
    internal static partial void kal_tree_destroy(IntPtr root);

    [LibraryImport(Library)]
    internal static partial IntPtr kal_node_item(IntPtr node);

    [LibraryImport(Library)]
    internal static partial Status kal_node_add_item(IntPtr node, IntPtr item, out IntPtr child);

    [LibraryImport(Library)]
    internal static partial Status kal_node_add_texts(
        IntPtr node, char* id, int idLength, char* name, int nameLength, char* description, int descriptionLength,
        out IntPtr child);

    [LibraryImport(Library)]
    internal static partial Status kal_node_find(IntPtr node, char* id, int idLength, out IntPtr found);

    [LibraryImport(Library)]
    internal static partial Status kal_node_read_file(IntPtr node, byte* path, int pathLength, out int boResult);

    [LibraryImport(Library)]
    internal static partial Status kal_node_write_file(IntPtr node, byte* path, int pathLength, out int boResult);

    [LibraryImport(Library)]
    internal static partial Status kal_node_read_stream(
        IntPtr node, delegate* unmanaged<IntPtr, byte*, int, int*, int> read, IntPtr context, out int boResult);

    [LibraryImport(Library)]
    internal static partial Status kal_node_write_stream(
        IntPtr node, delegate* unmanaged<IntPtr, int*, int> writable, delegate* unmanaged<IntPtr, byte*, int, int> write,
        IntPtr context, out int boResult);

    [LibraryImport(Library)]
    internal static partial Status kal_node_children_count(IntPtr node, out int count, out long keyUnitsMost);

    [LibraryImport(Library)]
    internal static partial Status kal_node_children_get(
        IntPtr node, char* keys, long keyCapacity, int* keyLengths, IntPtr* children, int capacity);
}
