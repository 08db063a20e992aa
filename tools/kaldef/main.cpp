// kaldef: checks, shows, searches and normalises definition documents from a shell.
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
      report.m_sOut = sHelp();
      return kExitSuccess;
    case Action::kVersion:
      report.m_sOut = "kaldef " KALDEF_VERSION "\n";
      return kExitSuccess;
    case Action::kCheck:
      return commandCheck(invocation, report);
    case Action::kShow:
      return commandShow(invocation, report);
    case Action::kFind:
      return commandFind(invocation, report);
    case Action::kFormat:
      return commandFormat(invocation, report);
  }
  return kExitFailure;
}

}  // namespace

}  // namespace kal::tools

int main(int argc, char** argv) {
  using namespace kal::tools;
  Report report;
  int status = kExitFailure;
  try {
    Invocation invocation;
    std::string sError;
    if (boInvocationParse(std::span<char* const>(argv + 1, argc > 0 ? argc - 1 : 0), invocation,
                          sError)) {
      status = invocationRun(invocation, report);
    } else {
      report.m_sErr = "kaldef: " + sError + '\n' + sUsage() + "Run 'kaldef --help' for more.\n";
      status = kExitUsage;
    }
  } catch (const std::bad_alloc&) {
    // What was gathered may be incomplete: none of it is printed.
    report = Report{{}, "kaldef: out of memory\n"};
    status = kExitFailure;
  } catch (const std::exception& error) {
    report = Report{{}, std::string("kaldef: ") + error.what() + '\n'};
    status = kExitFailure;
  }
  return reportWrite(report, status);
}
