using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Linq.Expressions;
using System.Reflection;
using System.Threading;
using System.Threading.Tasks;
using kal.bridge.definition;
using Xunit;

namespace KalDefinitionBridge.Tests;

// Every public member of Node and Item, found by reflection (so that a member added later is
// called too), on a handle whose record is gone (removed from its tree, or its tree or item
// disposed) and on a handle whose tree is being loaded or saved: the record is refused with
// ObjectDisposedException, a busy tree answers reads and refuses changes with
// InvalidOperationException, and nothing crashes or reaches another record.
public class GuardTest
{
    // Members that touch no record by their contract: they answer for any handle.
    private static readonly string[] NoRecord = ["ToString", "Equals", "GetHashCode", "Dispose"];

    private static readonly Dictionary<string, MethodInfo> MembersByName = typeof(Node).GetMethods(Declared)
        .Concat(typeof(Item).GetMethods(Declared))
        .Where(m => !NoRecord.Contains(m.Name))
        .ToDictionary(Name);

    private const BindingFlags Declared = BindingFlags.Public | BindingFlags.Instance | BindingFlags.DeclaredOnly;

    public static TheoryData<string> Members() => [.. MembersByName.Keys.OrderBy(n => n, StringComparer.Ordinal)];

    // The members and constructors that take a handle: given one whose record is gone.
    public static TheoryData<string> HandleTakers() =>
        [.. MembersByName.Where(m => m.Value.GetParameters().Any(p => IsHandle(p.ParameterType))).Select(m => m.Key)
            .Append("Item(Item)").OrderBy(n => n, StringComparer.Ordinal)];

    [Theory]
    [MemberData(nameof(Members))]
    public void OnARemovedRecordThrowsObjectDisposedException(string member)
    {
        using var root = new Node();
        Node removed = root.nodeAdd("a", "A", "alpha");
        removed.nodeAdd("a1", "", "");
        Item removedItem = removed.item();
        Assert.True(root.Remove("a"));
        root.nodeAdd("b", "B", "beta");  // a new record, perhaps where the removed one was
        string before = Saved(root);

        Assert.Throws<ObjectDisposedException>(() => Call(member, removed, removedItem, root));
        Assert.Equal(before, Saved(root));
    }

    [Theory]
    [MemberData(nameof(Members))]
    public void OnADisposedTreeOrItemThrowsObjectDisposedException(string member)
    {
        var root = new Node();
        Node child = root.nodeAdd("a", "A", "alpha");
        Item item = child.item();
        root.Dispose();
        Assert.Throws<ObjectDisposedException>(() => Call(member, child, item, root));
        Assert.Throws<ObjectDisposedException>(() => Call(member, root, root.item(), root));

        var free = new Item("free", "", "");
        free.Dispose();
        if (MembersByName[member].DeclaringType == typeof(Item))
        {
            Assert.Throws<ObjectDisposedException>(() => Call(member, child, free, root));
        }
    }

    [Theory]
    [MemberData(nameof(HandleTakers))]
    public void AHandleArgumentWhoseRecordIsGoneThrowsObjectDisposedException(string member)
    {
        using var root = new Node();
        Node removed = root.nodeAdd("a", "A", "alpha");
        Item removedItem = removed.item();
        Assert.True(root.Remove("a"));
        Node kept = root.nodeAdd("b", "B", "beta");
        string before = Saved(root);

        Assert.Throws<ObjectDisposedException>(() =>
        {
            if (member == "Item(Item)")
            {
                _ = new Item(removedItem);
                return;
            }
            Invoke(MembersByName[member], MembersByName[member].DeclaringType == typeof(Node) ? kept : kept.item(),
                p => p == typeof(Node) ? removed : p == typeof(Item) ? removedItem : null);
        });
        Assert.Equal(before, Saved(root));
    }

    public static TheoryData<string, string> MembersWhileBusy() =>
        [.. from member in MembersByName.Keys.OrderBy(n => n, StringComparer.Ordinal)
            from phase in new[] { "load", "save" }
            select (member, phase)];

