#include "kaldef/TreeOutline.h"

#include "kaldef/Indent.h"
#include "kaldef/TextEscape.h"
#include "kaldef/TreeWalk.h"

namespace kal::tools {

namespace {

class OutlineWriter {
 public:
  explicit OutlineWriter(std::string& out) : m_out(out) {}

  bool boEnter(const std::string* pKey, definition::Node& node, std::size_t depth, bool) {
    const definition::Item& item = node.item();
    vIndentAppend(m_out, depth);
    if (depth > kIndentDepthMax) {
      m_out += "[depth " + std::to_string(depth) + "] ";
    }
    if (pKey != nullptr && *pKey != item.sIdGet()) {
      vQuotedAppend(m_out, *pKey);
      m_out += " -> ";
    }
    vQuotedAppend(m_out, item.sIdGet());
    m_out += ' ';
    vQuotedAppend(m_out, item.sNameGet());
    m_out += ' ';
    vQuotedAppend(m_out, item.sDescriptionGet());
    m_out += '\n';
    return true;
  }

  void vLeave(definition::Node&, std::size_t) {}

 private:
  std::string& m_out;
};

}  // namespace

void vTreeOutlineAppend(std::string& out, definition::Node& top, const std::string* pTopKey) {
  OutlineWriter writer(out);
  vTreeWalk(top, pTopKey, writer);
}

}  // namespace kal::tools
