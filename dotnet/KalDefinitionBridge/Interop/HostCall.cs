using System;
using System.Runtime.ExceptionServices;
using System.Runtime.InteropServices;

namespace kal.bridge.definition;

/// <summary>
/// The state of one native call that calls back into managed code. The callbacks reach it
/// through a GCHandle made for the call and freed when it returns; they never let an
/// exception cross the native frames but keep it here, and the call rethrows it unchanged,
/// with its original stack trace, once the native side has unwound.
/// </summary>
internal abstract class HostCall
{
    private ExceptionDispatchInfo? m_failure;

    /// <summary>The state behind a callback's context.</summary>
    protected static T From<T>(IntPtr context)
        where T : HostCall => (T)GCHandle.FromIntPtr(context).Target!;

    /// <summary>Keeps <paramref name="exception"/> and returns the callbacks' failure code.</summary>
    protected int Fail(Exception exception)
    {
        m_failure = ExceptionDispatchInfo.Capture(exception);
        return 1;
    }

    /// <summary>
    /// Runs <paramref name="call"/> with a context that leads back to this state, and throws the
    /// callback's own exception, or the one the status stands for.
    /// </summary>
    internal void Run(Func<IntPtr, Status> call)
    {
        GCHandle handle = GCHandle.Alloc(this);
        Status status;
        try
        {
            status = call(GCHandle.ToIntPtr(handle));
        }
        finally
        {
            handle.Free();
        }
        Ensure.Ok(status, m_failure);
    }
}