    // Called from the stream of a boRead (the tree is being loaded) or a boWrite (being saved).
    [Theory]
    [MemberData(nameof(MembersWhileBusy))]
    public void WhileTheTreeIsLoadedOrSavedReadsAnswerAndChangesAreRefused(string member, string phase)
    {
        using Node root = TestSupport.AwkwardTree();
        Node child = root.children().Values.First();
        Item item = child.item();
        string document = Saved(root);
        Exception? thrown = null;
        void During()
        {
            try
            {
                Call(member, child, item, root);
            }
            catch (Exception e)
            {
                thrown = e;
            }
        }

        if (phase == "load")
        {
            var stream = new CallingStream(During);
            byte[] bytes = System.Text.Encoding.UTF8.GetBytes(document);
            stream.Write(bytes, 0, bytes.Length);
            stream.Position = 0;
            Assert.True(root.boRead(stream));
        }
        else
        {
            Assert.True(root.boWrite(new CallingStream(During)));
        }

        // The indexer's answer for the key no node has (ArgumentFor) is its own exception.
        bool answered = thrown is KeyNotFoundException && member == "Node.get_Item(String)";
        Assert.True(thrown is null or InvalidOperationException || answered, $"{member} during a {phase}: {thrown}");
        Assert.False(thrown is ObjectDisposedException);
        Assert.Equal(document, Saved(root));
    }

    // A stream whose first Read or WriteAsync calls `during` before it does its work.
    private sealed class CallingStream(Action during) : MemoryStream
    {
        private bool m_called;

        public override int Read(byte[] buffer, int offset, int count)
        {
            CallOnce();
            return base.Read(buffer, offset, count);
        }

        public override Task WriteAsync(byte[] buffer, int offset, int count, CancellationToken cancellationToken)
        {
            CallOnce();
            return base.WriteAsync(buffer, offset, count, cancellationToken);
        }

        private void CallOnce()
        {
            if (!m_called)
            {
                m_called = true;
                during();
            }
        }
    }

    private static string Name(MethodInfo method) =>
        $"{method.DeclaringType!.Name}.{method.Name}({string.Join(", ", method.GetParameters().Select(p => p.ParameterType.Name))})";

    private static bool IsHandle(Type type) => type == typeof(Node) || type == typeof(Item);

    private static string Saved(Node root)
    {
        using var stream = new MemoryStream();
        root.Save(stream);
        return System.Text.Encoding.UTF8.GetString(stream.ToArray());
    }

    // Calls `member` on `node` or `item`, whichever class declares it; another handle it takes
    // is a live one of the tree of `root` (or a new item).
    private static void Call(string member, Node node, Item item, Node root)
    {
        MethodInfo method = MembersByName[member];
        Invoke(method, method.DeclaringType == typeof(Node) ? node : item,
            p => p == typeof(Node) ? root : p == typeof(Item) ? new Item("x", "X", "") : null);
    }

    // Calls `method` with arguments that would do in a plain call (`handles` gives those of the
    // handle classes), and runs what it returns: an enumeration to its end, a task to its end.
    private static void Invoke(MethodInfo method, object target, Func<Type, object?> handles)
    {
        object?[] arguments = [.. method.GetParameters().Select(p => ArgumentFor(p.ParameterType, handles))];
        object? result = InvokerOf(method)(target, arguments);
        if (result is Task task)
        {
            task.GetAwaiter().GetResult();
        }
        else if (result is IEnumerable sequence and not string)
        {
            foreach (object? element in sequence)
            {
                _ = element;
            }
        }
    }

    // A compiled call of `method`, not MethodInfo.Invoke: an exception that crosses a reflection
    // call ends the runtime's run under Wine.
    private static Func<object, object?[], object?> InvokerOf(MethodInfo method)
    {
        ParameterExpression target = Expression.Parameter(typeof(object), "target");
        ParameterExpression arguments = Expression.Parameter(typeof(object?[]), "arguments");
        ParameterExpression[] locals = [.. method.GetParameters().Select(p =>
            Expression.Variable(p.ParameterType.IsByRef ? p.ParameterType.GetElementType()! : p.ParameterType))];
        var body = new List<Expression>();
        for (int i = 0; i < locals.Length; ++i)
        {
            body.Add(Expression.Assign(locals[i], Expression.Convert(Expression.ArrayIndex(arguments, Expression.Constant(i)), locals[i].Type)));
        }
        Expression call = Expression.Call(Expression.Convert(target, method.DeclaringType!), method, locals);
        body.Add(method.ReturnType == typeof(void)
            ? Expression.Block(call, Expression.Constant(null, typeof(object)))
            : Expression.Convert(call, typeof(object)));
        return Expression.Lambda<Func<object, object?[], object?>>(Expression.Block(typeof(object), locals, body), target, arguments)
            .Compile();
    }

    private static object? ArgumentFor(Type type, Func<Type, object?> handles)
    {
        if (IsHandle(type))
        {
            return handles(type);
        }
        if (type == typeof(string))
        {
            // A key no node has, and a file name that may be written.
            return TestSupport.ScratchPath("guard.xml");
        }
        if (type == typeof(Stream))
        {
            return new MemoryStream();
        }
        Type value = type.IsByRef ? type.GetElementType()! : type;
        return value.IsValueType ? Activator.CreateInstance(value) : null;
    }
}
