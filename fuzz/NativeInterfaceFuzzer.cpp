// The C interface driven by the input: its bytes become a sequence of calls on one tree (made
// anew now and then), through the node pointers the calls handed out: adds, removes (of a key
// or of a node itself), moves, text sets, finds, children and navigation, copies, walks in small
// batches whose texts straddle them, a reader fed in pieces of any size, writers handing out blocks
// (texts long enough to straddle them), saves to a file and destroys, with readers, writers and
// walks left open across the other calls. The host's side of the contract is kept (a pointer is
// used only while kal_tree_node_removed says its record is there; a reader or writer is destroyed
// before its tree); the checks are the interface's: statuses it may give, nothing changed by a call
// it refused or that failed, a change refused while a reader or writer lives, a finished writer's
// document loading back as the tree it was made from, a find giving a node with the identifier
// asked for, a walk that was not ended by a change visiting the whole subtree, and no record left
// at the end.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "KalDefinitionNative.h"
#include "definition/Node.h"
#include "support/TreePicture.h"

namespace {

// A short host text of few code units, so that keys collide often; an unpaired surrogate
// among them.
std::u16string text(FuzzInput& input) {
  static const char16_t kUnits[] = {u'a', u'b', u'c', u'<', u'&', u'\u00E9', u'\xD83D', u'\xDE00'};
  return input.text(kUnits, 4);
}

const uint16_t* units(const std::u16string& text) {
  return reinterpret_cast<const uint16_t*>(text.data());
}
int32_t length(const std::u16string& text) {
  return static_cast<int32_t>(text.size());
}

std::string picture(kal_node* node) {
  return kal::test::treePicture(*reinterpret_cast<kal::definition::Node*>(node));
}

std::size_t subtreeSize(kal_node* node) {
  std::size_t size = 1;
  for (const auto& child : reinterpret_cast<kal::definition::Node*>(node)->children()) {
    size +=
        subtreeSize(reinterpret_cast<kal_node*>(const_cast<kal::definition::Node*>(&child.second)));
  }
  return size;
}

// What a change may give besides success: refusals of its arguments and of the tree's state.
bool boChangeStatus(kal_status status) {
  switch (status) {
    case KAL_STATUS_OK:
    case KAL_STATUS_ILL_FORMED_TEXT:
    case KAL_STATUS_DUPLICATE_KEY:
    case KAL_STATUS_TREE_BUSY:
    case KAL_STATUS_NO_SUCH_KEY:
    case KAL_STATUS_INTO_OWN_SUBTREE:
      return true;
    default:
      return false;
  }
}

// A writer and the picture of the tree when it was made, with the document so far.
struct OpenWriter {
  kal_writer* writer;
  kal_node* top;
  std::string sPicture;
  std::string sDocument;
};

// A walk and whether its tree changed since it began.
struct OpenWalk {
  kal_walk* walk;
  std::uint64_t changesAtStart;
  std::size_t expected;
  std::size_t walked = 0;
  bool boEnded = false;
};

class Session {
 public:
  explicit Session(FuzzInput& input) : m_input(input) {
    KAL_FUZZ_CHECK(kal_item_create(units(u"item"), 4, nullptr, 0, nullptr, 0, &m_item) ==
                   KAL_STATUS_OK);
    vTreeNew();
  }
  ~Session() {
    vStreamsClose();
    for (const OpenWalk& walk : m_walks) {
      kal_walk_destroy(walk.walk);
    }
    kal_tree_destroy(m_tree);
    kal_item_destroy(m_item);
  }

  void vStep() {
    switch (m_input.index(16)) {
      case 0:
        vAdd();
        break;
      case 1:
        vChildAdd();
        break;
      case 2:
        vRemove();
        break;
      case 3:
        vMove();
        break;
      case 4:
        vTextSet();
        break;
      case 5:
        vFind();
        break;
      case 6:
        vChildren();
        break;
      case 7:
        vWalk();
        break;
      case 8:
        vRead();
        break;
      case 9:
        vWrite();
        break;
      case 10:
        vSaveFile();
        break;
      case 11:
        vStreamsClose();
        break;
      case 12:
        if (m_reader == nullptr && m_writers.empty() && m_input.index(4) == 0) {
          kal_tree_destroy(m_tree);
          vTreeNew();  // the walks outlive it, ended
        }
        break;
      case 13:
        vNavigate();
        break;
      case 14:
        vNodeRemove();
        break;
      case 15:
        vClone();
        break;
    }
  }

 private:
  bool boBusy() const { return m_reader != nullptr || !m_writers.empty(); }

