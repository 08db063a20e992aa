using System;
using System.Diagnostics;

namespace kal.bridge.definition;

/// <summary>
/// A handle on one native item record: an identifier, a name and a description.
/// </summary>
/// <remarks>
/// An owning handle (made by the copy or the three-text constructor) releases its record on
/// its first <see cref="Dispose()"/>; later disposals do nothing. A borrowing handle (the
/// item of a node, from <see cref="Node.item"/>) releases nothing and stays usable while its
/// tree lives and its node is in the tree. A record no handle can reach any more is released
/// when it is collected; Dispose releases it at once. Members called once the record's owner is disposed, or once the node
/// that holds the item was removed, throw <see cref="ObjectDisposedException"/>. The handle
/// keeps no copy of the texts; every read and write goes to the record, except that the item
/// of a node from <see cref="Node.Descendants"/> reads its identifier and name from what the
/// walk brought along while the tree is unchanged. Handles on one record are equal. The item
/// of a node follows its tree's rules for threads (see <see cref="Node"/>); a free-standing
/// item is used by one thread at a time.
/// </remarks>
[DebuggerDisplay("{ToString(),nq}")]
public class Item : IDisposable, IEquatable<Item>
{
    private const string HandleName = "kal.bridge.definition.Item";

    /// <summary>What <see cref="ToString"/> shows while a change on another thread keeps the record.</summary>
    internal const string Busy = "(being changed)";

    private readonly RecordOwner m_owner;
    // For a node's item, found from the node on its first native use.
    private IntPtr m_pItem;
    // The node that holds the item; zero for a free-standing item.
    private readonly IntPtr m_pNode;
    private long m_removalsSeen;
    private readonly BroughtTexts m_brought;
    private readonly bool m_boDelete;

    /// <summary>A new record with a copy of the texts of <paramref name="item"/>'s record; owning.</summary>
    /// <param name="item">The item whose texts are copied: free-standing or a node's.</param>
    /// <exception cref="NullReferenceException"><paramref name="item"/> is null.</exception>
    /// <exception cref="ObjectDisposedException"><paramref name="item"/>'s record was released, or its node removed.</exception>
    public Item(Item item)
    {
        var owner = new ItemOwner();
        RecordLease source = item.Lease();
        IntPtr copy;
        try
        {
            Ensure.Ok(NativeMethods.kal_item_copy(item.TreePointer, item.RecordPointer, out copy));
        }
        finally
        {
            source.Dispose();
        }
        GC.KeepAlive(item);
        m_owner = owner;
        m_pItem = owner.Adopt(copy);
        m_boDelete = true;
    }

    /// <summary>
    /// A new record holding the three texts; owning. The texts are converted in the order
    /// <paramref name="description"/>, <paramref name="name"/>, <paramref name="id"/>.
    /// </summary>
    /// <param name="id">The identifier.</param>
    /// <param name="name">The name.</param>
    /// <param name="description">The description.</param>
    /// <exception cref="ArgumentNullException">A text is null.</exception>
    /// <exception cref="ArgumentException">A text holds an unpaired surrogate.</exception>
    public unsafe Item(string id, string name, string description)
    {
        var owner = new ItemOwner();
        IntPtr record;
        fixed (char* pId = id, pName = name, pDescription = description)
        {
            Ensure.Ok(NativeMethods.kal_item_create(
                pId, HostText.Length(id), pName, HostText.Length(name), pDescription, HostText.Length(description),
                out record));
        }
        m_owner = owner;
        m_pItem = owner.Adopt(record);
        m_boDelete = true;
    }

    /// <summary>
    /// A borrowing handle on the item of the node at <paramref name="pNode"/>, there at removal
    /// count <paramref name="removalsSeen"/>, with the texts a walk brought along, if any.
    /// </summary>
    internal Item(TreeOwner tree, IntPtr pNode, long removalsSeen, in BroughtTexts brought)
    {
        m_owner = tree;
        m_pNode = pNode;
        m_removalsSeen = removalsSeen;
        m_brought = brought;
        m_boDelete = false;
    }

    /// <summary>The record's identifier. A write that throws leaves the text unchanged.</summary>
    /// <value>The identifier; never null.</value>
    /// <exception cref="ObjectDisposedException">The record was released, or its node removed.</exception>
    /// <exception cref="ArgumentNullException">The value written is null.</exception>
    /// <exception cref="ArgumentException">
    /// The value written holds an unpaired surrogate, or the record holds text that is not UTF-8.
    /// </exception>
    public string Id
    {
        get => TextGet(ItemField.Id);
        set => TextSet(ItemField.Id, value);
    }

