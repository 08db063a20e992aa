using System;

namespace kal.bridge.definition;

/// <summary>
/// The texts of an item record as both handles read and write them: the item's own handle and
/// the node's (which reaches its item without making a handle for it).
/// </summary>
internal static unsafe class ItemTexts
{
    /// <summary>
    /// The text a walk brought along for node <paramref name="index"/> of
    /// <paramref name="batch"/>; null when there is none to use. While nothing changed the tree
    /// since the batch, the record is there, so no native call is needed: only a disposed tree
    /// is refused (by the caller's lease, on the null).
    /// </summary>
    internal static string? Brought(RecordOwner owner, WalkBatch? batch, int index, ItemField field) =>
        batch is not null && batch.Changes == owner.Changes && !owner.IsClosed ? batch.Text(index, field) : null;

    /// <summary>Replaces one text of <paramref name="item"/>, counting the change. REQUIRES: a lease is held.</summary>
    internal static void Set(RecordOwner owner, IntPtr item, ItemField field, string value)
    {
        owner.Changed();
        fixed (char* pValue = value)
        {
            Ensure.Ok(NativeMethods.kal_item_text_set(owner.TreePointer, item, field, pValue, HostText.Length(value)));
        }
    }
}
