// The command line: which command, its options, and its operands.
//
// kaldef COMMAND [OPTION | OPERAND]...; "--help" (or "-h") and "--version" stand for the
// whole invocation wherever they appear; "--" makes every later argument an operand; "-"
// is an operand (standard input) and may be given once.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kal::tools {

enum class Action { kHelp, kVersion, kCheck, kShow, kFind, kFormat };

struct Invocation {
  Action m_action = Action::kHelp;
  bool m_boJson = false;   // show --json
  bool m_boCheck = false;  // format --check
  std::vector<std::string_view> m_operands;
};

// One command: its name, the option it takes (if any), and how many operands.
struct CommandRule {
  std::string_view m_sName;
  Action m_action;
  std::string_view m_sOption;
  bool Invocation::*m_pOptionFlag;
  std::size_t m_operandsMin;
  std::size_t m_operandsMax;
  std::string_view m_sSynopsis;  // options and operands, as usage texts show them
};

std::span<const CommandRule> commandRules();

// Parses the arguments that follow the program's name. On a usage error returns false
// with the reason in `sError`. The operands view `arguments`.
bool boInvocationParse(std::span<char* const> arguments, Invocation& invocation,
                       std::string& sError);

}  // namespace kal::tools
