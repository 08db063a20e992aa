/*
 * Turns a command line, or one line of an edit script, into an Invocation, or refuses it with a
 * reason. Tables drive the work: a command's row gives its options, operand counts and help texts,
 * and each option points at the Invocation member it fills. boInvocationParse finds the row, sorts
 * the arguments into options and operands, and then checks the operand count, the combinations,
 * the texts and the use of standard input, in that order. boEditLineParse rebuilds a script line
 * as such a command line and sends it the same way. Option values are views into the arguments,
 * which must outlive the Invocation.
 */
#include "kaldef/Invocation.h"

#include <algorithm>
#include <limits>

#include "kal/str/Utf8.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

namespace {

// Serves as an operand maximum that no count exceeds, and as a number of file operands that min()
// cuts down to the operands really given.
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// The options that several commands share.
constexpr OptionRule kOutputOption{"-o", nullptr, &Invocation::m_sOutput, "OUTPUT",
                                   "write the result to OUTPUT, not to FILE (a regular file "
                                   "atomically, anything else straight; - for standard output)"};
// An option sets one of its two member pointers: the bool one for a flag, as here, or the one to
// an optional text for an option with a value. The parser and the help tell the two kinds apart by
// which is null, so a row with neither or both would break them.
constexpr OptionRule kFirstOption{"--first",
                                  &Invocation::m_boFirst,
                                  nullptr,
                                  {},
                                  "take the first node an identifier names, in search order, "
                                  "where it names several"};
constexpr OptionRule kQuietOption{"--quiet",
                                  &Invocation::m_boQuiet,
                                  nullptr,
                                  {},
                                  "no note of the comments and processing instructions the "
                                  "rewrite drops"};

constexpr OptionRule kVerboseOption{"--verbose",
                                    &Invocation::m_boVerbose,
                                    nullptr,
                                    {},
                                    "say so when the edit changes nothing (FILE is then left "
                                    "untouched)"};
constexpr OptionRule kJsonOption{"--json",
                                 &Invocation::m_boJson,
                                 nullptr,
                                 {},
                                 "one JSON object a line (see kaldef.schema.json)"};

constexpr OptionRule kNewOptions[] = {
    {"--force", &Invocation::m_boForce, nullptr, {}, "replace FILE if it exists"},
    {"--id", nullptr, &Invocation::m_sIdNew, "ID", "the root's identifier"},
    {"--name", nullptr, &Invocation::m_sName, "NAME", "the root's name"},
    {"--description", nullptr, &Invocation::m_sDescription, "TEXT", "the root's description"}};
// The table cannot say that options depend on each other: that --path needs --json-lines, and that
// the two JSON forms exclude each other, is checked in boCombinationValid.
constexpr OptionRule kShowOptions[] = {
    {"--json", &Invocation::m_boJson, nullptr, {}, "JSON, one object per node, nested"},
    {"--json-lines",
     &Invocation::m_boJsonLines,
     nullptr,
     {},
     "one JSON object a line per node, with its depth and key"},
    {"--path",
     &Invocation::m_boPath,
     nullptr,
     {},
     "with --json-lines, each line also with its whole key path"},
    kFirstOption};
// --name fills the same member as in new and set, but here it is a pattern to match. It goes into
// no document, so boTextsValid does not require it to be UTF-8.
constexpr OptionRule kFindOptions[] = {
    {"--all", &Invocation::m_boAll, nullptr, {}, "every match, not only the first"},
    {"--first",
     &Invocation::m_boFirst,
     nullptr,
     {},
     "the first node with the identifier, in search order, where several have it"},
    {"--name", nullptr, &Invocation::m_sName, "PATTERN",
     "match names against the shell glob PATTERN instead of identifiers"},
    kJsonOption};
constexpr OptionRule kGetOptions[] = {kFirstOption};
constexpr OptionRule kPathsOptions[] = {kJsonOption};
constexpr OptionRule kDiffOptions[] = {
    {"--no-moves",
     &Invocation::m_boNoMoves,
     nullptr,
     {},
     "no moved or renamed lines: a moved subtree as removed and added"},
    kJsonOption,
    {"--git",
     &Invocation::m_boGit,
     nullptr,
     {},
     "as git's diff driver: the seven operands git gives; a /dev/null side is empty"}};
// The first three choose where the result goes, and at most one of them may be given;
// boCombinationValid counts them.
constexpr OptionRule kFormatOptions[] = {
    {"--check",
     &Invocation::m_boCheck,
     nullptr,
     {},
     "change nothing; list the files that are not canonical"},
    {"-i",
     &Invocation::m_boInPlace,
     nullptr,
     {},
     "rewrite the files that are not canonical in place"},
    {"-o", nullptr, &Invocation::m_sOutput, "OUTPUT",
     "write the canonical form of the one FILE to OUTPUT (a file atomically)"},
    kQuietOption};
constexpr OptionRule kImportOptions[] = {
    {"-o", nullptr, &Invocation::m_sOutput, "OUTPUT",
     "write the document to OUTPUT (a file atomically), not to standard output"},
    {"--json-lines",
     &Invocation::m_boJsonLines,
     nullptr,
     {},
     "read the tree as show --json-lines prints it"}};
// Shared by add, remove and rename. The edit command itself has kScriptOptions instead.
constexpr OptionRule kEditOptions[] = {kOutputOption, kFirstOption, kQuietOption, kVerboseOption};
constexpr OptionRule kSetOptions[] = {
    kOutputOption,
    kFirstOption,
    kQuietOption,
    kVerboseOption,
    {"--id", nullptr, &Invocation::m_sIdNew, "NEW-ID", "the new identifier (the key stays)"},
    {"--name", nullptr, &Invocation::m_sName, "NAME", "the new name"},
    {"--description", nullptr, &Invocation::m_sDescription, "TEXT", "the new description"}};
constexpr OptionRule kMoveOptions[] = {
    kOutputOption,
    kFirstOption,
    kQuietOption,
    kVerboseOption,
    {"--key", nullptr, &Invocation::m_sKeyNew, "NEW-KEY", "the key under the new parent"}};
// There is no --first here, because each line of the script is parsed with its own command's
// options and can carry its own.
constexpr OptionRule kScriptOptions[] = {kOutputOption,
                                         {"-f", nullptr, &Invocation::m_sScript, "SCRIPT",
                                          "read the edits from SCRIPT instead of standard input"},
                                         kQuietOption,
                                         kVerboseOption};
constexpr OptionRule kMergeOptions[] = {
    {"-o", nullptr, &Invocation::m_sOutput, "OUTPUT",
     "write the merged document to OUTPUT (a file atomically), not to standard output"},
    {"--git",
     &Invocation::m_boGit,
     nullptr,
     {},
     "as git's merge driver: BASE OURS THEIRS are %O %A %B, the result replaces OURS"},
    kQuietOption};

// For a command without options; its help still lists --help, which is in no table.
constexpr std::span<const OptionRule> kNone{};

// The three numbers of a row are the fewest and the most operands, and how many of the leading
// operands are files that may be read from standard input. That last number is 0 for new, whose -
// means standard output. The order of the rows is the order in which the help lists the commands.
constexpr CommandRule kCommandRules[] = {
    {"new", Action::kNew, kNewOptions, 1, 1, 0,
     "[--force] [--id ID] [--name NAME] [--description TEXT] FILE",
     "Make a document that holds only its root, with the given texts (empty when left "
     "out). An existing FILE is refused unless --force is given; a FILE of - is standard "
     "output.",
     "kaldef new palette.xml --id palette --name Palette"},
    {"check", Action::kCheck, kNone, 1, kUnlimited, kUnlimited, "FILE...",
     "Load each file. Print nothing when all are valid; otherwise one line per failing "
     "file, FILE:LINE:COLUMN: error: MESSAGE.",
     "kaldef check tools/sample/colours.xml"},
    {"show", Action::kShow, kShowOptions, 1, 2, 1,
     "[--json | --json-lines [--path]] [--first] FILE [NODE]",
     "Print the tree, or the subtree of NODE, as an outline: one node a line, two spaces "
     "of indentation a level, [\"KEY\" -> ]\"ID\" \"NAME\" \"DESCRIPTION\".",
     "kaldef show tools/sample/colours.xml /greens"},
    {"find", Action::kFind, kFindOptions, 1, 2, 1,
     "[--all | --first] [--json] FILE ID | [--all] [--json] --name PATTERN FILE",
     "Print the key path of the node with the identifier ID (refused when several have "
     "it, unless --all or --first), or with --name of the first whose name matches "
     "PATTERN.",
     "kaldef find --all --name 'C*' tools/sample/colours.xml"},
    {"get", Action::kGet, kGetOptions, 3, 3, 1, "[--first] FILE NODE id|name|description",
     "Print one text of NODE exactly as it is, unescaped, then a newline.",
     "kaldef get tools/sample/colours.xml royal name"},
    {"paths", Action::kPaths, kPathsOptions, 1, 1, 1, "[--json] FILE",
     "Print the key path of every node, in the outline's order.",
     "kaldef paths tools/sample/colours.xml"},
    {"diff", Action::kDiff, kDiffOptions, 2, 7, 2,
     "[--no-moves] [--json] FILE1 FILE2 | --git PATH FILE1 HEX MODE FILE2 HEX MODE",
     "Print one line per node added (+), removed (-) or changed (~) from FILE1 to FILE2, "
     "by key path, and one line per subtree moved or renamed. Exit 0 equal, 1 different, "
     "2 trouble, as diff does.",
     "kaldef diff tools/sample/colours.xml colours.xml"},
    {"format", Action::kFormat, kFormatOptions, 1, kUnlimited, kUnlimited,
     "[--check | -i | -o OUTPUT] [--quiet] FILE...",
     "Print each file in the writer's canonical form.", "kaldef format -i colours.xml"},
    {"import", Action::kImport, kImportOptions, 1, 1, 1, "[-o OUTPUT] [--json-lines] FILE.json",
     "Print the canonical document of a tree given as show --json (or with --json-lines as "
     "show --json-lines) prints it.",
     "kaldef show --json colours.xml | jq . | kaldef import - -o colours.xml"},
    {"add", Action::kAdd, kEditOptions, 3, 5, 1,
     "[-o OUTPUT] [--first] [--quiet] [--verbose] FILE PARENT ID [NAME [DESCRIPTION]]",
     "Add a child with the identifier ID, keyed by it, to the node PARENT.",
     "kaldef add colours.xml /blues teal Teal '#008080'"},
    {"set", Action::kSet, kSetOptions, 2, 2, 1,
     "[-o OUTPUT] [--first] [--quiet] [--verbose] FILE NODE [--id NEW-ID] [--name NAME] "
     "[--description TEXT]",
     "Give NODE a new identifier, name or description; a new identifier keeps the "
     "entry's key.",
     "kaldef set colours.xml navy --name Marine"},
    {"remove", Action::kRemove, kEditOptions, 2, 2, 1,
     "[-o OUTPUT] [--first] [--quiet] [--verbose] FILE NODE", "Remove NODE and its subtree.",
     "kaldef remove colours.xml /reds"},
    {"move", Action::kMove, kMoveOptions, 3, 3, 1,
     "[-o OUTPUT] [--first] [--quiet] [--verbose] FILE NODE NEW-PARENT [--key NEW-KEY]",
     "Move NODE and its subtree to the node NEW-PARENT, under its key or NEW-KEY.",
     "kaldef move colours.xml /greens royal"},
    {"rename", Action::kRename, kEditOptions, 3, 3, 1,
     "[-o OUTPUT] [--first] [--quiet] [--verbose] FILE NODE NEW-KEY",
     "Give NODE's entry the key NEW-KEY under the same parent; its identifier stays.",
     "kaldef rename colours.xml /greens/lime chartreuse"},
    {"edit", Action::kEdit, kScriptOptions, 1, 1, 1,
     "[-o OUTPUT] [-f SCRIPT] [--quiet] [--verbose] FILE",
     "Apply edits, one a line from standard input or SCRIPT, each an add, set, remove, "
     "move or rename command without its FILE, in order, and save once: all of them, or "
     "none when a line fails.",
     "printf '%s\\n' 'set navy --name Marine' 'remove reds' | kaldef edit colours.xml"},
    {"merge", Action::kMerge, kMergeOptions, 3, 3, 3,
     "[-o OUTPUT | --git] [--quiet] BASE OURS THEIRS",
     "Merge the changes from BASE to OURS and to THEIRS by key path and print the result; "
     "a conflict keeps OURS' choice, is named on standard error and exits 1.",
     "kaldef merge base.xml ours.xml theirs.xml -o merged.xml"},
};

bool boHelpOption(std::string_view argument) {
  return argument == "--help" || argument == "-h";
}

// Starts from a default Invocation, so that assigning the result clears whatever an earlier parse
// left in the caller's object.
Invocation invocationOf(Action action) {
  Invocation invocation;
  invocation.m_action = action;
  return invocation;
}

// Returns false in every case, so that a check can be written as "condition || boRefused(...)" or
// leave the function in one statement.
bool boRefused(std::string& sError, std::string sReason) {
  sError = std::move(sReason);
  return false;
}

// The rules that the operand counts alone do not express.
bool boCombinationValid(const CommandRule& rule, const Invocation& invocation,
                        std::string& sError) {
  const std::string sTakes = std::string(rule.m_sName) + " takes " + std::string(rule.m_sSynopsis);
  const std::size_t operands = invocation.m_operands.size();
  // Being given and being empty are different things: without -o the optional holds nothing and
  // passes, while "-o=" or an empty next argument holds an empty text and is refused.
  if (invocation.m_sOutput && invocation.m_sOutput->empty()) {
    return boRefused(sError, "-o needs a file name (- for standard output), not an empty one");
  }
  // The cases index operands without looking at the size. They may, because boInvocationParse has
  // already held the count against the row's minimum: 3 for get, 1 for edit.
  switch (invocation.m_action) {
    case Action::kSet:
      // What counts is that an option was given, not that its text has content: --name with an
      // empty value is enough.
      return invocation.m_sIdNew || invocation.m_sName || invocation.m_sDescription ||
             boRefused(sError, "set needs --id, --name or --description");
    case Action::kGet: {
      const std::string_view sField = invocation.m_operands[2];
      return sField == "id" || sField == "name" || sField == "description" ||
             boRefused(sError,
                       "unknown field " + sQuoted(sField) + ": get takes id, name or description");
    }
    case Action::kShow:
      if (invocation.m_boJson && invocation.m_boJsonLines) {
        return boRefused(sError, "--json and --json-lines exclude each other");
      }
      return !invocation.m_boPath || invocation.m_boJsonLines ||
             boRefused(sError, "--path goes with --json-lines");
    case Action::kFind:
      if (invocation.m_boAll && invocation.m_boFirst) {
        return boRefused(sError, "--all and --first exclude each other");
      }
      // Must come before the operand count below, so that the user is told about the options and
      // not merely shown the synopsis.
      if (invocation.m_sName && invocation.m_boFirst) {
        return boRefused(sError, "--first is for identifiers; --name takes the first match");
      }
      // The row allows 1 or 2 operands because it covers both forms. Here the form decides: FILE
      // alone with --name, FILE and ID without.
      return operands == (invocation.m_sName ? 1u : 2u) || boRefused(sError, sTakes);
    case Action::kFormat: {
      // None of the three is allowed and prints the result; "--check -i" makes 2 and is refused at
      // the end of this case. The checks in between come first because their messages are more
      // precise.
      const int forms = int{invocation.m_boCheck} + int{invocation.m_boInPlace} +
                        int{invocation.m_sOutput.has_value()};
      if (invocation.m_boInPlace &&
          std::count(invocation.m_operands.begin(), invocation.m_operands.end(), kStdinOperand)) {
        return boRefused(sError, "format -i changes files in place, not standard input");
      }
      if (invocation.m_sOutput && operands != 1) {
        return boRefused(sError, "format -o writes one FILE");
      }
      return forms <= 1 || boRefused(sError, sTakes);
    }
    case Action::kEdit:
      // A missing -f means standard input, just as "-f -" does, hence the value_or. "edit -" is
      // therefore refused, while "edit - -f edits.txt" and "edit colours.xml -f -" pass. The
      // general check in boInvocationParse cannot see this clash, since the script is no operand.
      return invocation.m_operands[0] != kStdinOperand ||
             invocation.m_sScript.value_or(kStdinOperand) != kStdinOperand ||
             boRefused(sError,
                       "standard input (-) can be read only once: edit reads its edits there "
                       "unless -f SCRIPT names a file");
    case Action::kDiff:
      // The row's range of 2 to 7 also lets 3 to 6 operands through, which neither form takes;
      // they are refused here.
      return operands == (invocation.m_boGit ? 7u : 2u) || boRefused(sError, sTakes);
    case Action::kMerge:
      return !(invocation.m_boGit && invocation.m_sOutput) ||
             boRefused(sError, "merge --git writes the result into OURS; -o goes without it");
    // For the other commands the operand counts say enough. A command whose options depend on each
    // other needs a case above, or it is accepted unchecked.
    default:
      return true;
  }
}

// Texts that the edits put into a document must be UTF-8: the document holds text.
bool boTextsValid(const Invocation& invocation, std::string& sError) {
  // Pairs the name to use in the message with the text. Operands and options that only look for a
  // node, such as PARENT, are left out, as they do not end up in the document.
  std::vector<std::pair<std::string_view, std::string_view>> texts;
  if (invocation.m_action == Action::kAdd) {
    constexpr std::string_view kNames[] = {"ID", "NAME", "DESCRIPTION"};
    // Skips FILE and PARENT. The row's maximum of 5 operands keeps i - 2 at 2 or less, within
    // kNames; a larger maximum would need more names.
    for (std::size_t i = 2; i < invocation.m_operands.size(); ++i) {
      texts.emplace_back(kNames[i - 2], invocation.m_operands[i]);
    }
  } else if (invocation.m_action == Action::kRename) {
    texts.emplace_back("NEW-KEY", invocation.m_operands[2]);
  } else if (invocation.m_action == Action::kMove && invocation.m_sKeyNew) {
    texts.emplace_back("--key", *invocation.m_sKeyNew);
  } else if (invocation.m_action == Action::kSet || invocation.m_action == Action::kNew) {
    // The pairs are temporaries holding copies of the optionals and are gone after the loop. The
    // views put into texts stay good because they point at the argument's characters, not into the
    // pairs.
    for (const auto& [name, value] :
         {std::pair{"--id", invocation.m_sIdNew}, std::pair{"--name", invocation.m_sName},
          std::pair{"--description", invocation.m_sDescription}}) {
      if (value) {
        texts.emplace_back(name, *value);
      }
    }
  }
  for (const auto& [name, text] : texts) {
    if (!str::boUtf8Valid(text)) {
      return boRefused(sError, std::string(name) + " is not valid UTF-8: " + sQuoted(text));
    }
  }
  return true;
}

}  // namespace

