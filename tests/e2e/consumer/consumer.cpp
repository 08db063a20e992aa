// Builds a tree, saves it through a host stream and loads it back into a new root.
#include "System/IO/MemoryStream.h"
#include "bridge/definition/Node.h"

using System::literals::operator""_hs;

int main() {
  auto root = System::gcnew<kal::bridge::definition::Node>();
  root->nodeAdd(u"child"_hs, u"Kind"_hs, u"ü"_hs);
  auto stream = System::gcnew<System::IO::MemoryStream>();
  const bool boSaved = root->boWrite(stream);
  stream->set_Position(0);
  auto loaded = System::gcnew<kal::bridge::definition::Node>();
  const bool boLoaded = loaded->boRead(stream);
  auto child = loaded->nodeByIdGet(u"child"_hs);
  const bool boSame = child != nullptr && child->item()->get_Description()->view() == u"ü";
  root->Dispose();
  loaded->Dispose();
  return boSaved && boLoaded && boSame ? 0 : 1;
}
