#include "kaldef/TreeJson.h"

#include <string_view>

#include "kaldef/Indent.h"
#include "kaldef/JsonMember.h"
#include "kaldef/TreeWalk.h"

namespace kal::tools {

namespace {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : m_out(out) {}

  bool boEnter(const std::string* pKey, definition::Node& node, std::size_t depth, bool boFirst) {
    if (depth > 0) {
      m_out += boFirst ? "\n" : ",\n";
    }
    vIndentAppend(m_out, depth);
    m_out += '{';
    if (pKey != nullptr) {
      vJsonMemberAppend(m_out, "key", *pKey);
    }
    const definition::Item& item = node.item();
    vJsonMemberAppend(m_out, "id", item.sIdGet());
    vJsonMemberAppend(m_out, "name", item.sNameGet());
    vJsonMemberAppend(m_out, "description", item.sDescriptionGet());
    m_out += "\"children\": [";
    return true;
  }

  void vLeave(definition::Node& node, std::size_t depth) {
    if (!definition::details::NodeAccess::children(node).empty()) {
      m_out += '\n';
      vIndentAppend(m_out, depth);
    }
    m_out += "]}";
    if (depth == 0) {
      m_out += '\n';
    }
  }

 private:
  std::string& m_out;
};

}  // namespace

void vTreeJsonAppend(std::string& out, definition::Node& top, const std::string* pTopKey) {
  JsonWriter writer(out);
  vTreeWalk(top, pTopKey, writer);
}

}  // namespace kal::tools
