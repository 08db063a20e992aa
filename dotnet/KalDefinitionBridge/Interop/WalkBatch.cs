using System;

namespace kal.bridge.definition;

/// <summary>
/// One batch of a walk: its nodes, their identifiers and names in UTF-16 back to back as the
/// native walk brought them, and the tree's change count they belong to. The handles of the
/// batch's nodes keep it, and make their strings from it when they are first read; a string
/// made is kept, so that every later read, through any handle of the batch, is that string.
/// </summary>
internal sealed class WalkBatch
{
    private readonly char[] m_units;
    // Per text (a node's identifier, then its name), its start and length; length -1: not brought.
    private readonly int[] m_texts;
    private readonly string?[] m_strings;

    /// <param name="nodes">The nodes, in the walk's order.</param>
    /// <param name="units">The texts, back to back.</param>
    /// <param name="lengths">Two lengths a node, as the native walk gives them.</param>
    /// <param name="count">How many nodes the batch has.</param>
    /// <param name="changes">The tree's change count when the batch was made.</param>
    internal WalkBatch(IntPtr[] nodes, char[] units, int[] lengths, int count, long changes)
    {
        Nodes = nodes;
        Count = count;
        Changes = changes;
        m_units = units;
        m_texts = new int[4 * count];
        m_strings = new string?[2 * count];
        int start = 0;
        for (int text = 0; text < 2 * count; ++text)
        {
            int length = lengths[text];
            m_texts[2 * text] = start;
            m_texts[2 * text + 1] = length;
            start += length > 0 ? length : 0;
        }
    }

    internal IntPtr[] Nodes { get; }

    internal int Count { get; }

    internal long Changes { get; }

    /// <summary>The identifier or name of node <paramref name="index"/>; null when it was not brought along.</summary>
    internal string? Text(int index, ItemField field)
    {
        if (field == ItemField.Description)
        {
            return null;
        }
        int text = 2 * index + (int)field;
        if (m_strings[text] is { } made)
        {
            return made;
        }
        int length = m_texts[2 * text + 1];
        return length < 0 ? null : m_strings[text] = new string(m_units, m_texts[2 * text], length);
    }
}
