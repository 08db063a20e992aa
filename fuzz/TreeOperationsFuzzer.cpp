// The host API driven by the input: its bytes become a sequence of calls (add, add an
// item, make and copy items, find, rename, list, save and load, load into the tree,
// dispose) on one tree, through handles on any of its nodes. After every call no GCHandle
// is left; a call that fails (a key already present, a text with an unpaired surrogate)
// leaves the tree as it was; what a call returns agrees with the tree; and every save,
// loaded into a new root, gives the same tree again.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "System/IO/MemoryStream.h"
#include "System/Runtime/InteropServices/GCHandle.h"
#include "bridge/StringConvert.h"
#include "bridge/definition/Item.h"
#include "bridge/definition/Node.h"
#include "kal/str/UtfError.h"
#include "support/TreePicture.h"

namespace {

using kal::bridge::definition::Item;
using kal::bridge::definition::Node;
using System::gcnew;
using System::Ref;
using System::String;
using System::IO::MemoryStream;

constexpr std::size_t kHandlesAtMost = 64;

// A short host text from few code units, so that identifiers collide often; among them
// markup, controls, U+0000, noncharacters and the halves of surrogate pairs.
Ref<String> text(FuzzInput& input) {
  static const char16_t kUnits[] = {
      u'a',      u'b',      u'c',      u'A',      u' ',      u'<',      u'>',      u'&',
      u'"',      u'\'',     u']',      u'\t',     u'\n',     u'\r',     u'\0',     u'\x1F',
      u'\x7F',   u'\x85',   u'\u00E9', u'\u2028', u'\u65E5', u'\uFDD0', u'\uFFFE', u'\uFFFF',
      u'\xD83D', u'\xDE00', u'\xDBFF', u'\xDFFF', u'=',      u'-',      u'/',      u'a'};
  return String::From(input.text(kUnits, 5));
}

// Saves `node` and loads the save into a new root, which must come out equal.
Ref<MemoryStream> saveChecked(Node& node) {
  const auto stream = gcnew<MemoryStream>();
  KAL_FUZZ_CHECK(node.boWrite(stream));
  stream->set_Position(0);
  const Ref<Node> copy = gcnew<Node>();
  KAL_FUZZ_CHECK(copy->boRead(stream));
  KAL_FUZZ_CHECK(kal::test::treePicture(copy->node()) == kal::test::treePicture(node.node()));
  copy->Dispose();
  stream->set_Position(0);
  return stream;
}

class Session {
 public:
  explicit Session(FuzzInput& input) : m_input(input) { vRootRenew(); }
  ~Session() {
    for (const Ref<Item>& item : m_items) {
      item->Dispose();
    }
    m_root->Dispose();
  }

  void vStep() {
    switch (m_input.index(9)) {
      case 0:
        vAddTexts();
        break;
      case 1:
        vAddItem();
        break;
      case 2:
        vItemMake();
        break;
      case 3:
        vFind();
        break;
      case 4:
        vRename();
        break;
      case 5:
        vList();
        break;
      case 6:
        saveChecked(*nodeGet());
        break;
      case 7:
        vLoadInto();
        break;
      case 8:
        vDispose();
        break;
    }
    KAL_FUZZ_CHECK(System::Runtime::InteropServices::GCHandle::LiveCount() == 0);
  }

 private:
  Ref<Node> nodeGet() { return m_nodes[m_input.index(m_nodes.size())]; }

  template <class THandle>
  void vKeep(std::vector<Ref<THandle>>& handles, Ref<THandle> handle) {
    if (handles.size() < kHandlesAtMost) {
      handles.push_back(std::move(handle));
    } else {
      handles[m_input.index(handles.size())] = std::move(handle);
    }
  }

  void vRootRenew() {
    m_root = gcnew<Node>();
    m_nodes.assign(1, m_root);
  }

  // Runs `call`; if it throws one of the failures the host API documents, the tree must
  // be as it was before. Returns whether the call completed.
  template <class Call>
  bool boFailureSafe(Call call) {
    const std::string before = kal::test::treePicture(m_root->node());
    try {
      call();
      return true;
    } catch (const std::invalid_argument&) {  // a key already present; UtfError too
    }
    KAL_FUZZ_CHECK(kal::test::treePicture(m_root->node()) == before);
    return false;
  }

  void vAddTexts() {
    const Ref<Node> parent = nodeGet();
    const Ref<String> sId = text(m_input);
    const Ref<String> sName = text(m_input);
    const Ref<String> sDescription = text(m_input);
    boFailureSafe([&] {
      const Ref<Node> child = parent->nodeAdd(sId, sName, sDescription);
      KAL_FUZZ_CHECK(child != nullptr && child->item()->get_Id()->Equals(*sId));
      vKeep(m_nodes, child);
    });
  }

