// The sample catalogue, one source for the example host and the managed tests: three levels,
// texts beyond ASCII and beyond the BMP, markup characters to escape, and a child inserted from
// a free-standing item.
using kal.bridge.definition;

namespace KalDefinitionBridge.Samples;

/// <summary>Builds the sample catalogue through the host API.</summary>
internal static class SampleTree
{
    /// <summary>
    /// Fills <paramref name="root"/> with the catalogue: the root item, <c>colours</c> (red, blue,
    /// green with mint below it) and <c>shapes</c> (square, inserted from an item). Returns
    /// <c>colours</c>, for callers that add their own children there.
    /// </summary>
    internal static Node Build(Node root)
    {
        Item rootItem = root.item();
        rootItem.Id = "catalogue";
        rootItem.Name = "Katalog der Farben";
        rootItem.Description = "Colours & shapes, <small> \"sample\"";

        Node colours = root.nodeAdd("colours", "Farben", "Grundfarben und Töne");
        colours.nodeAdd("red", "Rot", "#f00");
        colours.nodeAdd("blue", "Blau 青", "#00f");
        Node green = colours.nodeAdd("green", "Grün", "#0f0");
        green.nodeAdd("mint", "Minze 🌿", "zart & frisch");

        using var square = new Item("square", "Quadrat", "□");
        Node shapes = root.nodeAdd("shapes", "Formen", "");
        shapes.nodeAdd(square);
        return colours;
    }
}
