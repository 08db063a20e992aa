// The command line: which command, its options, and its operands.
//
// kaldef COMMAND [OPTION | OPERAND]...; "--" makes every later argument an operand; "-"
// is an operand, and names standard input where a FILE stands, once at most. An option
// that takes a value has it in the next argument or after '=' ("--name=Rot"). "--help"
// (or "-h") and "--version" stand alone, or "--help" right after a command alone.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kal::tools {

enum class Action {
  kHelp,
  kVersion,
  kCheck,
  kShow,
  kFind,
  kGet,
  kPaths,
  kDiff,
  kFormat,
  kImport,
  kAdd,
  kSet,
  kRemove,
  kMove,
};

struct Invocation {
  Action m_action = Action::kHelp;
  bool m_boJson = false;                           // show --json
  bool m_boJsonLines = false;                      // show --json-lines
  bool m_boCheck = false;                          // format --check
  bool m_boInPlace = false;                        // format -i
  bool m_boAll = false;                            // find --all
  std::optional<std::string_view> m_sIdNew;        // set --id
  std::optional<std::string_view> m_sName;         // set --name; find --name (a pattern)
  std::optional<std::string_view> m_sDescription;  // set --description
  std::vector<std::string_view> m_operands;
};

// One option of a command: a flag, or an option with a value.
struct OptionRule {
  std::string_view m_sName;
  bool Invocation::*m_pFlag = nullptr;
  std::optional<std::string_view> Invocation::*m_pValue = nullptr;
};

// One command: its name, its options, how many operands, and how many of the first
// operands name files.
struct CommandRule {
  std::string_view m_sName;
  Action m_action;
  std::span<const OptionRule> m_options;
  std::size_t m_operandsMin;
  std::size_t m_operandsMax;
  std::size_t m_fileOperands;
  std::string_view m_sSynopsis;  // options and operands, as usage texts show them
};

std::span<const CommandRule> commandRules();

// Parses the arguments that follow the program's name. On a usage error returns false
// with the reason in `sError`. The operands and values view `arguments`.
bool boInvocationParse(std::span<char* const> arguments, Invocation& invocation,
                       std::string& sError);

}  // namespace kal::tools
