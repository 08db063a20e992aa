// A package consumer: uses KalDefinitionBridge as a console program referencing its NuGet
// package would, and exits non-zero unless a tree survives a save and a load.
using System;
using System.IO;
using kal.bridge.definition;

using var root = new Node();
root.item().Id = "catalogue";
root.nodeAdd("colours", "Farben", "Töne").nodeAdd("mint", "Minze 🌿", "");
using var stream = new MemoryStream();
using var loaded = new Node();
bool ok = root.boWrite(stream);
stream.Position = 0;
ok = ok && loaded.boRead(stream);
string? name = loaded.nodeByIdGet("mint")?.item().Name;
Console.WriteLine($"package consumer: saved {stream.Length} bytes, loaded mint as \"{name}\"");
return ok && name == "Minze 🌿" && loaded.children().ContainsKey("colours") ? 0 : 1;