// The span refers to a constant table that lives as long as the program, so callers may keep it
// and pointers to its rows.
std::span<const CommandRule> commandRules() {
  return kCommandRules;
}

bool boInvocationParse(std::span<char* const> arguments, Invocation& invocation,
                       std::string& sError) {
  if (arguments.empty()) {
    return boRefused(sError, "no command given");
  }
  const std::string_view sCommand = arguments.front();
  // Only as the first argument do these stand for the whole tool; after a command, --help is
  // handled below and --version is an unknown option.
  if (boHelpOption(sCommand) || sCommand == "--version") {
    if (arguments.size() > 1) {
      return boRefused(sError, std::string(sCommand) + " takes no other arguments");
    }
    invocation = invocationOf(boHelpOption(sCommand) ? Action::kHelp : Action::kVersion);
    return true;
  }
  const auto pRule =
      std::find_if(std::begin(kCommandRules), std::end(kCommandRules),
                   [&](const CommandRule& rule) { return rule.m_sName == sCommand; });
  if (pRule == std::end(kCommandRules)) {
    return boRefused(sError, "unknown command " + sQuoted(sCommand));
  }
  invocation = invocationOf(pRule->m_action);
  // Set before anything further can be refused, so that the row is there for the command's own
  // help and for an error message that points to it.
  invocation.m_pRule = &*pRule;
  // --help anywhere before "--" asks for the command's help, whatever else is given.
  const auto pEnd = std::find(arguments.begin() + 1, arguments.end(), std::string_view("--"));
  // This runs before the options are read, so --help wins even where it would be another option's
  // value: "set --name --help" asks for help. As a value it has to be written "--name=--help".
  if (std::any_of(arguments.begin() + 1, pEnd,
                  [](const char* pArgument) { return boHelpOption(pArgument); })) {
    invocation.m_action = Action::kHelp;
    return true;
  }
  bool boOptionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // The size test makes a lone - and an empty argument operands. After -- everything is one, so
    // a file called -x can be given.
    if (boOptionsEnded || argument.size() < 2 || argument.front() != '-') {
      invocation.m_operands.push_back(argument);
      continue;
    }
    // Only the first -- is dropped; a later one has become an operand by the test above.
    if (argument == "--") {
      boOptionsEnded = true;
      continue;
    }
    // Cuts at the first = only: "--name=a=b" gives the option --name and the value "a=b". Without
    // a = find gives npos and the whole argument is the name.
    const std::string_view sName = argument.substr(0, argument.find('='));
    const auto pOption =
        std::find_if(pRule->m_options.begin(), pRule->m_options.end(),
                     [&](const OptionRule& option) { return option.m_sName == sName; });
    // The second half refuses a flag with a value attached: for "--json=1" the name --json is
    // found but differs from the argument.
    if (pOption == pRule->m_options.end() || (pOption->m_pFlag != nullptr && sName != argument)) {
      return boRefused(sError, "unknown option " + sQuoted(argument) + " for " +
                                   std::string(sCommand) +
                                   " (an operand that starts with - goes after --)");
    }
    if (pOption->m_pFlag != nullptr) {
      // Repeating a flag changes nothing, so it is allowed; a repeated value would have to replace
      // the first and is refused below.
      invocation.*pOption->m_pFlag = true;
      continue;
    }
    std::optional<std::string_view>& value = invocation.*pOption->m_pValue;
    if (value) {
      return boRefused(sError, std::string(sName) + " given twice");
    }
    if (sName != argument) {
      value = argument.substr(sName.size() + 1);
    } else if (i + 1 < arguments.size()) {
      // Takes the next argument whatever it looks like, so "-o -" works and a value may begin with
      // a dash. Advancing i keeps the loop from reading it again as an option or operand.
      value = arguments[++i];
    } else {
      return boRefused(sError, std::string(sName) + " needs a value");
    }
  }
  const std::size_t operands = invocation.m_operands.size();
  if (operands < pRule->m_operandsMin || operands > pRule->m_operandsMax) {
    return boRefused(sError, std::string(sCommand) + " takes " + std::string(pRule->m_sSynopsis));
  }
  // The count check above must stay ahead of both functions, which index operands by position.
  if (!boCombinationValid(*pRule, invocation, sError) || !boTextsValid(invocation, sError)) {
    return false;
  }
  // Looks only at the leading operands that are files, so in "show - -" the second - is an
  // identifier and passes, while "diff - -" has two and is refused. The min() keeps the end within
  // the operands when the row says kUnlimited or an optional file is left out.
  const auto files = invocation.m_operands.begin() +
                     static_cast<std::ptrdiff_t>(std::min(operands, pRule->m_fileOperands));
  if (std::count(invocation.m_operands.begin(), files, kStdinOperand) > 1) {
    return boRefused(sError, "standard input (-) can be read only once");
  }
  return true;
}

