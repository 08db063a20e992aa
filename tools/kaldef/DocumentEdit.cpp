/*
 * Takes an edit through load, change, canonical rewrite and write; a step that fails returns its
 * own exit status, so the destination is not touched before the others have succeeded.
 * commandChange passes editApply in as the change, and documentEdit runs it on the tree it has
 * just loaded. The input's bytes are kept beside the tree because boRewrite counts dropped markup
 * from them, not from the tree.
 */
#include "kaldef/DocumentEdit.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "definition/XmlDocument.h"
#include "kaldef/Commands.h"
#include "kaldef/Diagnostic.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/DocumentSave.h"
#include "kaldef/DroppedMarkup.h"
#include "kaldef/EditChanges.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

namespace {

// A missing file is a document not loaded, as for every command, with the way to make it.
bool boMissingReported(std::string_view sFile, std::string& sErr) {
  struct stat status {};
  // Order matters: "-" is never looked up as a file, and errno is read only after stat has failed.
  // Other failures, such as EACCES, are left for boDocumentLoad to report.
  if (sFile == kStdinOperand || ::stat(std::string(sFile).c_str(), &status) == 0 ||
      errno != ENOENT) {
    return false;
  }
  const std::string sFileQuoted = sQuoted(sFile);
  vErrorAppend(sErr, sOperandName(sFile), 0, 0,
               "cannot open " + sFileQuoted + ": " + std::strerror(ENOENT) + "; kaldef new " +
                   sFileQuoted + " makes one");
  return true;
}

}  // namespace

int documentEdit(const Invocation& invocation, Report& report, const TreeChange& change) {
  const std::string_view sFile = invocation.m_operands[0];
  const std::string sName = sOperandName(sFile);
  definition::Node root;
  std::string input;
  // A missing file ends the condition here, so it gets one error line and not a second from the
  // load.
  if (boMissingReported(sFile, report.m_sErr) ||
      !boDocumentLoad(sFile, root, &input, report.m_sErr)) {
    return kExitLoadFailed;
  }
  // The context holds a view of sName and a reference to the report's text, so both must outlive
  // it.
  ChangeContext context{sName, report.m_sErr};
  if (const int status = change(root, context); status != kExitSuccess) {
    return status;
  }
  const std::string_view sDestination = invocation.m_sOutput.value_or(sFile);
  // Destinations are compared as spelled. An unchanged tree is still written for "-" or for -o
  // with another name, since a reader there expects a document.
  if (!context.m_boChanged && sDestination == sFile && sFile != kStdinOperand) {
    if (invocation.m_boVerbose) {
      report.m_sErr += sName + ": note: the edit changes nothing; the file is left untouched\n";
    }
    return kExitSuccess;
  }
  std::string document;
  if (!boRewrite(root, input, sName, invocation.m_boQuiet, document, report.m_sErr)) {
    return kExitWriteFailed;
  }
  return resultWrite(document, sDestination, report);
}

int editApply(const Invocation& edit, definition::Node& root, ChangeContext& context) {
  switch (edit.m_action) {
    case Action::kAdd:
      return addChange(edit, root, context);
    case Action::kSet:
      return setChange(edit, root, context);
    case Action::kRemove:
      return removeChange(edit, root, context);
    case Action::kMove:
      return moveChange(edit, root, context);
    case Action::kRename:
      return renameChange(edit, root, context);
    default:
      return kExitUsage;
  }
}

int commandChange(const Invocation& invocation, Report& report) {
  return documentEdit(invocation, report, [&](definition::Node& root, ChangeContext& context) {
    return editApply(invocation, root, context);
  });
}

int refusal(std::string& sErr, std::string_view sName, std::string_view sReason) {
  vErrorAppend(sErr, sName, 0, 0, sReason);
  return kExitNotFound;
}

bool boRewrite(definition::Node& root, std::string_view input, std::string_view sName, bool boQuiet,
               std::string& document, std::string& sErr) {
  std::ostringstream canonical;
  if (!definition::XmlDocument(root).boWrite(canonical)) {
    vErrorAppend(sErr, sName, 0, 0, "cannot write the canonical form");
    return false;
  }
  if (!boQuiet) {
    vDroppedNoteAppend(sErr, sName, droppedMarkupCount(input));
  }
  // Assigned only after a successful write, so on failure the caller's string keeps its old
  // content.
  document = std::move(canonical).str();
  return true;
}

}  // namespace kal::tools
