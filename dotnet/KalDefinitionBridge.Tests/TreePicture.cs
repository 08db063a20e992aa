using System.Collections.Generic;
using System.Linq;
using System.Text;
using kal.bridge.definition;

namespace KalDefinitionBridge.Tests;

/// <summary>
/// The C# tests' one picture of a tree, made through the public API alone: a line a node in
/// pre-order, children in key order, with its depth, its key and its item's three texts
/// (control characters shown as \uXXXX). Two trees with equal pictures hold the same texts
/// under the same keys.
/// </summary>
internal static class TreePicture
{
    internal static string Of(Node node)
    {
        var picture = new StringBuilder();
        Append(picture, "", node, 0);
        return picture.ToString();
    }

    private static void Append(StringBuilder picture, string key, Node node, int depth)
    {
        Item item = node.item();
        picture.Append(depth).Append(" [").Append(Escaped(key)).Append("] ").Append(Escaped(item.Id))
            .Append(" | ").Append(Escaped(item.Name)).Append(" | ").Append(Escaped(item.Description)).Append('\n');
        foreach (KeyValuePair<string, Node> child in node.children())
        {
            Append(picture, child.Key, child.Value, depth + 1);
        }
    }

    private static string Escaped(string text) =>
        string.Concat(text.Select(c => c < 0x20 ? $"\\u{(int)c:X4}" : c.ToString()));
}
