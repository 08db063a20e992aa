/*
 * Writes a subtree as nested JSON from an explicit walk rather than by recursion, so deep trees do
 * not use up the call stack here. Entering a node opens its object and its children array, and
 * leaving it closes both.
 */
#include "kaldef/TreeJson.h"

#include <string_view>

#include "definition/TreeWalk.h"
#include "kaldef/Indent.h"
#include "kaldef/JsonMember.h"

namespace kal::tools {

void vTreeJsonAppend(std::string& out, const definition::Node& top, const std::string* pTopKey) {
  using definition::TreeWalk;
  bool boSiblingBefore = false;  // the step before left a node of the same level
  for (TreeWalk walk(top); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    const definition::Node& node = *step.m_pNode;
    if (step.m_event == TreeWalk::Event::kLeave) {
      if (!node.children().empty()) {
        out += '\n';
        vIndentAppend(out, step.m_depth);
      }
      out += "]}";
      boSiblingBefore = true;
      continue;
    }
    // Under a top with children a and b, a follows the top's opening and gets a bare newline; b
    // follows the closing of a and gets a comma too.
    if (step.m_depth > 0) {
      out += boSiblingBefore ? ",\n" : "\n";
    }
    boSiblingBefore = false;
    vIndentAppend(out, step.m_depth);
    out += '{';
    if (step.m_depth == 0) {
      vJsonFormatAppend(out);
    }
    // The walk starts at the top, so the key it has in its parent can only come from the caller.
    const std::string* const pKey = step.m_depth == 0 ? pTopKey : step.m_pKey;
    if (pKey != nullptr) {
      vJsonMemberAppend(out, "key", *pKey);
    }
    const definition::Item& item = node.item();
    vJsonMemberAppend(out, "id", item.sIdGet());
    vJsonMemberAppend(out, "name", item.sNameGet());
    vJsonMemberAppend(out, "description", item.sDescriptionGet());
    out += "\"children\": [";
  }
  out += '\n';
}

}  // namespace kal::tools
