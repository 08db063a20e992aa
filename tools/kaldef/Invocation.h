// The command line: which command, its options, and its operands.
//
// kaldef COMMAND [OPTION | OPERAND]...; "--" makes every later argument an operand; "-"
// is an operand, and names standard input where a FILE stands, once at most. An option
// that takes a value has it in the next argument or after '=' ("--name=Rot"). "--help"
// (or "-h") and "--version" stand alone; after a command, "--help" anywhere before "--"
// asks for that command's help.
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
  kNew,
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
  kRename,
  kEdit,
  kMerge,
};

struct CommandRule;

struct Invocation {
  Action m_action = Action::kHelp;
  const CommandRule* m_pRule = nullptr;            // the command named, also for its --help
  bool m_boJson = false;                           // show, find, paths, diff --json
  bool m_boJsonLines = false;                      // show and import --json-lines
  bool m_boPath = false;                           // show --json-lines --path
  bool m_boCheck = false;                          // format --check
  bool m_boInPlace = false;                        // format -i
  bool m_boAll = false;                            // find --all
  bool m_boFirst = false;                          // an identifier may name several nodes
  bool m_boQuiet = false;                          // no note of what a rewrite drops
  bool m_boVerbose = false;                        // a note when an edit changes nothing
  bool m_boGit = false;                            // merge --git, as git's merge driver
  bool m_boForce = false;                          // new --force
  bool m_boNoMoves = false;                        // diff --no-moves
  std::optional<std::string_view> m_sOutput;       // -o: where the result goes
  std::optional<std::string_view> m_sIdNew;        // set --id; new --id
  std::optional<std::string_view> m_sName;         // set and new --name; find --name (a pattern)
  std::optional<std::string_view> m_sDescription;  // set and new --description
  std::optional<std::string_view> m_sKeyNew;       // move --key
  std::optional<std::string_view> m_sScript;       // edit -f
  std::vector<std::string_view> m_operands;
};

// One option of a command: a flag, or an option with a value, and its line of help.
struct OptionRule {
  std::string_view m_sName;
  bool Invocation::*m_pFlag = nullptr;
  std::optional<std::string_view> Invocation::*m_pValue = nullptr;
  std::string_view m_sValueName{};  // for an option with a value, as help names it
  std::string_view m_sHelp{};
};

// One command: its name, its options, how many operands, how many of the first operands
// are files it reads, and the texts of its help.
struct CommandRule {
  std::string_view m_sName;
  Action m_action;
  std::span<const OptionRule> m_options;
  std::size_t m_operandsMin;
  std::size_t m_operandsMax;
  std::size_t m_fileOperands;
  std::string_view m_sSynopsis;     // options and operands, as usage texts show them
  std::string_view m_sDescription;  // what the command does, one paragraph
  std::string_view m_sExample;      // a command line or two
};

std::span<const CommandRule> commandRules();

// Parses the arguments that follow the program's name. On a usage error returns false
// with the reason in `sError`, and `invocation.m_pRule` set when a command was named. The
// operands and values view `arguments`.
bool boInvocationParse(std::span<char* const> arguments, Invocation& invocation,
                       std::string& sError);

// Parses one line of an edit script: the words of an edit command (add, set, remove,
// move, rename) without its FILE, which is `sFile`; -o, --quiet and --verbose belong to
// the edit command, not to its lines. The operands and values view `words` and `sFile`.
bool boEditLineParse(const std::vector<std::string>& words, std::string_view sFile,
                     Invocation& invocation, std::string& sError);

}  // namespace kal::tools
