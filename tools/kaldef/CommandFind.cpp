// kaldef find [--all | --first] [--json] FILE ID | [--all] [--json] --name PATTERN FILE:
// the key path of the node with the identifier (or a name that matches the pattern), or
// of every such node. An identifier that several nodes share is refused, as every
// command refuses it, unless --all or --first says which.
#include "definition/Node.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/Glob.h"
#include "kaldef/JsonMember.h"
#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"
#include "kaldef/SearchOrder.h"

namespace kal::tools {

namespace {

// One match as JSON: "format", "path", "key" (but for the root) and the texts.
void vMatchJsonAppend(std::string& out, const SearchOrder& order, std::size_t index) {
  out += '{';
  vJsonFormatAppend(out);
  out += "\"path\": ";
  vJsonStringAppend(out, order.sPath(index));  // %XX makes key paths UTF-8
  out += ", ";
  const std::vector<const std::string*> keys = order.keys(index);
  if (!keys.empty()) {
    vJsonMemberAppend(out, "key", *keys.back());
  }
  const definition::Item& item = order.node(index).item();
  vJsonMemberAppend(out, "id", item.sIdGet());
  vJsonMemberAppend(out, "name", item.sNameGet());
  vJsonMemberAppend(out, "description", item.sDescriptionGet());
  out.resize(out.size() - 2);  // the last member's ", "
  out += "}\n";
}

}  // namespace

int commandFind(const Invocation& invocation, Report& report) {
  const std::string_view sFile = invocation.m_operands[0];
  definition::Node root;
  if (!boDocumentLoad(sFile, root, nullptr, report.m_sErr)) {
    return kExitLoadFailed;
  }
  const auto boMatches = [&](const definition::Item& item) {
    return invocation.m_sName ? boGlobMatch(*invocation.m_sName, item.sNameGet())
                              : item.sIdGet() == invocation.m_operands[1];
  };
  // A name pattern takes the first match; an identifier only one node's, or the first's.
  const bool boFirstTaken = invocation.m_sName || invocation.m_boFirst;
  const SearchOrder order(root);
  std::vector<std::size_t> matches;
  for (std::size_t index = 0; index < order.size(); ++index) {
    if (boMatches(order.node(index).item())) {
      matches.push_back(index);
      if (boFirstTaken && !invocation.m_boAll) {
        break;
      }
    }
  }
  if (matches.empty()) {
    if (invocation.m_sName) {
      vErrorAppend(report.m_sErr, sOperandName(sFile), 0, 0,
                   "no node has a name that matches " + sQuoted(*invocation.m_sName));
    } else {
      vIdMissingAppend(report.m_sErr, sOperandName(sFile), invocation.m_operands[1]);
    }
    return kExitNotFound;
  }
  if (matches.size() > 1 && !invocation.m_boAll) {
    vSharedIdAppend(report.m_sErr, sOperandName(sFile), invocation.m_operands[1], order, matches);
    return kExitNotFound;
  }
  for (const std::size_t index : matches) {
    if (invocation.m_boJson) {
      vMatchJsonAppend(report.m_sOut, order, index);
    } else {
      report.m_sOut += order.sPath(index) + '\n';
    }
  }
  return kExitSuccess;
}

}  // namespace kal::tools
