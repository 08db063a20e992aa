/*
 * Renders a tree as text in a single walk, appending one newline-ended line to the caller's string
 * for each node entered.
 */
#include "kaldef/TreeOutline.h"

#include "definition/TreeWalk.h"
#include "kaldef/Indent.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

void vTreeOutlineAppend(std::string& out, const definition::Node& top, const std::string* pTopKey) {
  for (definition::TreeWalk walk(top); walk.boNext();) {
    const definition::TreeWalk::Step& step = walk.step();
    if (step.m_event != definition::TreeWalk::Event::kEnter) {
      continue;
    }
    // The caller supplies the key at depth 0, so the top of a subtree can show its key too.
    const std::string* const pKey = step.m_depth == 0 ? pTopKey : step.m_pKey;
    const definition::Item& item = step.m_pNode->item();
    vIndentAppend(out, step.m_depth);
    if (step.m_depth > kIndentDepthMax) {
      out += "[depth " + std::to_string(step.m_depth) + "] ";
    }
    // The null test must precede the dereference, as a root has no key. Key "a" over identifier
    // "b" gives "a" -> "b"; equal texts give the identifier alone.
    if (pKey != nullptr && *pKey != item.sIdGet()) {
      vQuotedAppend(out, *pKey);
      out += " -> ";
    }
    vQuotedAppend(out, item.sIdGet());
    out += ' ';
    vQuotedAppend(out, item.sNameGet());
    out += ' ';
    vQuotedAppend(out, item.sDescriptionGet());
    out += '\n';
  }
}

}  // namespace kal::tools
