using System;

namespace kal.bridge.definition;

/// <summary>
/// Host strings to and from the native library. Strings go in pinned, as pointer and length
/// (-1 for null, which the native side refuses in its order of conversion). Results come out
/// into a buffer on the stack, so a short text costs one native call; a longer one is asked
/// for again with a buffer of the size the first call reported.
/// </summary>
internal static unsafe class HostText
{
    private const int StackUnits = 256;
    private const int StackBytes = 1024;

    /// <summary>The length the native side takes for <paramref name="text"/>: -1 for null.</summary>
    internal static int Length(string? text) => text is null ? -1 : text.Length;

    /// <summary>One text of a native item of <paramref name="tree"/> (zero: a free-standing item).</summary>
    internal static string ItemTextGet(IntPtr tree, IntPtr item, ItemField field) => TextOut(tree, item, field, &ItemText)!;

    /// <summary>The key of <paramref name="node"/> in its parent; null for the root.</summary>
    internal static string? NodeKeyGet(IntPtr tree, IntPtr node) => TextOut(tree, node, ItemField.Id, &NodeKey);

    // A text a native call converts out, through a buffer on the stack and then one of the
    // size it reported; null when the call reports the length -1 (no text).
    private static string? TextOut(
        IntPtr tree, IntPtr record, ItemField field, delegate*<IntPtr, IntPtr, ItemField, char*, int, out int, Status> call)
    {
        char* buffer = stackalloc char[StackUnits];
        if (Ensure.Fits(call(tree, record, field, buffer, StackUnits, out int length)))
        {
            return length < 0 ? null : new string(buffer, 0, length);
        }
        char[] units = new char[length];
        fixed (char* pUnits = units)
        {
            Ensure.Ok(call(tree, record, field, pUnits, length, out _));
        }
        return new string(units);
    }

    private static Status ItemText(IntPtr tree, IntPtr item, ItemField field, char* buffer, int capacity, out int length) =>
        NativeMethods.kal_item_text_get(tree, item, field, buffer, capacity, out length);

    // A key is no field of an item: `field` is passed over.
    private static Status NodeKey(IntPtr tree, IntPtr node, ItemField field, char* buffer, int capacity, out int length) =>
        NativeMethods.kal_node_key(tree, node, buffer, capacity, out length);

    /// <summary>
    /// Calls <paramref name="use"/> with the UTF-8 form of <paramref name="text"/> made by the
    /// product's converter, which refuses null and unpaired surrogates.
    /// </summary>
    internal static T WithUtf8<T>(string? text, Utf8Use<T> use)
    {
        byte* stackBuffer = stackalloc byte[StackBytes];
        fixed (char* pText = text)
        {
            int textLength = Length(text);
            if (Ensure.Fits(NativeMethods.kal_utf16_to_utf8(pText, textLength, stackBuffer, StackBytes, out int length)))
            {
                return use(stackBuffer, length);
            }
            byte[] heapBuffer = new byte[length];
            fixed (byte* pHeap = heapBuffer)
            {
                Ensure.Ok(NativeMethods.kal_utf16_to_utf8(pText, textLength, pHeap, length, out _));
                return use(pHeap, length);
            }
        }
    }

    internal delegate T Utf8Use<T>(byte* utf8, int length);
}
