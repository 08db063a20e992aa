using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Xml;
using System.Xml.Linq;

namespace kal.bridge.definition.benchmarks;

/// <summary>
/// What a .NET user would build instead of the native tree: plain managed objects, each
/// node's children keyed by identifier in the native tree's order.
/// </summary>
public sealed class ManagedNode
{
    public ManagedNode(string id, string name, string description)
    {
        Id = id;
        Name = name;
        Description = description;
    }

    public string Id { get; }

    public string Name { get; }

    public string Description { get; }

    public SortedDictionary<string, ManagedNode> Children { get; } = new(Utf8OrdinalComparer.Instance);
}

/// <summary>The managed tree from a definition document, and the work done on it.</summary>
public static class ManagedTree
{
    private const string NodeElement = "node";

    /// <summary>The tree of an <see cref="XDocument"/>, by a walk of its elements.</summary>
    public static ManagedNode FromXDocument(XDocument document)
    {
        XElement element = document.Root ?? throw new InvalidDataException("no document element");
        ManagedNode root = NodeOf(element);
        ChildrenAdd(element, root);
        return root;
    }

    /// <summary>The tree read straight from an <see cref="XmlReader"/>'s events.</summary>
    public static ManagedNode FromXmlReader(XmlReader reader)
    {
        var open = new Stack<ManagedNode>();
        ManagedNode? root = null;
        while (reader.Read())
        {
            if (reader.NodeType == XmlNodeType.Element)
            {
                var node = new ManagedNode(
                    reader.GetAttribute("id") ?? "", reader.GetAttribute("name") ?? "",
                    reader.GetAttribute("description") ?? "");
                if (open.TryPeek(out ManagedNode? parent))
                {
                    parent.Children.Add(node.Id, node);
                }
                else
                {
                    root = node;
                }
                if (!reader.IsEmptyElement)
                {
                    open.Push(node);
                }
            }
            else if (reader.NodeType == XmlNodeType.EndElement)
            {
                open.Pop();
            }
        }
        return root ?? throw new InvalidDataException("no document element");
    }

    public static XmlReaderSettings ReaderSettings { get; } = new() { IgnoreWhitespace = true };

    /// <summary>Writes the tree as the native writer does: two spaces a level, UTF-8.</summary>
    public static void Write(ManagedNode root, Stream stream)
    {
        var settings = new XmlWriterSettings
        {
            Indent = true,
            IndentChars = "  ",
            Encoding = new System.Text.UTF8Encoding(false),
        };
        using XmlWriter writer = XmlWriter.Create(stream, settings);
        writer.WriteStartDocument();
        writer.WriteStartElement("definition");
        writer.WriteAttributeString("format", "1");
        AttributesWrite(writer, root);
        ChildrenWrite(writer, root);
        writer.WriteEndElement();
        writer.WriteEndDocument();
    }

    /// <summary>The first node with identifier <paramref name="id"/>, breadth first.</summary>
    public static ManagedNode? BreadthFirstFind(ManagedNode root, string id)
    {
        var queue = new Queue<ManagedNode>();
        queue.Enqueue(root);
        while (queue.TryDequeue(out ManagedNode? node))
        {
            if (node.Id == id)
            {
                return node;
            }
            foreach (ManagedNode child in node.Children.Values)
            {
                queue.Enqueue(child);
            }
        }
        return null;
    }

    /// <summary>The node's children in a new dictionary, as children() hands them out.</summary>
    public static Dictionary<string, ManagedNode> ChildrenDictionary(ManagedNode node)
    {
        var children = new Dictionary<string, ManagedNode>(node.Children.Count);
        foreach (KeyValuePair<string, ManagedNode> child in node.Children)
        {
            children.Add(child.Key, child.Value);
        }
        return children;
    }

    private static ManagedNode NodeOf(XElement element) =>
        new((string?)element.Attribute("id") ?? "", (string?)element.Attribute("name") ?? "",
            (string?)element.Attribute("description") ?? "");

    private static void ChildrenAdd(XElement element, ManagedNode node)
    {
        foreach (XElement childElement in element.Elements(NodeElement))
        {
            ManagedNode child = NodeOf(childElement);
            node.Children.Add(child.Id, child);
            ChildrenAdd(childElement, child);
        }
    }

    private static void AttributesWrite(XmlWriter writer, ManagedNode node)
    {
        writer.WriteAttributeString("id", node.Id);
        writer.WriteAttributeString("name", node.Name);
        writer.WriteAttributeString("description", node.Description);
    }

    private static void ChildrenWrite(XmlWriter writer, ManagedNode node)
    {
        foreach (ManagedNode child in node.Children.Values)
        {
            writer.WriteStartElement(NodeElement);
            AttributesWrite(writer, child);
            ChildrenWrite(writer, child);
            writer.WriteEndElement();
        }
    }

    /// <summary>How many nodes the tree holds, to check that every way built all of it.</summary>
    public static int Count(ManagedNode node) => 1 + node.Children.Values.Sum(Count);
}
