#include "kaldef/TreeJson.h"

#include <string_view>

#include "definition/TreeWalk.h"
#include "kal/definition/xml/Base64.h"
#include "kal/str/Utf8.h"
#include "kaldef/Indent.h"
#include "kaldef/TextEscape.h"

namespace kal::tools {

namespace {

void vMemberAppend(std::string& out, std::string_view name, std::string_view text) {
  out += '"';
  out += name;
  if (str::boUtf8Valid(text)) {
    out += "\": ";
    vJsonStringAppend(out, text);
  } else {
    out += "-base64\": \"";
    kal::definition::xml::vBase64Append(out, text);
    out += '"';
  }
  out += ", ";
}

}  // namespace

void vTreeJsonAppend(std::string& out, const definition::Node& top, const std::string* pTopKey) {
  using definition::TreeWalk;
  bool boSiblingBefore = false;  // the step before left a node of the same level
  for (TreeWalk walk(top); walk.boNext();) {
    const TreeWalk::Step& step = walk.step();
    const definition::Node& node = *step.m_pNode;
    if (step.m_event == TreeWalk::Event::Leave) {
      if (!node.children().empty()) {
        out += '\n';
        vIndentAppend(out, step.m_depth);
      }
      out += "]}";
      boSiblingBefore = true;
      continue;
    }
    if (step.m_depth > 0) {
      out += boSiblingBefore ? ",\n" : "\n";
    }
    boSiblingBefore = false;
    vIndentAppend(out, step.m_depth);
    out += '{';
    const std::string* const pKey = step.m_depth == 0 ? pTopKey : step.m_pKey;
    if (pKey != nullptr) {
      vMemberAppend(out, "key", *pKey);
    }
    const definition::Item& item = node.item();
    vMemberAppend(out, "id", item.sIdGet());
    vMemberAppend(out, "name", item.sNameGet());
    vMemberAppend(out, "description", item.sDescriptionGet());
    out += "\"children\": [";
  }
  out += '\n';
}

}  // namespace kal::tools