  void vTreeNew() {
    KAL_FUZZ_CHECK(kal_tree_create(&m_tree) == KAL_STATUS_OK);
    m_nodes.assign(1, {kal_tree_root(m_tree), 0});
    m_removals = 0;
    ++m_changes;  // ends the walks of the old tree
    for (OpenWalk& walk : m_walks) {
      walk.boEnded = true;
    }
  }

  // A node pointer whose record is there, taken from the ones handed out.
  kal_node* node() {
    for (;;) {
      const std::size_t at = m_input.index(m_nodes.size());
      int32_t boRemoved = -1;
      const kal_status status = kal_tree_node_removed(
          m_tree, m_nodes[at].first, static_cast<int64_t>(m_nodes[at].second), &boRemoved);
      KAL_FUZZ_CHECK(status == KAL_STATUS_OK);
      if (boRemoved == 0) {
        m_nodes[at].second = m_removals;
        return m_nodes[at].first;
      }
      m_nodes.erase(m_nodes.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }

  void vNodeKeep(kal_node* node) {
    if (m_nodes.size() < 256) {
      m_nodes.emplace_back(node, m_removals);
    }
  }

  // Runs a change and checks what it may give: on anything but success the tree is as it
  // was, and while a reader or writer lives it is refused.
  template <class Call>
  kal_status change(Call&& call) {
    const std::string sBefore = picture(kal_tree_root(m_tree));
    const kal_status status = call();
    KAL_FUZZ_CHECK(boChangeStatus(status));
    KAL_FUZZ_CHECK(!boBusy() || status == KAL_STATUS_TREE_BUSY);
    KAL_FUZZ_CHECK(boBusy() || status != KAL_STATUS_TREE_BUSY);
    if (status != KAL_STATUS_OK) {
      KAL_FUZZ_CHECK(picture(kal_tree_root(m_tree)) == sBefore);
    }
    if (status != KAL_STATUS_TREE_BUSY) {
      ++m_changes;
    }
    return status;
  }

  void vAdd() {
    kal_node* parent = node();
    const std::u16string sId = text(m_input);
    kal_node* child = nullptr;
    if (change([&] {
          return kal_node_add_texts(m_tree, parent, units(sId), length(sId), nullptr, 0, nullptr, 0,
                                    &child);
        }) == KAL_STATUS_OK) {
      vNodeKeep(child);
    }
  }

  void vChildAdd() {
    kal_node* parent = node();
    const std::u16string sKey = text(m_input);
    // The item of a node of this tree, or a free-standing one.
    const bool boOwn = m_input.index(2) == 0;
    const kal_item* item = boOwn ? kal_node_item(node()) : m_item;
    kal_node* child = nullptr;
    if (change([&] {
          return kal_node_child_add(m_tree, parent, units(sKey), length(sKey),
                                    boOwn ? m_tree : nullptr, item, &child);
        }) == KAL_STATUS_OK) {
      vNodeKeep(child);
    }
  }

  void vRemove() {
    kal_node* parent = node();
    const std::u16string sKey = text(m_input);
    int32_t boRemoved = 0;
    if (change([&] {
          return kal_node_child_remove(m_tree, parent, units(sKey), length(sKey), &boRemoved);
        }) == KAL_STATUS_OK &&
        boRemoved != 0) {
      ++m_removals;
    }
    KAL_FUZZ_CHECK(kal_tree_removal_count(m_tree) == static_cast<int64_t>(m_removals));
  }

  void vMove() {
    kal_node* parent = node();
    kal_node* newParent = node();
    const std::u16string sKey = text(m_input);
    const std::u16string sNewKey = text(m_input);
    change([&] {
      return kal_node_child_move(m_tree, parent, units(sKey), length(sKey), newParent,
                                 units(sNewKey), length(sNewKey));
    });
  }

  void vTextSet() {
    kal_item* item = kal_node_item(node());
    const auto field = static_cast<kal_field>(m_input.index(3));
    std::u16string sText = text(m_input);
    if (!sText.empty() && m_input.index(16) == 0) {
      // Long enough that the writer's blocks (64 KiB) end inside it.
      while (sText.size() < 40000) {
        sText += sText;
      }
    }
    if (field == KAL_FIELD_ID && m_input.index(2) == 0) {
      // The free item, which no tree's state guards.
      KAL_FUZZ_CHECK(
          boChangeStatus(kal_item_text_set(nullptr, m_item, field, units(sText), length(sText))));
      return;
    }
    change([&] { return kal_item_text_set(m_tree, item, field, units(sText), length(sText)); });
  }

  void vFind() {
    const std::u16string sId = text(m_input);
    kal_node* found = nullptr;
    const kal_status status = kal_node_find(m_tree, node(), units(sId), length(sId), &found);
    KAL_FUZZ_CHECK(status == KAL_STATUS_OK || status == KAL_STATUS_ILL_FORMED_TEXT);
    if (found != nullptr) {
      uint16_t text[64];
      int32_t size = 0;
      KAL_FUZZ_CHECK(kal_item_text_get(m_tree, kal_node_item(found), KAL_FIELD_ID, text, 64,
                                       &size) == KAL_STATUS_OK);
      KAL_FUZZ_CHECK(std::u16string(reinterpret_cast<const char16_t*>(text),
                                    static_cast<std::size_t>(size)) == sId);
    }
  }

  void vChildren() {
    kal_node* parent = node();
    int32_t count = 0;
    int64_t keyUnits = 0;
    KAL_FUZZ_CHECK(kal_node_children_count(m_tree, parent, &count, &keyUnits) == KAL_STATUS_OK);
    std::vector<uint16_t> keys(static_cast<std::size_t>(keyUnits) + 1);
    std::vector<int32_t> lengths(static_cast<std::size_t>(count) + 1);
    std::vector<kal_node*> children(static_cast<std::size_t>(count) + 1);
    const kal_status status = kal_node_children_get(m_tree, parent, keys.data(), keyUnits,
                                                    lengths.data(), children.data(), count);
    KAL_FUZZ_CHECK(status == KAL_STATUS_OK || status == KAL_STATUS_ILL_FORMED_TEXT);
  }

  // A node's parent and key lead back to it, and its parent's children one at a time agree
  // with their list.
  void vNavigate() {
    kal_node* child = node();
    kal_node* parent = nullptr;
    KAL_FUZZ_CHECK(kal_node_parent(m_tree, child, &parent) == KAL_STATUS_OK);
    std::vector<uint16_t> key(4);
    int32_t keyLength = 0;
    kal_status status =
        kal_node_key(m_tree, child, key.data(), static_cast<int32_t>(key.size()), &keyLength);
    if (status == KAL_STATUS_BUFFER_TOO_SMALL) {
      key.resize(static_cast<std::size_t>(keyLength));
      status = kal_node_key(m_tree, child, key.data(), keyLength, &keyLength);
    }
    KAL_FUZZ_CHECK(status == KAL_STATUS_OK || status == KAL_STATUS_ILL_FORMED_TEXT);
    if (parent == nullptr) {
      KAL_FUZZ_CHECK(child == kal_tree_root(m_tree) && keyLength == -1);
      return;
    }
    if (status == KAL_STATUS_OK) {
      kal_node* same = nullptr;
      KAL_FUZZ_CHECK(kal_node_child_get(m_tree, parent, key.data(), keyLength, &same) ==
                     KAL_STATUS_OK);
      KAL_FUZZ_CHECK(same == child);
    }
    int32_t count = 0;
    KAL_FUZZ_CHECK(kal_node_child_count(m_tree, parent, &count) == KAL_STATUS_OK);
    std::vector<kal_node*> children(static_cast<std::size_t>(count) + 1);
    int32_t listed = 0;
    KAL_FUZZ_CHECK(kal_node_children_list(m_tree, parent, children.data(), count, &listed) ==
                   KAL_STATUS_OK);
    KAL_FUZZ_CHECK(listed == count);
    KAL_FUZZ_CHECK(std::find(children.begin(), children.begin() + listed, child) !=
                   children.begin() + listed);
  }

  // Removes a node itself; the root stays.
  void vNodeRemove() {
    kal_node* target = node();
    const bool boRoot = target == kal_tree_root(m_tree);
    int32_t boRemoved = 0;
    if (change([&] { return kal_node_remove(m_tree, target, &boRemoved); }) == KAL_STATUS_OK) {
      KAL_FUZZ_CHECK(boRemoved == (boRoot ? 0 : 1));
      m_removals += boRemoved != 0 ? 1 : 0;
    }
    KAL_FUZZ_CHECK(kal_tree_removal_count(m_tree) == static_cast<int64_t>(m_removals));
  }

  // A copy of a subtree is a tree of its own that equals it.
  void vClone() {
    kal_node* top = node();
    kal_tree* copy = nullptr;
    KAL_FUZZ_CHECK(kal_node_clone(m_tree, top, &copy) == KAL_STATUS_OK);
    int32_t boEqual = 0;
    KAL_FUZZ_CHECK(kal_node_equal(m_tree, top, copy, kal_tree_root(copy), &boEqual) ==
                   KAL_STATUS_OK);
    KAL_FUZZ_CHECK(boEqual == 1);
    KAL_FUZZ_CHECK(picture(kal_tree_root(copy)).size() > 0);
    kal_tree_destroy(copy);
  }

  // Begins a walk, takes a batch from one, or ends one.
  void vWalk() {
    const std::size_t what = m_input.index(3);
    if (what == 0 || m_walks.empty()) {
      if (m_walks.size() < 4) {
        kal_node* top = node();
        const bool boSelf = m_input.index(2) == 0;
        kal_walk* walk = nullptr;
        KAL_FUZZ_CHECK(kal_walk_create(m_tree, top, boSelf ? 1 : 0, &walk) == KAL_STATUS_OK);
        m_walks.push_back({walk, m_changes, subtreeSize(top) - (boSelf ? 0 : 1)});
      }
      return;
    }
    const std::size_t at = m_input.index(m_walks.size());
    OpenWalk& walk = m_walks[at];
    if (what == 1 && !walk.boEnded) {
      // Small batches and little room for texts, so that texts straddle batches.
      kal_node* nodes[4];
      uint16_t texts[8];
      int32_t lengths[8];
      int32_t count = 0;
      const auto capacity = static_cast<int32_t>(1 + m_input.index(4));
      const auto textCapacity = static_cast<int32_t>(m_input.index(9));
      const kal_status status =
          kal_walk_next(walk.walk, nodes, capacity, texts, textCapacity, lengths, &count);
      if (walk.changesAtStart != m_changes) {
        KAL_FUZZ_CHECK(status == KAL_STATUS_TREE_CHANGED);
        walk.boEnded = true;
        return;
      }
      KAL_FUZZ_CHECK(status == KAL_STATUS_OK);
      walk.walked += static_cast<std::size_t>(count);
      if (count == 0) {
        KAL_FUZZ_CHECK(walk.walked == walk.expected);
        walk.boEnded = true;
      }
      return;
    }
    kal_walk_destroy(walk.walk);
    m_walks.erase(m_walks.begin() + static_cast<std::ptrdiff_t>(at));
  }

  // Begins a load (of the tree's own document, or of bytes of the input), feeds it a piece,
  // or finishes it.
  void vRead() {
    if (m_reader == nullptr) {
      kal_node* target = node();
      std::string sDocument = m_input.index(2) == 0 ? written() : raw();
      kal_reader* reader = nullptr;
      const kal_status status = kal_reader_create(m_tree, target, nullptr, &reader);
      KAL_FUZZ_CHECK((status == KAL_STATUS_TREE_BUSY) == boBusy());
      if (status == KAL_STATUS_OK) {
        m_reader = reader;
        m_pictureAtLoad = picture(kal_tree_root(m_tree));
        m_document = std::move(sDocument);
        m_fed = 0;
      }
      return;
    }
    if (m_fed < m_document.size() && m_input.index(3) != 0) {
      const std::size_t piece =
          std::min<std::size_t>(m_document.size() - m_fed, 1 + m_input.byte() * 8u);
      int32_t boMore = 0;
      KAL_FUZZ_CHECK(kal_reader_feed(m_reader,
                                     reinterpret_cast<const uint8_t*>(m_document.data()) + m_fed,
                                     static_cast<int32_t>(piece), &boMore) == KAL_STATUS_OK);
      m_fed += piece;
      // The tree is as it was until the merge.
      KAL_FUZZ_CHECK(picture(kal_tree_root(m_tree)) == m_pictureAtLoad);
      return;
    }
    vReaderEnd();
  }

  void vReaderEnd() {
    kal_read_result result{};
    const kal_status status = kal_reader_finish(m_reader, &result);
    KAL_FUZZ_CHECK(status == KAL_STATUS_OK);
    ++m_changes;
    if (result.status != 0) {
      KAL_FUZZ_CHECK(picture(kal_tree_root(m_tree)) == m_pictureAtLoad);
    }
    kal_reader_destroy(m_reader);
    m_reader = nullptr;
  }

  // The tree's document now, through a writer of its own beside the others.
  std::string written() {
    kal_writer* writer = nullptr;
    KAL_FUZZ_CHECK(kal_writer_create(m_tree, kal_tree_root(m_tree), &writer) == KAL_STATUS_OK);
    std::string sDocument;
    for (;;) {
      const uint8_t* bytes = nullptr;
      int32_t count = 0;
      KAL_FUZZ_CHECK(kal_writer_next(writer, &bytes, &count) == KAL_STATUS_OK);
      if (count == 0) {
        break;
      }
      sDocument.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    }
    kal_writer_destroy(writer);
    return sDocument;
  }

  // Up to 255 bytes of the input, as a document.
  std::string raw() {
    std::string sBytes(m_input.byte(), '\0');
    for (char& c : sBytes) {
      c = static_cast<char>(m_input.byte());
    }
    return sBytes;
  }

  // Begins a writer, takes a block from one, or ends one.
  void vWrite() {
    if (m_writers.empty() || (m_writers.size() < 3 && m_input.index(3) == 0)) {
      kal_node* top = node();
      kal_writer* writer = nullptr;
      const kal_status status = kal_writer_create(m_tree, top, &writer);
      KAL_FUZZ_CHECK((status == KAL_STATUS_TREE_BUSY) == (m_reader != nullptr));
      if (status == KAL_STATUS_OK) {
        m_writers.push_back({writer, top, picture(kal_tree_root(m_tree)), {}});
      }
      return;
    }
    const std::size_t at = m_input.index(m_writers.size());
    OpenWriter& open = m_writers[at];
    const uint8_t* bytes = nullptr;
    int32_t count = 0;
    KAL_FUZZ_CHECK(kal_writer_next(open.writer, &bytes, &count) == KAL_STATUS_OK);
    KAL_FUZZ_CHECK(count >= 0 && count <= 64 * 1024);
    open.sDocument.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    if (count == 0) {
      vWriterEnd(at);
    }
  }

  // Ends a writer; a complete document loads into a new tree as the tree it was made from.
  void vWriterEnd(std::size_t at) {
    OpenWriter open = m_writers[at];
    m_writers.erase(m_writers.begin() + static_cast<std::ptrdiff_t>(at));
    kal_writer_destroy(open.writer);
    KAL_FUZZ_CHECK(picture(kal_tree_root(m_tree)) == open.sPicture);
    if (open.sDocument.empty() || open.top != kal_tree_root(m_tree)) {
      return;
    }
    kal_tree* copy = nullptr;
    KAL_FUZZ_CHECK(kal_tree_create(&copy) == KAL_STATUS_OK);
    kal_reader* reader = nullptr;
    KAL_FUZZ_CHECK(kal_reader_create(copy, kal_tree_root(copy), nullptr, &reader) == KAL_STATUS_OK);
    int32_t boMore = 0;
    KAL_FUZZ_CHECK(kal_reader_feed(reader, reinterpret_cast<const uint8_t*>(open.sDocument.data()),
                                   static_cast<int32_t>(open.sDocument.size()),
                                   &boMore) == KAL_STATUS_OK);
    kal_read_result result{};
    KAL_FUZZ_CHECK(kal_reader_finish(reader, &result) == KAL_STATUS_OK);
    // Keys that are no identifiers write as documents of their own kind; only a clean read
    // is compared.
    if (result.status == 0) {
      KAL_FUZZ_CHECK(picture(kal_tree_root(copy)) == open.sPicture);
    }
    kal_reader_destroy(reader);
    kal_tree_destroy(copy);
  }

  void vSaveFile() {
    static const std::string sPath = "native-interface-" + std::to_string(getpid()) + ".xml";
    const kal_status status =
        kal_node_save_file(m_tree, node(), sPath.data(), static_cast<int32_t>(sPath.size()));
    KAL_FUZZ_CHECK(status == KAL_STATUS_OK);
    unlink(sPath.c_str());
  }

  void vStreamsClose() {
    if (m_reader != nullptr) {
      vReaderEnd();
    }
    while (!m_writers.empty()) {
      vWriterEnd(m_writers.size() - 1);
    }
  }

  FuzzInput& m_input;
  kal_tree* m_tree = nullptr;
  kal_item* m_item = nullptr;
  // The pointers handed out, each with the removal count at which its record was there.
  std::vector<std::pair<kal_node*, std::uint64_t>> m_nodes;
  std::uint64_t m_removals = 0;
  std::uint64_t m_changes = 0;  // changes admitted, as this session counts them
  std::vector<OpenWalk> m_walks;
  std::vector<OpenWriter> m_writers;
  kal_reader* m_reader = nullptr;
  std::string m_pictureAtLoad;
  std::string m_document;
  std::size_t m_fed = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int64_t live = kal_records_live_count();
  {
    FuzzInput input(data, size);
    Session session(input);
    for (int steps = 0; !input.boEmpty() && steps < 400; ++steps) {
      session.vStep();
    }
  }
  KAL_FUZZ_CHECK(kal_records_live_count() == live);
  return 0;
}
