using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.CompilerServices;
using System.Text;
using System.Threading;
using System.Threading.Tasks;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// Trees read from many threads at once, changes racing reads, a stream save inside a task on a
// one-thread scheduler, walks made while a stream load runs, and trees no handle reaches any
// more given back.
public class ThreadsAndLifetimeTest
{
    private static Node WideTree(int children)
    {
        var root = new Node();
        for (int i = 0; i < children; ++i)
        {
            root.nodeAdd($"n{i}", $"name {i}", "").nodeAdd($"leaf{i}", "", "");
        }
        return root;
    }

    [Fact]
    public void EightThreadsFindWalkAndReadOneTreeAtOnce()
    {
        using Node tree = WideTree(500);
        int failures = 0;
        Parallel.For(0, 8, new ParallelOptions { MaxDegreeOfParallelism = 8 }, t =>
        {
            for (int i = 0; i < 500; ++i)
            {
                string id = $"leaf{(i * 7 + t) % 500}";
                if (tree.nodeByIdGet(id)?.item().Id != id)
                {
                    Interlocked.Increment(ref failures);
                }
            }
            if (tree.Descendants().Count() != 1000 || tree.children().Count != 500)
            {
                Interlocked.Increment(ref failures);
            }
        });
        Assert.Equal(0, failures);
    }

    // Every call either runs or is refused with InvalidOperationException, as a .NET collection
    // refuses a change during an enumeration; nothing else goes wrong.
    [Fact]
    public async Task AChangeRacingThreeReadersIsRefusedOrRunsAlone()
    {
        using Node tree = WideTree(50);
        Node kept = tree.nodeByIdGet("n7")!;
        var unexpected = new List<Exception>();
        int refused = 0;
        using var done = new CancellationTokenSource();
        void Guarded(Action call)
        {
            try
            {
                call();
            }
            catch (InvalidOperationException)
            {
                Interlocked.Increment(ref refused);
            }
            catch (Exception e)
            {
                lock (unexpected)
                {
                    unexpected.Add(e);
                }
            }
        }
        Task[] readers = [.. Enumerable.Range(0, 3).Select(_ => Task.Run(() =>
        {
            while (!done.IsCancellationRequested)
            {
                Guarded(() => Assert.Equal("name 7", kept.item().Name));
                Guarded(() => Assert.Equal(kept, tree.nodeByIdGet("n7")));
                Guarded(() => _ = tree.children().Count);
                Guarded(() => _ = tree.Descendants().Count());
            }
        }))];
        for (int i = 0; i < 300; ++i)
        {
            // A key of its own each time: a remove that was refused leaves its node behind.
            string key = $"churn{i}";
            Guarded(() => tree.nodeAdd(key, "", ""));
            Guarded(() => tree.Remove(key));
            Guarded(() => kept.item().Description = key);
        }
        done.Cancel();
        await Task.WhenAll(readers);
        Assert.Empty(unexpected);
        Assert.Equal("name 7", kept.item().Name);
        Assert.Equal(kept, tree.nodeByIdGet("n7"));
    }

    // A task on a one-thread scheduler saves to a stream whose WriteAsync awaits Task.Yield():
    // the continuation must not need that scheduler, which the save itself is holding.
    [Fact]
    public async Task StreamSaveInsideATaskOnAOneThreadSchedulerReturns()
    {
        using Node tree = TestSupport.LargeTree();
        var pair = new ConcurrentExclusiveSchedulerPair();
        var stream = new YieldingStream();
        Task<bool> save = Task.Factory.StartNew(
            () => tree.boWrite(stream), CancellationToken.None, TaskCreationOptions.None, pair.ExclusiveScheduler);
        Task ended = await Task.WhenAny(save, Task.Delay(TimeSpan.FromMinutes(1), TestContext.Current.CancellationToken));
        Assert.True(ended == save, "the save waits for a continuation its own scheduler holds");
        Assert.True(await save);
        using var expected = new MemoryStream();
        tree.Save(expected);
        Assert.Equal(expected.ToArray(), stream.ToArray());
    }

    private sealed class YieldingStream : MemoryStream
    {
        public override async Task WriteAsync(byte[] buffer, int offset, int count, CancellationToken cancellationToken)
        {
            await Task.Yield();
            Write(buffer, offset, count);
        }
    }

