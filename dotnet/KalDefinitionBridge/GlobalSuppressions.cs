using System.Diagnostics.CodeAnalysis;

// The analyzers' findings that the host API's contract decides otherwise, one line of reason each.

[assembly: SuppressMessage("Reliability", "CA2201:Do not raise reserved exception types", Scope = "member",
    Target = "~M:kal.bridge.definition.Ensure.Throw(kal.bridge.definition.Status)",
    Justification = "A native allocation failure reaches the host as OutOfMemoryException, as the C++ face's std::bad_alloc does.")]
[assembly: SuppressMessage("Design", "CA1063:Implement IDisposable Correctly", Scope = "member",
    Target = "~M:kal.bridge.definition.Item.Dispose",
    Justification = "The host convention ends every member with GC.KeepAlive on the handle, after the pattern's two calls.")]
[assembly: SuppressMessage("Design", "CA1063:Implement IDisposable Correctly", Scope = "member",
    Target = "~M:kal.bridge.definition.Node.Dispose",
    Justification = "The host convention ends every member with GC.KeepAlive on the handle, after the pattern's two calls.")]
[assembly: SuppressMessage("Design", "CA1062:Validate arguments of public methods", Scope = "member",
    Target = "~M:kal.bridge.definition.Item.#ctor(kal.bridge.definition.Item)",
    Justification = "A null item to copy is a NullReferenceException in the host API, as in the C++ face.")]
[assembly: SuppressMessage("Usage", "CA2216:Disposable types should declare finalizer", Scope = "type",
    Target = "~T:kal.bridge.definition.Node",
    Justification = "Collection releases nothing by the host API's contract; only Dispose of the owning handle frees the tree.")]
[assembly: SuppressMessage("Usage", "CA2216:Disposable types should declare finalizer", Scope = "type",
    Target = "~T:kal.bridge.definition.Item",
    Justification = "Collection releases nothing by the host API's contract; only Dispose of the owning handle frees the record.")]
[assembly: SuppressMessage("Usage", "CA1816:Dispose methods should call SuppressFinalize", Scope = "member",
    Target = "~M:kal.bridge.definition.RecordOwner.#ctor",
    Justification = "The owner's finalizer is suppressed at creation: collection releases nothing by the host API's contract.")]
[assembly: SuppressMessage("Design", "CA1031:Do not catch general exception types", Scope = "type",
    Target = "~T:kal.bridge.definition.StreamCall",
    Justification = "A callback from native code keeps any exception of the host stream and returns a code; it is rethrown unchanged once the native call has returned.")]
