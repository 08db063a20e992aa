// An example host program: builds a small definition tree through the host API, saves it
// to a file and through a host stream, loads both back into new roots, and shows what was
// loaded. Exits non-zero when a loaded tree differs from the one saved.
#include <cstdio>
#include <iostream>
#include <string>

#include "System/IO/MemoryStream.h"
#include "System/String.h"
#include "bridge/definition/Item.h"
#include "bridge/definition/Node.h"

using System::Ref;
using System::String;
using System::literals::operator""_hs;
using kal::bridge::definition::Item;
using kal::bridge::definition::Node;

namespace {

std::string utf8(const Ref<String>& text) {
  return System::DiagnosticUtf8(text->view());
}

void vTreeBuild(Node& root) {
  Ref<Item> rootItem = root.item();
  rootItem->set_Id(u"catalogue"_hs);
  rootItem->set_Name(u"Katalog der Farben"_hs);
  rootItem->set_Description(u"Colours & shapes, <small> \"sample\""_hs);

  Ref<Node> colours = root.nodeAdd(u"colours"_hs, u"Farben"_hs, u"Grundfarben und Töne"_hs);
  colours->nodeAdd(u"red"_hs, u"Rot"_hs, u"#f00"_hs);
  colours->nodeAdd(u"blue"_hs, u"Blau 青"_hs, u"#00f"_hs);
  Ref<Node> green = colours->nodeAdd(u"green"_hs, u"Grün"_hs, u"#0f0"_hs);
  green->nodeAdd(u"mint"_hs, u"Minze 🌿"_hs, u"zart & frisch"_hs);

  Ref<Item> square = System::gcnew<Item>(u"square"_hs, u"Quadrat"_hs, u"□"_hs);
  Ref<Node> shapes = root.nodeAdd(u"shapes"_hs, u"Formen"_hs, u""_hs);
  shapes->nodeAdd(square);
  square->Dispose();
}

// One line a node, indented by depth, children in key order.
void vTreePrint(Node& node, std::string& out, int depth = 0) {
  Ref<Item> item = node.item();
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + utf8(item->get_Id()) + " | " +
         utf8(item->get_Name()) + " | " + utf8(item->get_Description()) + "\n";
  for (const auto& entry : node.children()) {
    vTreePrint(*entry.get_Value(), out, depth + 1);
  }
}

std::string treeText(Node& node) {
  std::string out;
  vTreePrint(node, out);
  return out;
}

}  // namespace

int main() {
  const Ref<String> fileName = u"kal_example_catalogue.xml"_hs;
  Ref<Node> tree = System::gcnew<Node>();
  Ref<Node> fromFile = System::gcnew<Node>();
  Ref<Node> fromStream = System::gcnew<Node>();
  auto stream = System::gcnew<System::IO::MemoryStream>();

  vTreeBuild(*tree);
  bool boOk = tree->boWrite(fileName) && tree->boWrite(stream);
  stream->set_Position(0);
  boOk = boOk && fromFile->boRead(fileName) && fromStream->boRead(stream);

  const std::string sSaved = treeText(*tree);
  const std::string sFromFile = treeText(*fromFile);
  const std::string sFromStream = treeText(*fromStream);
  std::cout << "Loaded from " << utf8(fileName) << ":\n" << sFromFile;

  Ref<Node> mint = fromStream->nodeByIdGet(u"mint"_hs);
  std::cout << "\nFound by identifier \"mint\" in the tree loaded from the host stream:\n"
            << (mint != nullptr ? treeText(*mint) : std::string("(none)\n"));

  const bool boSame = boOk && sFromFile == sSaved && sFromStream == sSaved && mint != nullptr;
  std::cout << "\n" << (boSame ? "Both loaded trees equal the saved one." : "MISMATCH") << "\n";

  tree->Dispose();
  fromFile->Dispose();
  fromStream->Dispose();
  return boSame ? 0 : 1;
}
