using System;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using BenchmarkDotNet.Reports;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// The targets of the .NET benchmarks, checked on the medians of one run and printed one a
/// line, as the native benchmarks print theirs.
/// </summary>
public static class Targets
{
    private enum Kind
    {
        FasterBy,  // ours at least `Factor` times as fast as the anchor
        Within,    // ours at most `Factor` times the anchor's time
    }

    private sealed record Target(Kind Kind, string Ours, string Anchor, double Factor);

    private static readonly string[] TextSamples = ["ascii-32", "mixed-32"];
    private static readonly string[] TranscodeSamples = ["ascii-32", "mixed-32", "ascii-1MiB", "mixed-1MiB"];

    private static IEnumerable<Target> All()
    {
        foreach (string sink in new[] { "path", "FileStream" })
        {
            yield return new(Kind.FasterBy, $"load/ours-{sink}", $"load/XDocument-walk-{sink}", 2.0);
            yield return new(Kind.FasterBy, $"load/ours-{sink}", $"load/XmlReader-tree-{sink}", 1.3);
        }
        foreach (string source in new[] { "Load-FileStream", "Load-MemoryStream", "LoadAsync-FileStream" })
        {
            yield return new(Kind.FasterBy, $"load/ours-{source}", $"load/XDocument-{source}", 2.0);
        }
        yield return new(Kind.FasterBy, "load/ours-Load-bytes", "load/XDocument-Parse", 2.0);
        foreach (string sink in new[] { "path", "MemoryStream" })
        {
            yield return new(Kind.FasterBy, $"save/ours-{sink}", $"save/XDocument-{sink}", 1.5);
        }
        yield return new(Kind.FasterBy, "find/ours-nodeByIdGet", "find/XDocument-query", 5.0);
        yield return new(Kind.FasterBy, "find/ours-nodeByIdGet-1000", "find/XDocument-query-1000", 100.0);
        yield return new(Kind.Within, "walk/ours-Descendants", "walk/XDocument-Descendants", 1.0);
        yield return new(Kind.Within, "walk/ours-Descendants-after-a-change", "walk/XDocument-Descendants", 1.5);
        yield return new(Kind.FasterBy, "walk/ours-Load-and-walk", "walk/XDocument-Load-and-walk", 2.0);
        foreach (string sample in TextSamples)
        {
            foreach (string call in new[] { "Id-read", "Id-write" })
            {
                yield return new(Kind.Within, $"texts/{sample}/{call}/ours", $"texts/{sample}/{call}/floor", 1.5);
            }
        }
        yield return new(Kind.Within, "list/ours-children", "list/managed-dictionary", 2.0);
        foreach (string sample in TranscodeSamples)
        {
            yield return new(Kind.FasterBy, $"transcode/{sample}/to_utf8/ours", $"transcode/{sample}/to_utf8/GetBytes", 1.0);
            yield return new(Kind.FasterBy, $"transcode/{sample}/to_utf16/ours", $"transcode/{sample}/to_utf16/GetString", 1.0);
        }
    }

    /// <summary>The name a benchmark's figures and targets go by.</summary>
    public static string NameOf(BenchmarkReport report)
    {
        string group = report.BenchmarkCase.Descriptor.Type.Name switch
        {
            nameof(LoadBenchmarks) => "load",
            nameof(SaveBenchmarks) => "save",
            nameof(FindBenchmarks) => "find",
            nameof(WalkBenchmarks) => "walk",
            nameof(ListBenchmarks) => "list",
            nameof(TextBenchmarks) => "texts",
            nameof(TranscodeBenchmarks) => "transcode",
            string other => other,
        };
        string sample = report.BenchmarkCase.HasParameters
            ? "/" + report.BenchmarkCase.Parameters["Sample"]
            : "";
        return $"{group}{sample}/{report.BenchmarkCase.Descriptor.WorkloadMethodDisplayInfo.Trim('\'')}";
    }

    /// <summary>Prints every median, then every target whose two benchmarks ran.</summary>
    public static void Print(IEnumerable<Summary> summaries)
    {
        var medians = new SortedDictionary<string, double>(StringComparer.Ordinal);
        foreach (BenchmarkReport report in summaries.SelectMany(summary => summary.Reports))
        {
            if (report.ResultStatistics is { } statistics)
            {
                medians[NameOf(report)] = statistics.Median;
            }
        }
        Console.WriteLine();
        Console.WriteLine("Medians (ns per operation):");
        foreach ((string name, double median) in medians)
        {
            Console.WriteLine(Invariant($"  {name,-48} {median,14:F1} ns"));
        }
        Console.WriteLine();
        foreach (Target target in All())
        {
            if (medians.TryGetValue(target.Ours, out double ours) && medians.TryGetValue(target.Anchor, out double anchor))
            {
                Console.WriteLine(Verdict(target, ours, anchor));
            }
        }
    }

    private static string Verdict(Target target, double ours, double anchor)
    {
        string figures = Invariant($"  {target.Ours,-38} {ours,13:F1} ns  vs  {target.Anchor,-40} {anchor,13:F1} ns  ");
        return target.Kind switch
        {
            Kind.FasterBy => figures + Invariant($"{anchor / ours:F2}x as fast (target >= {target.Factor:F1}x)  ")
                + (anchor / ours >= target.Factor ? "met" : "NOT MET"),
            _ => figures + Invariant($"{ours / anchor:F2}x its time (target <= {target.Factor:F1}x)  ")
                + (ours / anchor <= target.Factor ? "met" : "NOT MET"),
        };
    }

    private static string Invariant(FormattableString text) => text.ToString(CultureInfo.InvariantCulture);
}
