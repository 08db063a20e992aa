using System;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>The imports for a node's parent, key and children, and for whole subtrees (see the C header's sections on both).</summary>
internal static unsafe partial class NativeMethods
{
    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_parent(IntPtr tree, IntPtr node, out IntPtr parent);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_key(IntPtr tree, IntPtr node, char* buffer, int capacity, out int length);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_child_count(IntPtr tree, IntPtr node, out int count);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_child_get(IntPtr tree, IntPtr node, char* key, int keyLength, out IntPtr child);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_children_list(IntPtr tree, IntPtr node, IntPtr* children, int capacity, out int count);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_remove(IntPtr tree, IntPtr node, out int boRemoved);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_clone(IntPtr tree, IntPtr node, out IntPtr copyTree);

    [DllImport(Library, ExactSpelling = true)]
    internal static extern Status kal_node_equal(IntPtr treeA, IntPtr a, IntPtr treeB, IntPtr b, out int boEqual);
}
