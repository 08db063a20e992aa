using System;
using System.IO;
using System.Text;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// The inputs the native helper kal_bench_fixtures wrote, in the directory named by the
/// environment variable KAL_BENCH_FIXTURES: the same documents and texts the native
/// benchmarks use.
/// </summary>
public static class Fixtures
{
    public const string SearchDocument = "document-100000.xml";
    public const string MemoryDocument = "document-1000000.xml";
    public const string ChildrenDocument = "children-1000.xml";

    public static string Directory { get; } =
        Environment.GetEnvironmentVariable("KAL_BENCH_FIXTURES")
        ?? throw new InvalidOperationException("KAL_BENCH_FIXTURES names no directory of fixtures");

    public static string PathOf(string name) => Path.Combine(Directory, name);

    public static string LastReachedId() => File.ReadAllText(PathOf("last-reached-id.txt"), Encoding.UTF8);

    /// <summary>A text sample: "ascii-32", "mixed-32", "ascii-1MiB" or "mixed-1MiB".</summary>
    public static string Sample(string name) => File.ReadAllText(PathOf($"sample-{name}.txt"), new UTF8Encoding(false, true));

    /// <summary>A new tree loaded from the document at <paramref name="path"/> through the host API.</summary>
    public static Node TreeOf(string path)
    {
        var root = new Node();
        if (!root.boRead(path))
        {
            root.Dispose();
            throw new InvalidDataException("the document did not load");
        }
        return root;
    }

    /// <summary>A scratch file beside the fixtures, for the save cases.</summary>
    public static string ScratchPath(string name) => PathOf("scratch-" + name);
}
