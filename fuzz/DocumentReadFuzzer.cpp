// The document reader on any bytes, by host stream and by file name, into a node that
// holds a tree already, and as bytes in memory. A refused document leaves the node as it
// was; a document loads from a file exactly when it loads through a stream and from its
// bytes, and as the same tree;
// whatever loaded saves, and loads from that save into a new root as the same tree; and
// the host API shows every text and key of it, or raises UtfError for one that is not
// UTF-8 (a document can carry any bytes in base64).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "System/IO/MemoryStream.h"
#include "System/Runtime/InteropServices/GCHandle.h"
#include "bridge/StringConvert.h"
#include "bridge/definition/Item.h"
#include "bridge/definition/Node.h"
#include "definition/XmlDocument.h"
#include "kal/str/UtfError.h"
#include "support/FileBytes.h"
#include "support/HostStreams.h"
#include "support/TemporaryDirectory.h"
#include "support/TreePicture.h"

namespace {

using kal::bridge::definition::Item;
using kal::bridge::definition::Node;
using System::gcnew;
using System::Ref;
using System::String;
using System::IO::MemoryStream;

// The file the inputs are put in, in a directory of this process removed at its end.
class InputFile {
 public:
  InputFile()
      : m_sPath(m_directory.sFileGet("input.xml")),
        m_hostPath(String::From(std::u16string(m_sPath.begin(), m_sPath.end()))) {}

  const Ref<String>& hostPathHolding(std::string_view bytes) {
    kal::test::vFileWrite(m_sPath, bytes);
    return m_hostPath;
  }

 private:
  kal::test::TemporaryDirectory m_directory{"kal-fuzz-"};
  std::string m_sPath;
  Ref<String> m_hostPath;
};

// A root with two children, whose keys a fuzzed document may well name again.
Ref<Node> targetMake() {
  Ref<Node> root = gcnew<Node>();
  root->item()->set_Id(String::From(u"target"));
  root->nodeAdd(String::From(u"a"), String::From(u"A"), String::From(u""));
  root->nodeAdd(String::From(u"b"), String::From(u"B"), String::From(u"below"))
      ->nodeAdd(String::From(u"c"), String::From(u""), String::From(u"C"));
  return root;
}

// A text through the host API: as it is, or UtfError when it is not UTF-8.
void vTextCheck(const std::string& sNative, Ref<String> (Item::*getter)(), Item& item) {
  try {
    KAL_FUZZ_CHECK(kal::bridge::to_utf8String((item.*getter)()) == sNative);
  } catch (const kal::str::UtfError&) {
  }
}

// Walks the tree below `root` through the host API, as a host would show it.
void vHostWalk(const Ref<Node>& root) {
  std::vector<Ref<Node>> pending{root};
  while (!pending.empty()) {
    const Ref<Node> node = std::move(pending.back());
    pending.pop_back();
    const Ref<Item> item = node->item();
    const kal::definition::Item& record = node->node().item();
    vTextCheck(record.sIdGet(), &Item::get_Id, *item);
    vTextCheck(record.sNameGet(), &Item::get_Name, *item);
    vTextCheck(record.sDescriptionGet(), &Item::get_Description, *item);
    try {
      for (const auto& entry : node->children()) {
        pending.push_back(entry.get_Value());
      }
    } catch (const kal::str::UtfError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static InputFile file;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Ref<Node> byStream = targetMake();
  const Ref<Node> byFile = targetMake();
  const std::string before = kal::test::treePicture(byStream->node());

  const bool boStreamLoaded = byStream->boRead(kal::test::memoryStreamOf(input));
  const bool boFileLoaded = byFile->boRead(file.hostPathHolding(input));
  const std::string fromStream = kal::test::treePicture(byStream->node());
  const std::string fromFile = kal::test::treePicture(byFile->node());
  KAL_FUZZ_CHECK(boStreamLoaded || fromStream == before);
  KAL_FUZZ_CHECK(boFileLoaded || fromFile == before);
  KAL_FUZZ_CHECK(boFileLoaded == boStreamLoaded && fromStream == fromFile);
  const Ref<Node> byBytes = targetMake();
  const bool boBytesLoaded = kal::definition::XmlDocument(byBytes->node())
                                 .boRead(std::as_bytes(std::span(input.data(), input.size())));
  KAL_FUZZ_CHECK(boBytesLoaded == boFileLoaded &&
                 kal::test::treePicture(byBytes->node()) == fromFile);
  byBytes->Dispose();

  if (boStreamLoaded) {
    const auto saved = gcnew<MemoryStream>();
    KAL_FUZZ_CHECK(byStream->boWrite(saved));
    saved->set_Position(0);
    const Ref<Node> reloaded = gcnew<Node>();
    KAL_FUZZ_CHECK(reloaded->boRead(saved));
    KAL_FUZZ_CHECK(kal::test::treePicture(reloaded->node()) == fromStream);
    reloaded->Dispose();
    vHostWalk(byStream);
  }
  byStream->Dispose();
  byFile->Dispose();
  KAL_FUZZ_CHECK(System::Runtime::InteropServices::GCHandle::LiveCount() == 0);
  return 0;
}
