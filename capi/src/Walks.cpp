// Walks over a tree in pre-order, handing out nodes in batches with their identifiers and
// names, so that a host walks a tree in a call a batch rather than calls a node.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Failure.h"
#include "Records.h"
#include "Texts.h"
#include "Trees.h"
#include "definition/TreeWalk.h"
#include "kal/str/UtfConvert.h"
#include "kal/str/UtfError.h"

namespace kal::native {

namespace {

using kal::definition::Node;
using kal::definition::TreeWalk;

// The walk behind kal_walk: the tree walk, the tree's change count when it began, and the
// node it has reached but not handed out yet. Once ended it touches the tree no more.
struct Walk {
  Walk(const Tree& tree, const Node& top, bool boSelf)
      : m_tree(tree), m_changes(tree.m_changes), m_walk(top) {
    if (!boSelf) {
      m_walk.boNext();  // enters the top
    }
  }

  // The next node in pre-order, or null at the end.
  const Node* pNext() {
    if (m_boEnded) {
      return nullptr;
    }
    if (const Node* pPending = m_pPending) {
      m_pPending = nullptr;
      return pPending;
    }
    while (m_walk.boNext()) {
      if (m_walk.step().m_event == TreeWalk::Event::kEnter) {
        return m_walk.step().m_pNode;
      }
    }
    m_boEnded = true;
    return nullptr;
  }

  const Tree& m_tree;
  const std::uint64_t m_changes;
  TreeWalk m_walk;
  const Node* m_pPending = nullptr;
  bool m_boEnded = false;
};

Walk& walkOf(kal_walk* walk) {
  return *reinterpret_cast<Walk*>(walk);
}

// True when every byte of `sText` is ASCII; then each is its own UTF-16 unit, put at `pOut`.
// (Most identifiers are ASCII, and for texts this short a plain loop is quicker than the
// converter's passes.)
bool boAsciiPut(const std::string& sText, uint16_t* pOut) {
  const char* p = sText.data();
  const std::size_t size = sText.size();
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + at, 8);
    if ((word & 0x8080808080808080U) != 0) {
      return false;
    }
  }
  for (std::size_t k = at; k < size; ++k) {
    if ((static_cast<unsigned char>(p[k]) & 0x80) != 0) {
      return false;
    }
  }
  for (std::size_t k = 0; k < size; ++k) {
    pOut[k] = static_cast<unsigned char>(p[k]);
  }
  return true;
}

// One text of a batch: converted into `pOut` when it is UTF-8; its length, or -1.
int32_t textPut(const std::string& sText, uint16_t* pOut, std::size_t room) {
  if (sText.size() <= room && boAsciiPut(sText, pOut)) {
    return static_cast<int32_t>(sText.size());
  }
  try {
    return static_cast<int32_t>(kal::str::details::utfConvertInto<char16_t, char>(
        sText, reinterpret_cast<char16_t*>(pOut), room));
  } catch (const kal::str::UtfError&) {
    return -1;
  }
}

}  // namespace

}  // namespace kal::native

using namespace kal::native;

extern "C" {

kal_status kal_walk_create(kal_tree* tree, kal_node* node, int32_t boSelf, kal_walk** walk) {
  return statusGuard([&] {
    const ReadUse use(&treeOf(tree));
    *walk = reinterpret_cast<kal_walk*>(new Walk(treeOf(tree), nodeOf(node), boSelf != 0));
    return KAL_STATUS_OK;
  });
}

kal_status kal_walk_next(kal_walk* walk, kal_node** nodes, int32_t capacity, uint16_t* texts,
                         int32_t textCapacity, int32_t* textLengths, int32_t* count) {
  return statusGuard([&]() -> kal_status {
    Walk& state = walkOf(walk);
    if (capacity < 1) {
      throw std::invalid_argument("a batch without room for a node");
    }
    *count = 0;
    const ReadUse use(&state.m_tree);
    if (state.m_tree.m_changes != state.m_changes) {
      state.m_boEnded = true;  // its iterators may point into what the change took away
      return statusFail(KAL_STATUS_TREE_CHANGED, "the tree changed during the walk");
    }
    const std::size_t room = textCapacity > 0 ? static_cast<std::size_t>(textCapacity) : 0;
    std::size_t used = 0;
    int32_t taken = 0;
    while (taken < capacity) {
      const Node* pNode = state.pNext();
      if (pNode == nullptr) {
        break;
      }
      const std::string& sId = pNode->item().sIdGet();
      const std::string& sName = pNode->item().sNameGet();
      // A text's UTF-16 form has at most as many units as its UTF-8 form has bytes.
      if (taken > 0 && sId.size() + sName.size() > room - used) {
        state.m_pPending = pNode;
        break;
      }
      int32_t* pLengths = textLengths + 2 * static_cast<std::ptrdiff_t>(taken);
      for (const std::string* pText : {&sId, &sName}) {
        const int32_t length =
            pText->size() <= room - used ? textPut(*pText, texts + used, room - used) : -1;
        *pLengths++ = length;
        used += length > 0 ? static_cast<std::size_t>(length) : 0;
      }
      nodes[taken++] = nodePointer(*pNode);
    }
    *count = taken;
    return KAL_STATUS_OK;
  });
}

void kal_walk_destroy(kal_walk* walk) {
  if (walk != nullptr) {
    delete &walkOf(walk);
  }
}

}  // extern "C"
