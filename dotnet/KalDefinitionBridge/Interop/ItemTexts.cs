using System;

namespace kal.bridge.definition;

/// <summary>
/// The identifier and name a walk brought along with a node, and the tree's change count they
/// belong to; a handle keeps them by value. Default: nothing brought.
/// </summary>
internal readonly struct BroughtTexts(string? id, string? name, long changes)
{
    internal string? Id { get; } = id;

    internal string? Name { get; } = name;

    internal long Changes { get; } = changes;
}

/// <summary>
/// The texts of an item record as both handles read and write them: the item's own handle and
/// the node's (which reaches its item without making a handle for it).
/// </summary>
internal static unsafe class ItemTexts
{
    /// <summary>
    /// The text <paramref name="brought"/> holds for <paramref name="field"/>; null when there
    /// is none to use. While nothing changed the tree since the walk, the record is there, so
    /// no native call is needed: only a disposed tree is refused (by the caller's lease, on the
    /// null).
    /// </summary>
    internal static string? Brought(RecordOwner owner, in BroughtTexts brought, ItemField field)
    {
        string? text = field switch
        {
            ItemField.Id => brought.Id,
            ItemField.Name => brought.Name,
            _ => null,
        };
        return text is not null && brought.Changes == owner.Changes && !owner.IsClosed ? text : null;
    }

    /// <summary>Replaces one text of <paramref name="item"/> of <paramref name="tree"/> (zero: a free-standing item), under <paramref name="lease"/>.</summary>
    internal static void Set(in RecordLease lease, IntPtr tree, IntPtr item, ItemField field, string value)
    {
        fixed (char* pValue = value)
        {
            Ensure.Ok(lease.Changed(NativeMethods.kal_item_text_set(tree, item, field, pValue, HostText.Length(value))));
        }
    }
}
