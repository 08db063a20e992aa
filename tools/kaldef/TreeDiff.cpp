#include "kaldef/TreeDiff.h"

#include <vector>

#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"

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

class DiffWriter {
 public:
  explicit DiffWriter(std::string& out) : m_out(out) {}

  bool boChanged() const { return m_boChanged; }

  // Writes the line of the pair, if any, and starts on their children.
  void vEnter(const definition::Node* pBefore, const definition::Node* pAfter) {
    static const Children kNone;
    if (pBefore == nullptr || pAfter == nullptr) {
      vWholeLineAppend(pBefore != nullptr ? '-' : '+', pBefore != nullptr ? *pBefore : *pAfter);
    } else {
      vChangeLineAppend(pBefore->item(), pAfter->item());
    }
    const Children& before = pBefore != nullptr ? pBefore->children() : kNone;
    const Children& after = pAfter != nullptr ? pAfter->children() : kNone;
    m_frames.push_back({before.begin(), before.end(), after.begin(), after.end()});
  }

  void vWalk(const definition::Node& before, const definition::Node& after) {
    vEnter(&before, &after);
    while (!m_frames.empty()) {
      Frame& frame = m_frames.back();
      const bool boBefore = frame.m_before != frame.m_beforeEnd;
      const bool boAfter = frame.m_after != frame.m_afterEnd;
      if (!boBefore && !boAfter) {
        m_frames.pop_back();
        if (!m_keys.empty()) {
          m_keys.pop_back();
        }
        continue;
      }
      const bool boTakeBefore =
          boBefore && (!boAfter || frame.m_before->first <= frame.m_after->first);
      const bool boTakeAfter =
          boAfter && (!boBefore || frame.m_after->first <= frame.m_before->first);
      const definition::Node* const pBefore = boTakeBefore ? &frame.m_before->second : nullptr;
      const definition::Node* const pAfter = boTakeAfter ? &frame.m_after->second : nullptr;
      m_keys.push_back(boTakeBefore ? &frame.m_before->first : &frame.m_after->first);
      frame.m_before = boTakeBefore ? std::next(frame.m_before) : frame.m_before;
      frame.m_after = boTakeAfter ? std::next(frame.m_after) : frame.m_after;
      vEnter(pBefore, pAfter);
    }
  }

 private:
  void vLineStart(char mark) {
    m_boChanged = true;
    m_out += mark;
    m_out += ' ';
    m_out += sKeyPath(m_keys);
  }

  void vWholeLineAppend(char mark, const definition::Node& node) {
    vLineStart(mark);
    for (const std::string* pText :
         {&node.item().sIdGet(), &node.item().sNameGet(), &node.item().sDescriptionGet()}) {
      m_out += ' ';
      vQuotedAppend(m_out, *pText);
    }
    m_out += '\n';
  }

  void vChangeLineAppend(const definition::Item& before, const definition::Item& after) {
    if (before == after) {
      return;
    }
    vLineStart('~');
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

  std::string& m_out;
  std::vector<Frame> m_frames;
  std::vector<const std::string*> m_keys;
  bool m_boChanged = false;
};

}  // namespace

bool boTreeDiffAppend(std::string& out, const definition::Node& before,
                      const definition::Node& after) {
  DiffWriter writer(out);
  writer.vWalk(before, after);
  return writer.boChanged();
}

}  // namespace kal::tools
