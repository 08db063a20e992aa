using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>
/// One children() call in two native calls: the number of children and the room their keys
/// take, then one call that fills a block of native memory with the keys (UTF-16, back to
/// back), their lengths and the children. The dictionary is made at its final size, one
/// borrowing handle per child, in key order.
/// </summary>
internal static unsafe class ChildrenCall
{
    /// <summary>The children of <paramref name="node"/>, a record of <paramref name="tree"/>.</summary>
    internal static Dictionary<string, Node> Children(TreeOwner tree, IntPtr node)
    {
        Ensure.Ok(NativeMethods.kal_node_children_count(tree.TreePointer, node, out int count, out long keyUnitsMost));
        var dictionary = new Dictionary<string, Node>(count);
        if (count == 0)
        {
            return dictionary;
        }
        // Pointers first, then the lengths, then the keys: each part aligned for its type.
        long pointerBytes = (long)count * sizeof(IntPtr);
        long lengthBytes = (long)count * sizeof(int);
        IntPtr block = Marshal.AllocHGlobal(new IntPtr(pointerBytes + lengthBytes + keyUnitsMost * sizeof(char)));
        try
        {
            var children = (IntPtr*)block;
            var lengths = (int*)((byte*)block + pointerBytes);
            var keys = (char*)((byte*)lengths + lengthBytes);
            Ensure.Ok(NativeMethods.kal_node_children_get(tree.TreePointer, node, keys, keyUnitsMost, lengths, children, count));
            for (int i = 0; i < count; ++i)
            {
                dictionary.Add(new string(keys, 0, lengths[i]), new Node(tree, children[i]));
                keys += lengths[i];
            }
        }
        finally
        {
            Marshal.FreeHGlobal(block);
        }
        return dictionary;
    }
}
