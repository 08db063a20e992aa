#include "kaldef/TreeDiff.h"

#include <vector>

#include "definition/TreeWalk.h"
#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"
#include "kaldef/SubtreeMoves.h"

namespace kal::tools {

namespace {

using Children = definition::Node::Children;

// Walks both trees together by key path, in key order, pre-order: calls
// visit(pBefore, pAfter, keys) for each path that either tree has (the node missing on
// the other side is null), and walks on into the pair's children when it returns true.
// The walk goes through `before`; the children of `after` that `before` lacks come in
// where their keys fall among the children of `before`, each walked as a subtree.
template <class Visit>
void vPairWalk(const definition::Node& before, const definition::Node& after, Visit visit) {
  using definition::TreeWalk;
  static const Children kNone;
  // Per node of `before` the walk is in: the children of its partner not reached yet.
  struct Open {
    Children::const_iterator m_next;
    Children::const_iterator m_end;
  };
  std::vector<Open> open;
  KeyTrail keys;
  const auto vAfterOnlyWalk = [&](const Children::value_type& entry) {
    const std::size_t topDepth = keys.size();
    keys.push_back(&entry.first);
    for (TreeWalk walk(entry.second); walk.boNext();) {
      const TreeWalk::Step& step = walk.step();
      if (step.m_event == TreeWalk::Event::kLeave) {
        continue;
      }
      if (step.m_depth > 0) {
        keys.resize(topDepth + step.m_depth);
        keys.push_back(step.m_pKey);
      }
      if (!visit(nullptr, step.m_pNode, keys)) {
        walk.vChildrenSkip();
      }
    }
    keys.resize(topDepth);
  };
  for (TreeWalk walk(before); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    if (step.m_event == TreeWalk::Event::kLeave) {
      for (Open& rest = open.back(); rest.m_next != rest.m_end; ++rest.m_next) {
        vAfterOnlyWalk(*rest.m_next);
      }
      open.pop_back();
      if (step.m_depth > 0) {
        keys.pop_back();
      }
      continue;
    }
    const definition::Node* pAfter = &after;
    if (step.m_depth > 0) {
      Open& partner = open.back();
      for (; partner.m_next != partner.m_end && partner.m_next->first < *step.m_pKey;
           ++partner.m_next) {
        vAfterOnlyWalk(*partner.m_next);
      }
      pAfter = nullptr;
      if (partner.m_next != partner.m_end && partner.m_next->first == *step.m_pKey) {
        pAfter = &partner.m_next->second;
        ++partner.m_next;
      }
      keys.push_back(step.m_pKey);
    }
    const bool boInto = visit(step.m_pNode, pAfter, keys);
    if (!boInto) {
      walk.vChildrenSkip();
    }
    const Children& partnerChildren = boInto && pAfter != nullptr ? pAfter->children() : kNone;
    open.push_back({partnerChildren.begin(), partnerChildren.end()});
  }
}

class DiffWriter {
 public:
  explicit DiffWriter(std::string& out) : m_out(out) {}

  bool boChanged() const { return m_boChanged; }

  void vWholeLineAppend(char mark, const KeyTrail& keys, const definition::Node& node) {
    vLineStart(mark, keys);
    for (const std::string* pText :
         {&node.item().sIdGet(), &node.item().sNameGet(), &node.item().sDescriptionGet()}) {
      m_out += ' ';
      vQuotedAppend(m_out, *pText);
    }
    m_out += '\n';
  }

  void vChangeLineAppend(const KeyTrail& keys, const definition::Item& before,
                         const definition::Item& after) {
    if (before == after) {
      return;
    }
    vLineStart('~', keys);
    const char* sSeparator = " ";
    const auto vTextAppend = [&](const char* sName, const std::string& old,
                                 const std::string& now) {
      if (old == now) {
        return;
      }
      m_out += sSeparator;
      m_out += sName;
      m_out += ' ';
      vQuotedAppend(m_out, old);
      m_out += " -> ";
      vQuotedAppend(m_out, now);
      sSeparator = ", ";
    };
    vTextAppend("id", before.sIdGet(), after.sIdGet());
    vTextAppend("name", before.sNameGet(), after.sNameGet());
    vTextAppend("description", before.sDescriptionGet(), after.sDescriptionGet());
    m_out += '\n';
  }

  void vMoveLineAppend(const SubtreeMoves::Move& move) {
    m_boChanged = true;
    m_out += move.boRename() ? "renamed " : "moved ";
    m_out += sKeyPath(*move.m_pFrom) + " -> " + sKeyPath(*move.m_pTo) + '\n';
  }

 private:
  void vLineStart(char mark, const KeyTrail& keys) {
    m_boChanged = true;
    m_out += mark;
    m_out += ' ';
    m_out += sKeyPath(keys);
  }

  std::string& m_out;
  bool m_boChanged = false;
};

}  // namespace

bool boTreeDiffAppend(std::string& out, const definition::Node& before,
                      const definition::Node& after, bool boMoves) {
  SubtreeMoves moves;
  if (boMoves) {
    // The subtrees that only one side has, each taken whole at its top.
    vPairWalk(
        before, after,
        [&](const definition::Node* pBefore, const definition::Node* pAfter, const KeyTrail& keys) {
          if (pAfter == nullptr) {
            moves.vRemovedAdd(*pBefore, keys);
          } else if (pBefore == nullptr) {
            moves.vAddedAdd(*pAfter, keys);
          }
          return pBefore != nullptr && pAfter != nullptr;
        });
    moves.vPair();
  }
  DiffWriter writer(out);
  vPairWalk(
      before, after,
      [&](const definition::Node* pBefore, const definition::Node* pAfter, const KeyTrail& keys) {
        if (pBefore != nullptr && pAfter != nullptr) {
          writer.vChangeLineAppend(keys, pBefore->item(), pAfter->item());
          return true;
        }
        if (const SubtreeMoves::Move* pMove = moves.pMoveOf(pBefore ? *pBefore : *pAfter)) {
          // One line, where the subtree was; nothing where it went.
          if (pBefore != nullptr) {
            writer.vMoveLineAppend(*pMove);
          }
          return false;
        }
        writer.vWholeLineAppend(pBefore != nullptr ? '-' : '+', keys,
                                pBefore != nullptr ? *pBefore : *pAfter);
        return true;
      });
  return writer.boChanged();
}

}  // namespace kal::tools
