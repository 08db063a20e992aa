using System;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Xml;
using System.Xml.Linq;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// Peak memory of one load of the 1,000,000-node document, one case a process: the growth of
/// the process's peak resident set (managed heap and native heap alike) over the load.
/// </summary>
public static class PeakMemory
{
    public static readonly string[] Cases = ["ours", "xdocument", "xdocument-tree", "xmlreader-tree"];

    public static int Run(string sCase, string path)
    {
        GC.Collect();
        long before = PeakResidentBytes();
        object loaded = sCase switch
        {
            "ours" => Fixtures.TreeOf(path),
            "xdocument" => XDocument.Load(path),
            "xdocument-tree" => ManagedTree.FromXDocument(XDocument.Load(path)),
            "xmlreader-tree" => XmlReaderTree(path),
            _ => throw new ArgumentException($"unknown case {sCase}; one of {string.Join(", ", Cases)}"),
        };
        long growth = PeakResidentBytes() - before;
        Console.WriteLine(string.Create(CultureInfo.InvariantCulture,
            $"peak-memory/{sCase,-15} peak growth {growth / 1048576.0,8:F1} MiB  managed heap after the load {GC.GetTotalMemory(false) / 1048576.0,8:F1} MiB"));
        GC.KeepAlive(loaded);
        (loaded as IDisposable)?.Dispose();
        return 0;
    }

    private static ManagedNode XmlReaderTree(string path)
    {
        using XmlReader reader = XmlReader.Create(path, ManagedTree.ReaderSettings);
        return ManagedTree.FromXmlReader(reader);
    }

    // The kernel's high-water mark of the resident set, VmHWM in /proc/self/status.
    private static long PeakResidentBytes()
    {
        string line = File.ReadLines("/proc/self/status").First(entry => entry.StartsWith("VmHWM:", StringComparison.Ordinal));
        string kilobytes = line["VmHWM:".Length..].Trim().Split(' ')[0];
        return long.Parse(kilobytes, CultureInfo.InvariantCulture) * 1024;
    }
}
