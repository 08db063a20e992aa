// kaldef: makes, checks, shows, searches, compares, edits and normalises definition
// documents from a shell.
#include <csignal>
#include <exception>
#include <new>
#include <span>

#include "kaldef/Commands.h"
#include "kaldef/HelpText.h"
#include "kaldef/Invocation.h"
#include "kaldef/Report.h"

namespace kal::tools {

namespace {

int invocationRun(const Invocation& invocation, Report& report) {
  switch (invocation.m_action) {
    case Action::kHelp:
      report.m_sOut = invocation.m_pRule != nullptr ? sCommandHelp(*invocation.m_pRule) : sHelp();
      return kExitSuccess;
    case Action::kVersion:
      report.m_sOut = "kaldef " KALDEF_VERSION "\n";
      return kExitSuccess;
    case Action::kNew:
      return commandNew(invocation, report);
    case Action::kCheck:
      return commandCheck(invocation, report);
    case Action::kShow:
      return commandShow(invocation, report);
    case Action::kFind:
      return commandFind(invocation, report);
    case Action::kGet:
      return commandGet(invocation, report);
    case Action::kPaths:
      return commandPaths(invocation, report);
    case Action::kDiff:
      return commandDiff(invocation, report);
    case Action::kFormat:
      return commandFormat(invocation, report);
    case Action::kImport:
      return commandImport(invocation, report);
    case Action::kAdd:
    case Action::kSet:
    case Action::kRemove:
    case Action::kMove:
    case Action::kRename:
      return commandChange(invocation, report);
    case Action::kEdit:
      return commandEdit(invocation, report);
    case Action::kMerge:
      return commandMerge(invocation, report);
  }
  return kExitUsage;
}

}  // namespace

}  // namespace kal::tools

int main(int argc, char** argv) {
  using namespace kal::tools;
  // A write beyond the file size limit fails with EFBIG and is reported, instead of
  // ending the process midway.
  ::signal(SIGXFSZ, SIG_IGN);
  Report report;
  int status = kExitLoadFailed;
  Invocation invocation;
  // diff promises diff's statuses: 2 for any trouble.
  const auto troubleStatus = [&] {
    return invocation.m_action == Action::kDiff ? int{kExitUsage} : int{kExitLoadFailed};
  };
  try {
    std::string sError;
    if (boInvocationParse(std::span<char* const>(argv + 1, argc > 0 ? argc - 1 : 0), invocation,
                          sError)) {
      status = invocationRun(invocation, report);
    } else {
      report.m_sErr = sUsageError(sError, invocation.m_pRule);
      status = kExitUsage;
    }
  } catch (const std::bad_alloc&) {
    // What was gathered may be incomplete: none of it is printed.
    report = Report{{}, "kaldef: out of memory\n"};
    status = troubleStatus();
  } catch (const std::exception& error) {
    report = Report{{}, std::string("kaldef: ") + error.what() + '\n'};
    status = troubleStatus();
  }
  return reportWrite(report, status);
}