bool boEditLineParse(const std::vector<std::string>& words, std::string_view sFile,
                     Invocation& invocation, std::string& sError) {
  constexpr Action kLineActions[] = {Action::kAdd, Action::kSet, Action::kRemove, Action::kMove,
                                     Action::kRename};
  if (words.empty()) {
    return boRefused(sError, "no edit given");
  }
  // Looked up here as well as in boInvocationParse, so that commands such as show, and --version
  // as a first word, are refused as edits before they are parsed.
  const auto pRule =
      std::find_if(std::begin(kCommandRules), std::end(kCommandRules),
                   [&](const CommandRule& rule) { return rule.m_sName == words.front(); });
  if (pRule == std::end(kCommandRules) ||
      std::find(std::begin(kLineActions), std::end(kLineActions), pRule->m_action) ==
          std::end(kLineActions)) {
    return boRefused(sError, "unknown edit " + sQuoted(words.front()) +
                                 ": a line holds add, set, remove, move or rename");
  }
  // The line as a command line with "-", always an operand, where FILE stands: the same
  // rules, the same messages.
  static char sFilePlace[] = "-";
  // The casts only meet the parser's parameter type; it makes views of the arguments and writes to
  // none. Those views point into words, so the caller must keep words alive as long as the
  // invocation. The - comes straight after the command, which makes it the first operand whatever
  // options the line holds.
  std::vector<char*> arguments{const_cast<char*>(words.front().c_str()), sFilePlace};
  for (auto pWord = words.begin() + 1; pWord != words.end(); ++pWord) {
    arguments.push_back(const_cast<char*>(pWord->c_str()));
  }
  if (!boInvocationParse(arguments, invocation, sError)) {
    return false;
  }
  // The parser reports a request for help as success, so it has to be caught here, or the line
  // would pass as an edit.
  if (invocation.m_action == Action::kHelp) {
    return boRefused(sError, "--help is no edit");
  }
  // These concern the one save at the end, not a single change. --first is not among them and may
  // stand on a line.
  if (invocation.m_sOutput || invocation.m_boQuiet || invocation.m_boVerbose) {
    return boRefused(sError, "-o, --quiet and --verbose belong to edit, not to its lines");
  }
  // Put in only after parsing, so that a file name that starts with a dash is never read as an
  // option. The view must outlive the invocation, as with words.
  invocation.m_operands.front() = sFile;
  return true;
}

}  // namespace kal::tools
