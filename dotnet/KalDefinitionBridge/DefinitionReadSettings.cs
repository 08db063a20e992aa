using System;

namespace kal.bridge.definition;

/// <summary>
/// Limits on what one load may take, for documents from sources that are not trusted, as
/// <c>XmlReaderSettings.MaxCharactersInDocument</c> bounds an <c>XmlReader</c>. A null limit,
/// the default, is none. A document that goes past one is refused with
/// <see cref="DefinitionReadException"/> of <see cref="ReadStatus.InputLimit"/>, placed at the
/// first byte past the limit, and nothing more of the input is read.
/// </summary>
public sealed class DefinitionReadSettings
{
    private long? m_maxInputBytes;
    private long? m_maxTextBytes;
    private long? m_maxDepth;
    private long? m_maxNodes;

    /// <summary>Bytes of input, as they come (before any decoding, a byte-order mark included).</summary>
    /// <exception cref="ArgumentOutOfRangeException">The value is negative.</exception>
    public long? MaxInputBytes
    {
        get => m_maxInputBytes;
        set => m_maxInputBytes = Checked(value);
    }

    /// <summary>
    /// Bytes of one attribute value (an identifier, a name, a description, a key) in UTF-8 once
    /// its references are decoded; for a value written as base64, its base64 form. What a load
    /// holds whole while it reads it is held to it too: a value as written to six times it, an
    /// element, attribute or entity name and a value of the XML declaration to it or 64 bytes,
    /// whichever is more.
    /// </summary>
    /// <exception cref="ArgumentOutOfRangeException">The value is negative.</exception>
    public long? MaxTextBytes
    {
        get => m_maxTextBytes;
        set => m_maxTextBytes = Checked(value);
    }

    /// <summary>Levels of nodes below the document's root: 0 allows the root alone.</summary>
    /// <exception cref="ArgumentOutOfRangeException">The value is negative.</exception>
    public long? MaxDepth
    {
        get => m_maxDepth;
        set => m_maxDepth = Checked(value);
    }

    /// <summary>Nodes, the root among them.</summary>
    /// <exception cref="ArgumentOutOfRangeException">The value is negative.</exception>
    public long? MaxNodes
    {
        get => m_maxNodes;
        set => m_maxNodes = Checked(value);
    }

    /// <summary>The limits as the native reader takes them.</summary>
    internal ReadLimits Native() => new()
    {
        InputBytesMax = m_maxInputBytes ?? -1,
        TextBytesMax = m_maxTextBytes ?? -1,
        DepthMax = m_maxDepth ?? -1,
        NodesMax = m_maxNodes ?? -1,
    };

    private static long? Checked(long? value) =>
        value < 0 ? throw new ArgumentOutOfRangeException(nameof(value), value, "A limit cannot be negative.") : value;
}
