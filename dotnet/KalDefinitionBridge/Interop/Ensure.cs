using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace kal.bridge.definition;

/// <summary>
/// The one place that turns a native status into the exception a .NET caller expects: every
/// status the native library returns passes through here. The texts are the native library's
/// own (its last failure message on the calling thread); none is kept here.
/// </summary>
internal static class Ensure
{
    /// <summary>Throws unless <paramref name="status"/> is <see cref="Status.Ok"/>.</summary>
    internal static void Ok(Status status)
    {
        if (status != Status.Ok)
        {
            Throw(status);
        }
    }

    /// <summary>
    /// For a call that converts into the caller's buffer: true when the result fitted, false
    /// when the call is to be made again with a buffer of the size it reported.
    /// </summary>
    internal static bool Fits(Status status)
    {
        if (status == Status.Ok)
        {
            return true;
        }
        if (status != Status.BufferTooSmall)
        {
            Throw(status);
        }
        return false;
    }

    // Never inlined, being a throw alone: the callers' success paths stay short.
    [MethodImpl(MethodImplOptions.NoInlining)]
    private static void Throw(Status status) => throw status switch
    {
        Status.NullText => new ArgumentNullException(Message()),
        Status.TextTooLong => new ArgumentOutOfRangeException(Message()),
        Status.IllFormedText or Status.DuplicateKey or Status.NoSuchKey or Status.IntoOwnSubtree =>
            new ArgumentException(Message()),
        Status.OutOfMemory => new OutOfMemoryException(),
        Status.FileAccessDenied => new UnauthorizedAccessException(Message()),
        Status.FileDirectoryNotFound => new DirectoryNotFoundException(Message()),
        Status.FilePathTooLong => new PathTooLongException(Message()),
        Status.FileFailed => new IOException(Message()),
        _ => new InvalidOperationException(Message()),
    };

    /// <summary>The calling thread's last native failure message.</summary>
    private static unsafe string Message()
    {
        byte* message = NativeMethods.kal_last_error_message(out int length);
        return Encoding.UTF8.GetString(message, length);
    }
}
