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
[assembly: SuppressMessage("Design", "CA1062:Validate arguments of public methods", Scope = "member",
    Target = "~M:kal.bridge.definition.Node.boRead(System.IO.Stream)~System.Boolean",
    Justification = "A null stream is a NullReferenceException in the host API, as in the C++ face.")]
[assembly: SuppressMessage("Design", "CA1062:Validate arguments of public methods", Scope = "member",
    Target = "~M:kal.bridge.definition.Node.boWrite(System.IO.Stream)~System.Boolean",
    Justification = "A null stream is a NullReferenceException in the host API, as in the C++ face.")]
[assembly: SuppressMessage("Usage", "CA2216:Disposable types should declare finalizer", Scope = "type",
    Target = "~T:kal.bridge.definition.Node",
    Justification = "A handle holds no native resource of its own: the tree's owner, a SafeHandle, frees the tree once no handle reaches it.")]
[assembly: SuppressMessage("Usage", "CA2216:Disposable types should declare finalizer", Scope = "type",
    Target = "~T:kal.bridge.definition.Item",
    Justification = "A handle holds no native resource of its own: the record's owner, a SafeHandle, frees it once no handle reaches it.")]
