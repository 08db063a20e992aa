namespace kal.bridge.definition;

/// <summary>The status codes of the native library, as its C header numbers them.</summary>
internal enum Status
{
    Ok = 0,
    NullText = 1,
    IllFormedText = 2,
    DuplicateKey = 3,
    OutOfMemory = 4,
    CallbackFailed = 5,
    TextTooLong = 6,
    BufferTooSmall = 7,
    Other = 8,
    TreeBusy = 9,
    TreeChanged = 10,
    NoSuchKey = 11,
    IntoOwnSubtree = 12,

    // Why a file could not be saved.
    FileAccessDenied = 13,
    FileDirectoryNotFound = 14,
    FilePathTooLong = 15,
    FileFailed = 16,
}

/// <summary>The three texts of an item, as the native library numbers them.</summary>
internal enum ItemField
{
    Id = 0,
    Name = 1,
    Description = 2,
}
