using System;
using System.Collections.Concurrent;
using System.IO;
using System.Threading;
using System.Threading.Tasks;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// The host API's stream save on a thread with a UI-style synchronization context, one that
// only queues what is posted to it for its own thread, which is busy in the save.
public class SynchronizationContextTest
{
    [Fact]
    public void StreamSaveOnAQueueingContextEndsAndRestoresTheContext()
    {
        using Node tree = TestSupport.LargeTree();
        var context = new QueueingContext();
        var stream = new YieldingStream();
        Exception? failure = null;
        bool saved = false;
        SynchronizationContext? afterwards = null;
        var thread = new Thread(() =>
        {
            SynchronizationContext.SetSynchronizationContext(context);
            try
            {
                saved = tree.boWrite(stream);
                stream.Failing = true;
                Assert.Throws<IOException>(() => tree.boWrite(stream));
            }
            catch (Exception e)
            {
                failure = e;
            }
            afterwards = SynchronizationContext.Current;
        })
        { IsBackground = true };
        thread.Start();
        Assert.True(thread.Join(TimeSpan.FromMinutes(1)), "the save waits for a continuation queued to its own thread");
        Assert.Null(failure);
        Assert.True(saved);
        Assert.Same(context, afterwards);
        Assert.True(stream.Writes > 2);
        using var expected = new MemoryStream();
        tree.Save(expected);
        Assert.Equal(expected.ToArray(), stream.ToArray());
    }

    /// <summary>Queues every Post and never runs it: the caller's thread is not free to.</summary>
    private sealed class QueueingContext : SynchronizationContext
    {
        private readonly ConcurrentQueue<(SendOrPostCallback, object?)> m_queue = new();

        public override void Post(SendOrPostCallback d, object? state) => m_queue.Enqueue((d, state));

        public override void Send(SendOrPostCallback d, object? state) =>
            throw new NotSupportedException("a queueing context only posts");
    }

    /// <summary>A stream whose WriteAsync awaits before it writes, resuming where the awaiter says.</summary>
    private sealed class YieldingStream : MemoryStream
    {
        internal int Writes { get; private set; }

        internal bool Failing { get; set; }

        public override async Task WriteAsync(byte[] buffer, int offset, int count, CancellationToken cancellationToken)
        {
            await Task.Yield();
            Writes++;
            if (Failing)
            {
                throw new IOException("the write failed after its await");
            }
            Write(buffer, offset, count);
        }
    }
}
