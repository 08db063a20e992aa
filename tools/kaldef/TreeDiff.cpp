#include "kaldef/TreeDiff.h"

#include <vector>

#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"
#include "kaldef/SubtreeMoves.h"

namespace kal::tools {

namespace {

using Children = definition::Node::Children;

// Two nodes under the same key path, either of them missing, and how far the walk
// through their children has got.
struct Frame {
  Children::const_iterator m_before;
  Children::const_iterator m_beforeEnd;
  Children::const_iterator m_after;
  Children::const_iterator m_afterEnd;
};

// Walks both trees together by key path, in key order, pre-order: calls
// visit(pBefore, pAfter, keys) for each path that either tree has (the node missing on
// the other side is null), and walks on into the pair's children when it returns true.
// The way down is kept on an explicit stack, one frame a level.
template <class Visit>
void vPairWalk(const definition::Node& before, const definition::Node& after, Visit visit) {
  static const Children kNone;
  std::vector<Frame> frames;
  KeyTrail keys;
  const auto vEnter = [&](const definition::Node* pBefore, const definition::Node* pAfter) {
    const bool boInto = visit(pBefore, pAfter, keys);
    const Children& childrenBefore = boInto && pBefore != nullptr ? pBefore->children() : kNone;
    const Children& childrenAfter = boInto && pAfter != nullptr ? pAfter->children() : kNone;
    frames.push_back(
        {childrenBefore.begin(), childrenBefore.end(), childrenAfter.begin(), childrenAfter.end()});
  };
  vEnter(&before, &after);
  while (!frames.empty()) {
    Frame& frame = frames.back();
    const bool boBefore = frame.m_before != frame.m_beforeEnd;
    const bool boAfter = frame.m_after != frame.m_afterEnd;
    if (!boBefore && !boAfter) {
      frames.pop_back();
      if (!keys.empty()) {
        keys.pop_back();
      }
      continue;
    }
    const bool boTakeBefore =
        boBefore && (!boAfter || frame.m_before->first <= frame.m_after->first);
    const bool boTakeAfter =
        boAfter && (!boBefore || frame.m_after->first <= frame.m_before->first);
    const definition::Node* const pBefore = boTakeBefore ? &frame.m_before->second : nullptr;
    const definition::Node* const pAfter = boTakeAfter ? &frame.m_after->second : nullptr;
    keys.push_back(boTakeBefore ? &frame.m_before->first : &frame.m_after->first);
    frame.m_before = boTakeBefore ? std::next(frame.m_before) : frame.m_before;
    frame.m_after = boTakeAfter ? std::next(frame.m_after) : frame.m_after;
    vEnter(pBefore, pAfter);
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
