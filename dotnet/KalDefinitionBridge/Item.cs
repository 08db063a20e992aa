using System;

namespace kal.bridge.definition;

/// <summary>
/// A handle on one native item record: an identifier, a name and a description.
/// </summary>
/// <remarks>
/// An owning handle (made by the copy or the three-text constructor) releases its record on
/// its first <see cref="Dispose()"/>; later disposals do nothing. A borrowing handle (the
/// item of a node, from <see cref="Node.item"/>) releases nothing and stays usable while its
/// tree lives. Collection of a handle releases nothing: releasing is the host's duty. Members
/// called once the record's owner is disposed throw <see cref="ObjectDisposedException"/>.
/// The handle keeps no copy of the texts; every read and write goes to the record. No locks:
/// a record and its tree are used by one thread at a time.
/// </remarks>
public class Item : IDisposable
{
    private const string HandleName = "kal.bridge.definition.Item";

    private readonly RecordOwner m_owner;
    private readonly IntPtr m_pItem;
    private readonly bool m_boDelete;

    /// <summary>A new record with a copy of the texts of <paramref name="item"/>'s record; owning.</summary>
    /// <exception cref="NullReferenceException"><paramref name="item"/> is null.</exception>
    public Item(Item item)
    {
        var owner = new ItemOwner();
        RecordLease source = item.Lease();
        IntPtr copy;
        try
        {
            Ensure.Ok(NativeMethods.kal_item_copy(item.m_pItem, out copy));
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
    /// <paramref name="Description"/>, <paramref name="Name"/>, <paramref name="Id"/>.
    /// </summary>
    /// <exception cref="ArgumentNullException">A text is null.</exception>
    /// <exception cref="ArgumentException">A text holds an unpaired surrogate.</exception>
    public unsafe Item(string Id, string Name, string Description)
    {
        var owner = new ItemOwner();
        IntPtr record;
        fixed (char* pId = Id, pName = Name, pDescription = Description)
        {
            Ensure.Ok(NativeMethods.kal_item_create(
                pId, HostText.Length(Id), pName, HostText.Length(Name), pDescription, HostText.Length(Description),
                out record));
        }
        m_owner = owner;
        m_pItem = owner.Adopt(record);
        m_boDelete = true;
    }

    /// <summary>A borrowing handle on an item record inside a tree.</summary>
    internal Item(TreeOwner tree, IntPtr pItem)
    {
        m_owner = tree;
        m_pItem = pItem;
        m_boDelete = false;
    }

    /// <summary>The record's identifier; never null. A write that throws leaves the text unchanged.</summary>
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
    public string Name
    {
        get => TextGet(ItemField.Name);
        set => TextSet(ItemField.Name, value);
    }

    /// <summary>The record's description; as <see cref="Id"/>.</summary>
    public string Description
    {
        get => TextGet(ItemField.Description);
        set => TextSet(ItemField.Description, value);
    }

    /// <summary>The record, for the node handle's nodeAdd; valid while <see cref="Lease"/> is held.</summary>
    internal IntPtr RecordPointer => m_pItem;

    /// <summary>Releases an owned record on the first call; does nothing for a borrowing handle.</summary>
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

    /// <summary>Use of the record for one call; refuses a disposed owner.</summary>
    internal RecordLease Lease() => new(m_owner, HandleName);

    private string TextGet(ItemField field)
    {
        string text;
        using (Lease())
        {
            text = HostText.ItemTextGet(m_pItem, field);
        }
        GC.KeepAlive(this);
        return text;
    }

    private unsafe void TextSet(ItemField field, string value)
    {
        using (Lease())
        {
            fixed (char* pValue = value)
            {
                Ensure.Ok(NativeMethods.kal_item_text_set(m_owner.TreePointer, m_pItem, field, pValue, HostText.Length(value)));
            }
        }
        GC.KeepAlive(this);
    }
}