    /// <summary>The record's name; as <see cref="Id"/>.</summary>
    /// <value>The name; never null.</value>
    /// <exception cref="ObjectDisposedException">The record was released, or its node removed.</exception>
    /// <exception cref="ArgumentNullException">The value written is null.</exception>
    /// <exception cref="ArgumentException">
    /// The value written holds an unpaired surrogate, or the record holds text that is not UTF-8.
    /// </exception>
    public string Name
    {
        get => TextGet(ItemField.Name);
        set => TextSet(ItemField.Name, value);
    }

    /// <summary>The record's description; as <see cref="Id"/>.</summary>
    /// <value>The description; never null.</value>
    /// <exception cref="ObjectDisposedException">The record was released, or its node removed.</exception>
    /// <exception cref="ArgumentNullException">The value written is null.</exception>
    /// <exception cref="ArgumentException">
    /// The value written holds an unpaired surrogate, or the record holds text that is not UTF-8.
    /// </exception>
    public string Description
    {
        get => TextGet(ItemField.Description);
        set => TextSet(ItemField.Description, value);
    }

    /// <summary>The tree that holds the record, as native calls take it; zero for a free-standing item.</summary>
    internal IntPtr TreePointer => m_owner.TreePointer;

    /// <summary>The record, for the node handle's members; valid while <see cref="Lease"/> is held.</summary>
    internal IntPtr RecordPointer => m_pItem != IntPtr.Zero ? m_pItem : m_pItem = NativeMethods.kal_node_item(m_pNode);

    /// <summary>The identifier, for a person to read.</summary>
    /// <returns>The identifier, or what stands for it.</returns>
    /// <remarks>
    /// Never throws: a handle whose record is gone shows "(removed or disposed)", an identifier
    /// that is not UTF-8 "(identifier not UTF-8)", a record a change on another thread is
    /// making "(being changed)".
    /// </remarks>
    public override string ToString() => IdShown();

    /// <summary>Whether <paramref name="other"/> is a handle on the same record.</summary>
    /// <param name="other">Another item handle, or null.</param>
    /// <returns>True when both handles are on one record; false for null, and once the records are gone.</returns>
    /// <remarks>Never throws.</remarks>
    public bool Equals(Item? other) =>
        other is not null && ReferenceEquals(m_owner, other.m_owner) && Identity == other.Identity
        && (m_pNode == IntPtr.Zero || m_owner.SameRecord(m_pNode, m_removalsSeen, other.m_removalsSeen));

    /// <summary>Whether <paramref name="obj"/> is an item handle on the same record.</summary>
    /// <param name="obj">Any object, or null.</param>
    /// <returns>True when <paramref name="obj"/> is an <see cref="Item"/> on the same record.</returns>
    /// <remarks>Never throws.</remarks>
    public override bool Equals(object? obj) => Equals(obj as Item);

    /// <summary>A hash code, the same for every handle on one record.</summary>
    /// <returns>The hash code.</returns>
    /// <remarks>Never throws.</remarks>
    public override int GetHashCode() => Identity.GetHashCode();

    /// <summary>Releases an owned record on the first call; does nothing for a borrowing handle.</summary>
    /// <remarks>Never throws; later calls do nothing.</remarks>
    public void Dispose()
    {
        Dispose(true);
        GC.SuppressFinalize(this);
        GC.KeepAlive(this);
    }

    /// <summary>true: releases an owned record once; false: releases nothing.</summary>
    protected virtual void Dispose(bool disposing)
    {
        if (disposing && m_boDelete)
        {
            m_owner.Dispose();
        }
    }

    /// <summary>
    /// The guard every member reaches the record through, for one call: refuses a disposed owner
    /// and a removed node; a change reports its status to <see cref="RecordLease.Changed"/>.
    /// </summary>
    internal RecordLease Lease() => new(m_owner, HandleName, m_pNode, ref m_removalsSeen);

    /// <summary>The identifier as <see cref="ToString"/> shows it.</summary>
    internal string IdShown()
    {
        try
        {
            return Id;
        }
        catch (ObjectDisposedException)
        {
            return "(removed or disposed)";
        }
        catch (InvalidOperationException)
        {
            return Busy;
        }
        catch (ArgumentException)
        {
            return "(identifier not UTF-8)";
        }
    }

    // What tells records of one owner apart: the node for a node's item, else the item.
    private IntPtr Identity => m_pNode != IntPtr.Zero ? m_pNode : m_pItem;

    private string TextGet(ItemField field) => ItemTexts.Brought(m_owner, m_brought, field) ?? RecordText(field);

    private string RecordText(ItemField field)
    {
        string text;
        using (Lease())
        {
            text = HostText.ItemTextGet(m_owner.TreePointer, RecordPointer, field);
        }
        GC.KeepAlive(this);
        return text;
    }

    private void TextSet(ItemField field, string value)
    {
        using (RecordLease lease = Lease())
        {
            ItemTexts.Set(lease, m_owner.TreePointer, RecordPointer, field, value);
        }
        GC.KeepAlive(this);
    }
}
