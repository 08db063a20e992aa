using System;
using System.Globalization;

namespace kal.bridge.definition;

/// <summary>
/// A document that <see cref="Node.Load(System.IO.Stream)"/> and the other load members did
/// not accept: why (<see cref="Status"/>), where (the start of the piece of input the
/// reader's message is about) and, for a file, which file. The message is the reader's,
/// followed by the place.
/// </summary>
public class DefinitionReadException : FormatException
{
    /// <summary>An exception without a reason or place; <see cref="Status"/> is <see cref="ReadStatus.NotWellFormed"/>.</summary>
    public DefinitionReadException()
        : this("The document was not accepted.")
    {
    }

    /// <summary>An exception with <paramref name="message"/> and no place; <see cref="Status"/> is <see cref="ReadStatus.NotWellFormed"/>.</summary>
    /// <param name="message">The message.</param>
    public DefinitionReadException(string message)
        : this(message, null)
    {
    }

    /// <summary>As <see cref="DefinitionReadException(string)"/>, caused by <paramref name="innerException"/>.</summary>
    /// <param name="message">The message.</param>
    /// <param name="innerException">The exception that caused this one, or null.</param>
    public DefinitionReadException(string message, Exception? innerException)
        : base(message, innerException)
    {
        Status = ReadStatus.NotWellFormed;
    }

    /// <summary>
    /// An exception for a document refused with <paramref name="status"/> at the given place: the
    /// message is <paramref name="readerMessage"/>, the file (when there is one) and the place.
    /// </summary>
    /// <param name="readerMessage">The reader's message.</param>
    /// <param name="status">Why the document was refused.</param>
    /// <param name="lineNumber">The line of the place, from 1; 0 for none.</param>
    /// <param name="linePosition">The position of the place in its line, from 1; 0 for none.</param>
    /// <param name="offset">The offset of the place in bytes from the start of the input.</param>
    /// <param name="fileName">The file the document came from, or null.</param>
    public DefinitionReadException(
        string readerMessage, ReadStatus status, int lineNumber, int linePosition, long offset, string? fileName)
        : base(MessageOf(readerMessage, lineNumber, linePosition, offset, fileName))
    {
        Status = status;
        LineNumber = lineNumber;
        LinePosition = linePosition;
        Offset = offset;
        FileName = fileName;
    }

    /// <summary>Why the document was not accepted.</summary>
    public ReadStatus Status { get; }

    /// <summary>The line where the offending piece of input starts, from 1; 0 when there is no place.</summary>
    public int LineNumber { get; }

    /// <summary>
    /// Its position in the line in UTF-16 code units, from 1, as <see cref="string"/> and
    /// <c>XmlReader</c> count (a character above U+FFFF counts two); 0 when there is no place.
    /// </summary>
    public int LinePosition { get; }

    /// <summary>Its offset in bytes from the start of the input (a byte-order mark included).</summary>
    public long Offset { get; }

    /// <summary>The file the document was loaded from; null for a stream or bytes.</summary>
    public string? FileName { get; }

    private static string MessageOf(string readerMessage, int lineNumber, int linePosition, long offset, string? fileName)
    {
        string file = fileName is null ? "" : string.Format(CultureInfo.InvariantCulture, " in '{0}'", fileName);
        return string.Format(
            CultureInfo.InvariantCulture, "{0}{1} (line {2}, position {3}, offset {4}).", readerMessage, file, lineNumber,
            linePosition, offset);
    }
}