  void vAddItem() {
    const Ref<Node> parent = nodeGet();
    const bool boFreeItem = !m_items.empty() && m_input.byte() % 2 == 0;
    const Ref<Item> item = boFreeItem ? m_items[m_input.index(m_items.size())] : nodeGet()->item();
    const std::string sItemBefore = item->item().sIdGet() + '\n' + item->item().sNameGet();
    boFailureSafe([&] { vKeep(m_nodes, parent->nodeAdd(item)); });
    KAL_FUZZ_CHECK(item->item().sIdGet() + '\n' + item->item().sNameGet() == sItemBefore);
  }

  void vItemMake() {
    if (!m_items.empty() && m_input.byte() % 2 == 0) {
      const Ref<Item> source = m_items[m_input.index(m_items.size())];
      const Ref<Item> copy = gcnew<Item>(source);
      KAL_FUZZ_CHECK(copy->item() == source->item());
      vItemKeep(copy);
      return;
    }
    const Ref<String> sId = text(m_input);
    const Ref<String> sName = text(m_input);
    const Ref<String> sDescription = text(m_input);
    boFailureSafe([&] { vItemKeep(gcnew<Item>(sId, sName, sDescription)); });
  }

  void vItemKeep(const Ref<Item>& item) {
    if (m_items.size() < kHandlesAtMost) {
      m_items.push_back(item);
      return;
    }
    Ref<Item>& slot = m_items[m_input.index(m_items.size())];
    slot->Dispose();
    slot = item;
  }

  void vFind() {
    const Ref<Node> start = nodeGet();
    const Ref<String> sId = text(m_input);
    boFailureSafe([&] {
      const Ref<Node> found = start->nodeByIdGet(sId);
      if (found != nullptr) {
        KAL_FUZZ_CHECK(found->item()->get_Id()->Equals(*sId));
        vKeep(m_nodes, found);
      }
    });
  }

  void vRename() {
    const Ref<Item> item = nodeGet()->item();
    const Ref<String> sText = text(m_input);
    const std::size_t field = m_input.index(3);
    const bool boDone = boFailureSafe([&] {
      field == 0   ? item->set_Id(sText)
      : field == 1 ? item->set_Name(sText)
                   : item->set_Description(sText);
    });
    if (boDone) {
      const Ref<String> sRead = field == 0   ? item->get_Id()
                                : field == 1 ? item->get_Name()
                                             : item->get_Description();
      KAL_FUZZ_CHECK(sRead->Equals(*sText));
    }
  }

  void vList() {
    const Ref<Node> parent = nodeGet();
    const Ref<Node::Children> children = parent->children();
    const auto& records = parent->node().children();
    KAL_FUZZ_CHECK(static_cast<std::size_t>(children->get_Count()) == records.size());
    for (const auto& [sKey, record] : records) {
      Ref<Node> child;
      KAL_FUZZ_CHECK(children->TryGetValue(kal::bridge::to_hostString(sKey), child));
      KAL_FUZZ_CHECK(&child->node() == &record);
    }
    if (!records.empty()) {
      const auto entry = std::next(records.begin(), m_input.index(records.size()));
      vKeep(m_nodes, gcnew<Node>(const_cast<kal::definition::Node&>(entry->second)));
    }
  }

  // Loads the save of one node into another (maybe the same, or one below it): a load
  // merges, so loading the same save again changes nothing more.
  void vLoadInto() {
    const Ref<MemoryStream> stream = saveChecked(*nodeGet());
    const Ref<Node> target = nodeGet();
    KAL_FUZZ_CHECK(target->boRead(stream));
    const std::string merged = kal::test::treePicture(m_root->node());
    stream->set_Position(0);
    KAL_FUZZ_CHECK(target->boRead(stream));
    KAL_FUZZ_CHECK(kal::test::treePicture(m_root->node()) == merged);
  }

  void vDispose() {
    switch (m_input.index(3)) {
      case 0: {
        const Ref<Node> node = nodeGet();
        if (node == m_root) {
          vTreeDispose();
        } else {
          node->Dispose();  // a borrowing handle releases nothing and stays usable
        }
        break;
      }
      case 1:
        if (!m_items.empty()) {
          const std::size_t at = m_input.index(m_items.size());
          m_items[at]->Dispose();
          m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(at));
        }
        break;
      case 2:
        vTreeDispose();
        break;
    }
  }

  // Ends the tree, and with it every handle on its nodes; a second disposal does nothing.
  void vTreeDispose() {
    m_root->Dispose();
    m_root->Dispose();
    vRootRenew();
  }

  FuzzInput& m_input;
  Ref<Node> m_root;
  std::vector<Ref<Node>> m_nodes;  // handles on nodes of the tree, the root's first
  std::vector<Ref<Item>> m_items;  // owning handles on free items
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  Session session(input);
  for (int step = 0; step < 256 && !input.boEmpty(); ++step) {
    session.vStep();
  }
  return 0;
}
