using System;

namespace kal.bridge.definition;

/// <summary>The texts of the node's item, read and written without an <see cref="Item"/> handle.</summary>
public partial class Node
{
    /// <summary>The identifier of the node's item: the text <see cref="item"/>().Id reads and writes.</summary>
    /// <value>The identifier; never null. A write that throws leaves the text unchanged.</value>
    /// <remarks>
    /// A node from <see cref="Descendants"/> reads its identifier and name from what the walk
    /// brought along, without a native call, while the tree is unchanged.
    /// </remarks>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    /// <exception cref="ArgumentNullException">The value written is null.</exception>
    /// <exception cref="ArgumentException">
    /// The value written holds an unpaired surrogate, or the record holds text that is not UTF-8.
    /// </exception>
    public string Id
    {
        get => TextGet(ItemField.Id);
        set => TextSet(ItemField.Id, value);
    }

    /// <summary>The name of the node's item, as <see cref="Id"/>.</summary>
    /// <value>The name; never null.</value>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    /// <exception cref="ArgumentNullException">The value written is null.</exception>
    /// <exception cref="ArgumentException">
    /// The value written holds an unpaired surrogate, or the record holds text that is not UTF-8.
    /// </exception>
    public string Name
    {
        get => TextGet(ItemField.Name);
        set => TextSet(ItemField.Name, value);
    }

    /// <summary>The description of the node's item, as <see cref="Id"/>; always read from the record.</summary>
    /// <value>The description; never null.</value>
    /// <exception cref="ObjectDisposedException">The tree was disposed, or the node removed.</exception>
    /// <exception cref="ArgumentNullException">The value written is null.</exception>
    /// <exception cref="ArgumentException">
    /// The value written holds an unpaired surrogate, or the record holds text that is not UTF-8.
    /// </exception>
    public string Description
    {
        get => TextGet(ItemField.Description);
        set => TextSet(ItemField.Description, value);
    }

    private string TextGet(ItemField field) => ItemTexts.Brought(m_tree, m_brought, field) ?? RecordText(field);

    private string RecordText(ItemField field)
    {
        string text;
        using (Lease())
        {
            text = HostText.ItemTextGet(m_tree.TreePointer, NativeMethods.kal_node_item(m_pNode), field);
        }
        GC.KeepAlive(this);
        return text;
    }

    private void TextSet(ItemField field, string value)
    {
        using (RecordLease lease = Lease())
        {
            ItemTexts.Set(lease, m_tree.TreePointer, NativeMethods.kal_node_item(m_pNode), field, value);
        }
        GC.KeepAlive(this);
    }
}
