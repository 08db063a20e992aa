using System.Diagnostics.CodeAnalysis;

namespace kal.bridge.definition;

/// <summary>Why a document was not accepted (<see cref="DefinitionReadException.Status"/>).</summary>
[SuppressMessage("Design", "CA1008:Enums should have zero value", Justification = "Every status is a reason for a refusal; an accepted document has none.")]
public enum ReadStatus
{
    /// <summary>The input is not well-formed XML.</summary>
    NotWellFormed = 1,

    /// <summary>Well-formed XML, but not a definition document of format 1 (another document element, an unknown attribute, text content).</summary>
    NotThisFormat = 2,

    /// <summary>An encoding the reader does not read, or one at odds with the byte-order mark.</summary>
    UnsupportedEncoding = 3,

    /// <summary>Two children of one node have the same key.</summary>
    DuplicateKey = 4,

    /// <summary>The input goes past one of the limits of its <see cref="DefinitionReadSettings"/>.</summary>
    InputLimit = 5,
}
