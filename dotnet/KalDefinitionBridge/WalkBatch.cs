namespace kal.bridge.definition;

/// <summary>
/// One batch of a walk: the identifiers and names of its nodes, in UTF-16 back to back as the
/// native walk brought them, and the tree's change count they belong to. The handles of the
/// batch's nodes keep it, and make their strings from it when they are read.
/// </summary>
internal sealed class WalkBatch
{
    private readonly char[] m_units;
    // Per node, the start and length of its identifier, then of its name; length -1: not brought.
    private readonly int[] m_texts;

    /// <param name="units">The texts, back to back.</param>
    /// <param name="lengths">Two lengths a node, as the native walk gives them.</param>
    /// <param name="count">How many nodes the batch has.</param>
    /// <param name="changes">The tree's change count when the batch was made.</param>
    internal WalkBatch(char[] units, int[] lengths, int count, long changes)
    {
        m_units = units;
        m_texts = new int[4 * count];
        int start = 0;
        for (int k = 0; k < 2 * count; ++k)
        {
            int length = lengths[k];
            m_texts[2 * k] = start;
            m_texts[2 * k + 1] = length;
            start += length > 0 ? length : 0;
        }
        Changes = changes;
    }

    internal long Changes { get; }

    /// <summary>The identifier or name of node <paramref name="index"/>; null when it was not brought along.</summary>
    internal string? Text(int index, ItemField field)
    {
        if (field == ItemField.Description)
        {
            return null;
        }
        int at = 4 * index + 2 * (int)field;
        int length = m_texts[at + 1];
        return length < 0 ? null : new string(m_units, m_texts[at], length);
    }
}
