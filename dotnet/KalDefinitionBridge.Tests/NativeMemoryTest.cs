using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// Repeated use leaves nothing behind: the native library's record count, the process's
// native heap (mallinfo2, which also holds the walks and a tree's removal log and index) and
// the host objects a call held through GCHandles.
public class NativeMemoryTest
{
    private const int Cycles = 10_000;

    private const int WarmUpCycles = 1_000;

    // Heap growth allowed over the measured cycles: less than one of the smallest heap blocks
    // (32 bytes) per cycle, while a cycle makes hundreds of native allocations. The runtime's
    // own allocations stay below that once warmed up, with tiered compilation off (see the
    // project file); seen here: 100 to 200 KB.
    private const long HeapGrowthAllowed = Cycles * 32L;

    [StructLayout(LayoutKind.Sequential)]
    private struct MallInfo2
    {
        public nuint Arena, Ordblks, Smblks, Hblks, Hblkhd, Usmblks, Fsmblks, Uordblks, Fordblks, Keepcost;
    }

    [DllImport("libc.so.6", ExactSpelling = true)]
    private static extern MallInfo2 mallinfo2();

    private static long HeapInUse() => (long)mallinfo2().Uordblks + (long)mallinfo2().Hblkhd;

    [Fact(SkipWhen = nameof(TestSupport.OnWindows), SkipType = typeof(TestSupport), Skip = "The native heap is read through glibc's mallinfo2.")]
    public void CyclesOfLoadSaveChildrenWalksEditsAndDisposeLeaveNothingBehind()
    {
        // Every host stream and children dictionary a call used: none may stay reachable.
        var streams = new List<WeakReference>();
        Cycle(streams, 0, WarmUpCycles);
        Collect();
        long recordsBefore = TestSupport.RecordsLive();
        long heapBefore = HeapInUse();

        Cycle(streams, WarmUpCycles, WarmUpCycles + Cycles);
        Collect();

        Assert.Equal(recordsBefore, TestSupport.RecordsLive());
        long growth = HeapInUse() - heapBefore;
        Assert.True(growth < HeapGrowthAllowed, $"the native heap grew by {growth} bytes over {Cycles} cycles");
        int alive = streams.Count(s => s.IsAlive);
        Assert.True(
            alive <= TestSupport.KeptByAConservativeCollector(streams.Count),
            $"{alive} of {streams.Count} streams, dictionaries and enumerators stayed reachable after their calls");
    }

    // Every tenth cycle the save fails in its third write, and every tenth a load is refused.
    [MethodImpl(MethodImplOptions.NoInlining)]
    private static void Cycle(List<WeakReference> streams, int from, int to)
    {
        for (int i = from; i < to; i++)
        {
            using Node tree = TestSupport.LargeTree();
            var stream = new RecordingStream { FailingWrite = i % 10 == 3 ? 3 : 0 };
            streams.Add(new WeakReference(stream));
            if (stream.FailingWrite != 0)
            {
                Assert.Throws<IOException>(() => tree.boWrite(stream));
                continue;
            }
            Assert.True(tree.boWrite(stream));
            stream.Position = 0;
            if (i % 10 == 7)
            {
                stream.SetLength(stream.Length / 2);
            }
            using var loaded = new Node();
            Assert.Equal(i % 10 != 7, loaded.boRead(stream));
            Dictionary<string, Node> children = loaded.children();
            streams.Add(new WeakReference(children));
            foreach (KeyValuePair<string, Node> child in children)
            {
                child.Value.children();
            }
            foreach (Node node in loaded.DescendantsAndSelf())
            {
                _ = node.item().Name;
            }
            // Left without Dispose: its finalizer releases the native walk.
            IEnumerator<Node> abandoned = loaded.Descendants().GetEnumerator();
            streams.Add(new WeakReference(abandoned));
            abandoned.MoveNext();
            if (children.ContainsKey("colours"))
            {
                loaded.MoveChild("colours", loaded, "moved");
                Assert.True(loaded.Remove("moved"));
            }
            using var item = new Item(loaded.item());
        }
    }

    private static void Collect()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();
    }
}
