// kaldef edit [-o OUTPUT] [-f SCRIPT] [--quiet] [--verbose] FILE: several edits, one a line
// of standard input or SCRIPT, applied in order to one loaded tree and saved once, so that
// either all of them take effect or, when a line fails, none does.
//
// Every line is parsed before the document is loaded, so a malformed line costs no load.
// Errors of a line are named SCRIPT:LINE, the way compilers name a place.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>

#include "kal/definition/xml/FileDescriptor.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentEdit.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/FileIo.h"
#include "kaldef/ScriptWords.h"

namespace kal::tools {

namespace {

// One edit of the script: its words, which its invocation views, and where it stands.
struct ScriptEdit {
  std::vector<std::string> m_words;
  Invocation m_invocation;
  std::string m_sPlace;  // SCRIPT:LINE
};

bool boScriptRead(std::string_view sScript, std::string& bytes, std::string& sErr) {
  std::optional<definition::xml::FileDescriptor> opened;
  if (sScript != kStdinOperand) {
    opened.emplace(::open(std::string(sScript).c_str(), O_RDONLY | O_CLOEXEC));
  }
  const int fd = opened ? opened->get() : STDIN_FILENO;
  if (fd < 0 || !boAllRead(fd, bytes)) {
    vErrorAppend(sErr, sOperandName(sScript), 0, 0,
                 "cannot read the edits: " + std::string(std::strerror(errno)));
    return false;
  }
  return true;
}

// The edits of the script in order, blank lines and comments left out. Returns the exit
// status: kExitUsage for a line that is no edit command.
int scriptParse(std::string_view script, std::string_view sScriptName, std::string_view sFile,
                std::deque<ScriptEdit>& edits, std::string& sErr) {
  std::size_t lineNumber = 0;
  while (!script.empty()) {
    ++lineNumber;
    const std::size_t end = std::min(script.find('\n'), script.size());
    std::string_view line = script.substr(0, end);
    script.remove_prefix(std::min(end + 1, script.size()));
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    ScriptEdit& edit = edits.emplace_back();
    edit.m_sPlace = std::string(sScriptName) + ':' + std::to_string(lineNumber);
    std::string sError;
    if (!boScriptWordsSplit(line, edit.m_words, sError)) {
      vErrorAppend(sErr, edit.m_sPlace, 0, 0, sError);
      return kExitUsage;
    }
    if (edit.m_words.empty()) {
      edits.pop_back();
      continue;
    }
    if (!boEditLineParse(edit.m_words, sFile, edit.m_invocation, sError)) {
      vErrorAppend(sErr, edit.m_sPlace, 0, 0, sError);
      return kExitUsage;
    }
  }
  return kExitSuccess;
}

}  // namespace

int commandEdit(const Invocation& invocation, Report& report) {
  const std::string_view sScript = invocation.m_sScript.value_or(kStdinOperand);
  std::string script;
  if (!boScriptRead(sScript, script, report.m_sErr)) {
    return kExitLoadFailed;
  }
  // A deque: the invocations view their own words, which must not move.
  std::deque<ScriptEdit> edits;
  const std::string sScriptName = sOperandName(sScript);
  if (const int status =
          scriptParse(script, sScriptName, invocation.m_operands[0], edits, report.m_sErr);
      status != kExitSuccess) {
    return status;
  }
  return documentEdit(
      invocation, report, [&](definition::Node& root, ChangeContext& context) -> int {
        for (const ScriptEdit& edit : edits) {
          ChangeContext lineContext{edit.m_sPlace, context.m_sErr, context.m_boChanged};
          if (const int status = editApply(edit.m_invocation, root, lineContext);
              status != kExitSuccess) {
            context.m_sErr += std::string(context.m_sName) +
                              ": note: no edit is saved, the document is left as it was\n";
            return status;
          }
          context.m_boChanged = lineContext.m_boChanged;
        }
        return kExitSuccess;
      });
}

}  // namespace kal::tools
