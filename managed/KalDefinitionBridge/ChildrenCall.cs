using System;
using System.Collections.Generic;

namespace kal.bridge.definition;

/// <summary>
/// One children() call: the dictionary being filled, one entry per callback of the native
/// walk, each a borrowing handle on the child under its key.
/// </summary>
internal sealed class ChildrenCall(TreeOwner tree) : HostCall
{
    internal Dictionary<string, Node> Dictionary { get; } = new();

    internal static Status Visit(IntPtr node, IntPtr context) => NativeCallbacks.ChildrenVisit(node, context);

    /// <summary>The walk's callback, entered through <see cref="NativeCallbacks"/>.</summary>
    internal static unsafe int ChildAdd(IntPtr context, char* key, int keyLength, IntPtr child)
    {
        ChildrenCall call = From<ChildrenCall>(context);
        try
        {
            var handle = new Node(call.m_tree, child);
            call.Dictionary.Add(new string(key, 0, keyLength), handle);
            return 0;
        }
        catch (Exception exception)
        {
            return call.Fail(exception);
        }
    }

    private readonly TreeOwner m_tree = tree;
}
