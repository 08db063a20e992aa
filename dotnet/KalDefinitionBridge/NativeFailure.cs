using System;
using System.Text;

namespace kal.bridge.definition;

/// <summary>
/// Turns a native status into the exception a .NET caller expects, with the native message
/// where there is one. A host callback's own exception is not made here: the call that passed
/// the callback rethrows it (<see cref="HostCall"/>).
/// </summary>
internal static class NativeFailure
{
    internal const string NullText = "NULLPTR is not supported for this conversion.";
    internal const string TextTooLong = "Size of string exceeds INT_MAX.";

    /// <summary>Throws unless <paramref name="status"/> is <see cref="Status.Ok"/>.</summary>
    internal static void Check(Status status)
    {
        if (status != Status.Ok)
        {
            throw ExceptionFor(status);
        }
    }

    internal static Exception ExceptionFor(Status status) => status switch
    {
        Status.NullText => new ArgumentNullException(NullText),
        Status.TextTooLong => new ArgumentOutOfRangeException(TextTooLong),
        Status.IllFormedText or Status.DuplicateKey => new ArgumentException(Message()),
        Status.OutOfMemory => new OutOfMemoryException(),
        _ => new InvalidOperationException(Message()),
    };

    /// <summary>The calling thread's last native failure message.</summary>
    private static unsafe string Message()
    {
        byte* message = NativeMethods.kal_last_error_message(out int length);
        return Encoding.UTF8.GetString(message, length);
    }
}
