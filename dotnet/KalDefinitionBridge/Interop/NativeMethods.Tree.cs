using System;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>The imports for editing and walking a tree (see the C header's sections on both).</summary>
internal static unsafe partial class NativeMethods
{
    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_child_add(
        IntPtr tree, IntPtr node, char* key, int keyLength, IntPtr itemTree, IntPtr item, out IntPtr child);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_child_remove(IntPtr tree, IntPtr node, char* key, int keyLength, out int boRemoved);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_child_move(
        IntPtr tree, IntPtr node, char* key, int keyLength, IntPtr newParent, char* newKey, int newKeyLength);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern long kal_tree_removal_count(IntPtr tree);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_tree_node_removed(IntPtr tree, IntPtr node, long removalsSeen, out int boRemoved);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_walk_create(IntPtr tree, IntPtr node, int boSelf, out IntPtr walk);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_walk_next(
        IntPtr walk, IntPtr* nodes, int capacity, char* texts, int textCapacity, int* textLengths, out int count);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern void kal_walk_destroy(IntPtr walk);
}
