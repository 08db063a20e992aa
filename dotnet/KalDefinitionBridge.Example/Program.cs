// An example .NET host: builds a small definition tree through the managed API, saves it to
// a file and to a MemoryStream, loads both back into new roots, and shows what was loaded.
// Exits non-zero when a loaded tree differs from the one saved.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using kal.bridge.definition;
using KalDefinitionBridge.Samples;

const string fileName = "kal_example_catalogue.xml";

using var tree = new Node();
using var fromFile = new Node();
using var fromStream = new Node();
using var stream = new MemoryStream();

SampleTree.Build(tree);
bool ok = tree.boWrite(fileName) && tree.boWrite(stream);
stream.Position = 0;
ok = ok && fromFile.boRead(fileName) && fromStream.boRead(stream);

string saved = TreeText(tree);
string loadedFromFile = TreeText(fromFile);
string loadedFromStream = TreeText(fromStream);
Console.OutputEncoding = Encoding.UTF8;
Console.Write($"Loaded from {fileName}:\n{loadedFromFile}");

Node? mint = fromStream.nodeByIdGet("mint");
Console.Write("\nFound by identifier \"mint\" in the tree loaded from the MemoryStream:\n" +
              (mint is not null ? TreeText(mint) : "(none)\n"));

bool same = ok && loadedFromFile == saved && loadedFromStream == saved && mint is not null;
Console.Write($"\n{(same ? "Both loaded trees equal the saved one." : "MISMATCH")}\n");
return same ? 0 : 1;

// One line a node, indented by depth, children in key order.
static string TreeText(Node node)
{
    var text = new StringBuilder();
    var pending = new Stack<(Node Node, int Depth)>();
    pending.Push((node, 0));
    while (pending.Count > 0)
    {
        (Node current, int depth) = pending.Pop();
        Item item = current.item();
        text.Append(' ', depth * 2).Append($"{item.Id} | {item.Name} | {item.Description}\n");
        var children = new List<Node>(current.children().Values);
        for (int i = children.Count - 1; i >= 0; i--)
        {
            pending.Push((children[i], depth + 1));
        }
    }
    return text.ToString();
}
