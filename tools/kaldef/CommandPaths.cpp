// kaldef paths [--json] FILE: the key path of every node, one a line, in the outline's
// order; with --json each as an object {"format": 1, "path": PATH}.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/JsonMember.h"
#include "kaldef/KeyPath.h"
#include "kaldef/KeyedWalk.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

int commandPaths(const Invocation& invocation, Report& report) {
  definition::Node root;
  if (!boDocumentLoad(invocation.m_operands[0], root, nullptr, report.m_sErr)) {
    return kExitLoadFailed;
  }
  std::string& out = report.m_sOut;
  vKeyedWalk(
      root, {},
      [&](const definition::Node&, const std::vector<const std::string*>& keys, std::size_t) {
        if (!invocation.m_boJson) {
          out += sKeyPath(keys) + '\n';
          return;
        }
        out += '{';
        vJsonFormatAppend(out);
        out += "\"path\": ";
        vJsonStringAppend(out, sKeyPath(keys));  // %XX makes key paths UTF-8
        out += "}\n";
      });
  return kExitSuccess;
}

}  // namespace kal::tools
