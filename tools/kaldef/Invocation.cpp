#include "kaldef/Invocation.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "kaldef/DocumentLoad.h"
#include "kaldef/TextEscape.h"

namespace kal::tools {

namespace {

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

constexpr CommandRule kCommandRules[] = {
    {"check", Action::kCheck, "", nullptr, 1, kUnlimited, "FILE..."},
    {"show", Action::kShow, "--json", &Invocation::m_boJson, 1, 2, "[--json] FILE [ID]"},
    {"find", Action::kFind, "", nullptr, 2, 2, "FILE ID"},
    {"format", Action::kFormat, "--check", &Invocation::m_boCheck, 1, kUnlimited,
     "[--check] FILE..."},
};

// --help and --version stand for the whole invocation.
std::optional<Action> informationAction(std::string_view argument) {
  if (argument == "--help" || argument == "-h") {
    return Action::kHelp;
  }
  if (argument == "--version") {
    return Action::kVersion;
  }
  return std::nullopt;
}

Invocation invocationOf(Action action) {
  Invocation invocation;
  invocation.m_action = action;
  return invocation;
}

}  // namespace

std::span<const CommandRule> commandRules() {
  return kCommandRules;
}

bool boInvocationParse(std::span<char* const> arguments, Invocation& invocation,
                       std::string& sError) {
  if (arguments.empty()) {
    sError = "no command given";
    return false;
  }
  const std::string_view sCommand = arguments.front();
  if (const std::optional<Action> information = informationAction(sCommand)) {
    invocation = invocationOf(*information);
    return true;
  }
  const auto pRule =
      std::find_if(std::begin(kCommandRules), std::end(kCommandRules),
                   [&](const CommandRule& rule) { return rule.m_sName == sCommand; });
  if (pRule == std::end(kCommandRules)) {
    sError = "unknown command " + sQuoted(sCommand);
    return false;
  }
  invocation = invocationOf(pRule->m_action);
  bool boOptionsEnded = false;
  for (const std::string_view argument : arguments.subspan(1)) {
    const bool boOption = !boOptionsEnded && argument.size() > 1 && argument.front() == '-';
    const std::optional<Action> information = boOption ? informationAction(argument) : std::nullopt;
    if (!boOption) {
      invocation.m_operands.push_back(argument);
    } else if (argument == "--") {
      boOptionsEnded = true;
    } else if (information) {
      invocation = invocationOf(*information);
      return true;
    } else if (!pRule->m_sOption.empty() && argument == pRule->m_sOption) {
      invocation.*pRule->m_pOptionFlag = true;
    } else {
      sError = "unknown option " + sQuoted(argument) + " for " + std::string(sCommand);
      return false;
    }
  }
  const std::size_t operands = invocation.m_operands.size();
  if (operands < pRule->m_operandsMin || operands > pRule->m_operandsMax) {
    sError = std::string(sCommand) + " takes " + std::string(pRule->m_sSynopsis);
    return false;
  }
  if (std::count(invocation.m_operands.begin(), invocation.m_operands.end(), kStdinOperand) > 1) {
    sError = "standard input (-) can be read only once";
    return false;
  }
  return true;
}

}  // namespace kal::tools
