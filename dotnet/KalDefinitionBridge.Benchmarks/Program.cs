using System;
using System.Collections.Generic;
using BenchmarkDotNet.Configs;
using BenchmarkDotNet.Jobs;
using BenchmarkDotNet.Reports;
using BenchmarkDotNet.Running;
using BenchmarkDotNet.Toolchains.InProcess.Emit;
using Perfolizer.Horology;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// The .NET benchmarks. Speed: every benchmark in one run of this process (BenchmarkDotNet,
/// in process), then every target's verdict from that run's medians; arguments go to
/// BenchmarkDotNet (--filter). Memory: one case of one load, run once a process.
///
///   KalDefinitionBridge.Benchmarks [BenchmarkDotNet arguments]
///   KalDefinitionBridge.Benchmarks memory CASE
/// </summary>
public static class Program
{
    private static readonly Type[] Suites =
    [
        typeof(LoadBenchmarks), typeof(SaveBenchmarks), typeof(FindBenchmarks),
        typeof(ListBenchmarks), typeof(TextBenchmarks), typeof(TranscodeBenchmarks), typeof(WalkBenchmarks),
    ];

    public static int Main(string[] args)
    {
        if (args.Length > 0 && args[0] == "memory")
        {
            if (args.Length != 2)
            {
                Console.Error.WriteLine($"usage: memory {string.Join("|", PeakMemory.Cases)}");
                return 2;
            }
            return PeakMemory.Run(args[1], Fixtures.PathOf(Fixtures.MemoryDocument));
        }
        Job job = Job.Default
            .WithToolchain(InProcessEmitToolchain.Instance)
            .WithLaunchCount(1)
            .WithWarmupCount(3)
            .WithIterationCount(10)
            .WithIterationTime(TimeInterval.FromMilliseconds(250));
        IConfig config = DefaultConfig.Instance.AddJob(job.AsDefault()).WithOptions(ConfigOptions.JoinSummary);
        IEnumerable<Summary> summaries = BenchmarkSwitcher.FromTypes(Suites).Run(args, config);
        Targets.Print(summaries);
        return 0;
    }
}