    // A save begun from inside the Read of a stream load of the same tree is refused, whichever
    // form it takes, and the load then ends as if nothing had been tried.
    [Fact]
    public void ASaveStartedDuringALoadIsRefused()
    {
        using Node root = TestSupport.AwkwardTree();
        using var document = new MemoryStream();
        root.Save(document);
        var refused = new List<string>();
        var stream = new ReadHookStream(document.ToArray(), () =>
        {
            foreach ((string form, Action save) in new (string, Action)[]
            {
                ("Save", () => root.Save(new MemoryStream())),
                ("SaveAsync", () => root.SaveAsync(new MemoryStream()).GetAwaiter().GetResult()),
                ("boWrite", () => root.boWrite(new MemoryStream())),
            })
            {
                try
                {
                    save();
                }
                catch (InvalidOperationException)
                {
                    refused.Add(form);
                }
            }
        });
        Assert.True(root.boRead(stream));
        Assert.Equal(["Save", "SaveAsync", "boWrite"], refused);
        using var after = new MemoryStream();
        root.Save(after);
        Assert.Equal(document.ToArray(), after.ToArray());
    }

    private sealed class ReadHookStream(byte[] content, Action hook) : MemoryStream(content)
    {
        private bool m_called;

        public override int Read(byte[] buffer, int offset, int count)
        {
            if (!m_called)
            {
                m_called = true;
                hook();
            }
            return base.Read(buffer, offset, count);
        }
    }

    // A walk made (twice, so that it is kept) from inside the Read of a stream load sees the
    // tree before the load; after it, walks see what the load merged.
    [Fact]
    public void AWalkMadeDuringAStreamLoadDoesNotOutliveIt()
    {
        using var root = new Node();
        root.nodeAdd("x", "old name", "");
        using var source = new Node();
        source.nodeAdd("x", "NEW NAME", "");
        source.nodeAdd("y", "added", "");
        using var document = new MemoryStream();
        source.Save(document);
        var stream = new WalkingStream(document.ToArray(), root);

        Assert.True(root.boRead(stream));

        Assert.Equal(["old name"], stream.Seen);
        Assert.Equal(["NEW NAME", "added"], root.Descendants().Select(n => n.item().Name));
        Assert.Equal(["NEW NAME", "added"], root.children().Values.Select(n => n.item().Name));
    }

    private sealed class WalkingStream(byte[] content, Node root) : MemoryStream(content)
    {
        internal List<string> Seen { get; } = [];

        public override int Read(byte[] buffer, int offset, int count)
        {
            if (Seen.Count == 0)
            {
                _ = root.Descendants().Select(n => n.item().Name).ToList();
                Seen.AddRange(root.Descendants().Select(n => n.item().Name));
            }
            return base.Read(buffer, offset, count);
        }
    }

    // Twenty loads left without Dispose are freed once collected; a borrowing handle keeps its
    // tree, and the tree goes with the last handle. The handles are made and used on threads of
    // their own, so that no live stack points at them; on Mono a few trees may still outlive
    // the collection (TestSupport.KeptByAConservativeCollector), so there the counts are bounds.
    [Fact]
    public void TreesNoHandleReachesAreFreedAndABorrowingHandleKeepsItsTree()
    {
        int stale = TestSupport.KeptByAConservativeCollector(20);
        long before = TestSupport.RecordsLive();
        OnAThreadOfItsOwn(() => LoadAndDrop(20));
        long afterLoads = TestSupport.RecordsLive();
        Assert.InRange(afterLoads - before, 0, stale);

        var kept = new StrongBox<Node?>();
        OnAThreadOfItsOwn(() => kept.Value = KeepOnlyAChild());
        long whileKept = TestSupport.RecordsLive();
        Assert.InRange(whileKept - afterLoads, 1 - stale, 1);
        string? id = null;
        OnAThreadOfItsOwn(() => id = kept.Value!.item().Id);
        Assert.Equal("child", id);
        kept.Value = null;
        Assert.InRange(whileKept - TestSupport.RecordsLive(), 1 - stale, 1 + stale);
    }

    private static void OnAThreadOfItsOwn(Action work)
    {
        var thread = new Thread(() => work());
        thread.Start();
        thread.Join();
    }

    [MethodImpl(MethodImplOptions.NoInlining)]
    private static void LoadAndDrop(int count)
    {
        byte[] document = Encoding.UTF8.GetBytes("<definition id=\"r\"><node id=\"a\"/><node id=\"b\"/></definition>");
        for (int i = 0; i < count; ++i)
        {
            Assert.Equal(2, Node.Load(document).children().Count);
        }
    }

    [MethodImpl(MethodImplOptions.NoInlining)]
    private static Node KeepOnlyAChild() => new Node().nodeAdd("child", "", "");
}
