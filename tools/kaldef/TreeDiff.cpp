#include "kaldef/TreeDiff.h"

#include <vector>

#include "definition/TreeWalk.h"
#include "kaldef/KeyPath.h"
#include "kaldef/KeyedWalk.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

namespace {

using Children = definition::Node::Children;
using definition::TreeWalk;

class DiffWriter {
 public:
  explicit DiffWriter(std::string& out) : m_out(out) {}

  bool boChanged() const { return m_boChanged; }

  // Walks `before`, pairing each node with the node of `after` under the same key path.
  // The children of `after` that `before` lacks come out where their keys fall among the
  // children of `before`, each with its whole subtree.
  void vWalk(const definition::Node& before, const definition::Node& after) {
    static const Children kNone;
    // Per node the walk is in: the children of its partner in `after` not yet reached.
    struct Open {
      Children::const_iterator m_next;
      Children::const_iterator m_end;
    };
    std::vector<Open> open;
    for (TreeWalk walk(before); walk.boNext();) {
      const TreeWalk::Step& step = walk.step();
      if (step.m_event == TreeWalk::Event::Leave) {
        for (Open& rest = open.back(); rest.m_next != rest.m_end; ++rest.m_next) {
          vAddedAppend(*rest.m_next);
        }
        open.pop_back();
        if (step.m_depth > 0) {
          m_keys.pop_back();
        }
        continue;
      }
      const definition::Node* pAfter = &after;
      if (step.m_depth > 0) {
        Open& partner = open.back();
        for (; partner.m_next != partner.m_end && partner.m_next->first < *step.m_pKey;
             ++partner.m_next) {
          vAddedAppend(*partner.m_next);
        }
        pAfter = nullptr;
        if (partner.m_next != partner.m_end && partner.m_next->first == *step.m_pKey) {
          pAfter = &partner.m_next->second;
          ++partner.m_next;
        }
        m_keys.push_back(step.m_pKey);
      }
      if (pAfter == nullptr) {
        vWholeLineAppend('-', *step.m_pNode);
      } else {
        vChangeLineAppend(step.m_pNode->item(), pAfter->item());
      }
      const Children& partnerChildren = pAfter != nullptr ? pAfter->children() : kNone;
      open.push_back({partnerChildren.begin(), partnerChildren.end()});
    }
  }

 private:
  void vLineStart(char mark) {
    m_boChanged = true;
    m_out += mark;
    m_out += ' ';
    m_out += sKeyPath(m_keys);
  }

  // A line for the entry of `after` that `before` lacks and for each node below it.
  void vAddedAppend(const Children::value_type& entry) {
    m_keys.push_back(&entry.first);
    vKeyedWalk(entry.second, m_keys,
               [this](const definition::Node& node, const std::vector<const std::string*>&,
                      std::size_t) { vWholeLineAppend('+', node); });
    m_keys.pop_back();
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
  std::vector<const std::string*> m_keys;  // from the root down to the node the walk is in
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
