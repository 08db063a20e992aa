#include "kaldef/Invocation.h"

#include <algorithm>
#include <limits>

#include "kal/str/Utf8.h"
#include "kaldef/DocumentLoad.h"
#include "kaldef/LineEscape.h"

namespace kal::tools {

namespace {

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

constexpr OptionRule kShowOptions[] = {{"--json", &Invocation::m_boJson},
                                       {"--json-lines", &Invocation::m_boJsonLines}};
constexpr OptionRule kFindOptions[] = {{"--all", &Invocation::m_boAll},
                                       {"--name", nullptr, &Invocation::m_sName}};
constexpr OptionRule kFormatOptions[] = {{"--check", &Invocation::m_boCheck},
                                         {"-i", &Invocation::m_boInPlace}};
constexpr OptionRule kSetOptions[] = {{"--id", nullptr, &Invocation::m_sIdNew},
                                      {"--name", nullptr, &Invocation::m_sName},
                                      {"--description", nullptr, &Invocation::m_sDescription}};

constexpr std::span<const OptionRule> kNone{};

constexpr CommandRule kCommandRules[] = {
    {"check", Action::kCheck, kNone, 1, kUnlimited, kUnlimited, "FILE..."},
    {"show", Action::kShow, kShowOptions, 1, 2, 1, "[--json | --json-lines] FILE [ID]"},
    {"find", Action::kFind, kFindOptions, 1, 2, 1, "[--all] FILE ID | [--all] --name PATTERN FILE"},
    {"get", Action::kGet, kNone, 3, 3, 1, "FILE ID id|name|description"},
    {"paths", Action::kPaths, kNone, 1, 1, 1, "FILE"},
    {"diff", Action::kDiff, kNone, 2, 2, 2, "FILE1 FILE2"},
    {"format", Action::kFormat, kFormatOptions, 1, kUnlimited, kUnlimited,
     "[--check | -i] FILE..."},
    {"import", Action::kImport, kNone, 1, 1, 1, "FILE.json"},
    {"add", Action::kAdd, kNone, 3, 5, 1, "FILE PARENT-ID ID [NAME [DESCRIPTION]]"},
    {"set", Action::kSet, kSetOptions, 2, 2, 1,
     "FILE ID [--id NEW-ID] [--name NAME] [--description DESCRIPTION]"},
    {"remove", Action::kRemove, kNone, 2, 2, 1, "FILE ID"},
    {"move", Action::kMove, kNone, 3, 3, 1, "FILE ID NEW-PARENT-ID"},
};

bool boHelpOption(std::string_view argument) {
  return argument == "--help" || argument == "-h";
}

Invocation invocationOf(Action action) {
  Invocation invocation;
  invocation.m_action = action;
  return invocation;
}

bool boRefused(std::string& sError, std::string sReason) {
  sError = std::move(sReason);
  return false;
}

// The rules that the operand counts alone do not express.
bool boCombinationValid(const CommandRule& rule, const Invocation& invocation,
                        std::string& sError) {
  const std::string sTakes = std::string(rule.m_sName) + " takes " + std::string(rule.m_sSynopsis);
  const std::size_t operands = invocation.m_operands.size();
  const bool boStdinFirst = operands > 0 && invocation.m_operands[0] == kStdinOperand;
  switch (invocation.m_action) {
    case Action::kSet:
      if (!invocation.m_sIdNew && !invocation.m_sName && !invocation.m_sDescription) {
        return boRefused(sError, sTakes);
      }
      [[fallthrough]];
    case Action::kAdd:
    case Action::kRemove:
    case Action::kMove:
      return !boStdinFirst || boRefused(sError, std::string(rule.m_sName) +
                                                    " changes a file in place, not standard input");
    case Action::kGet: {
      const std::string_view sField = invocation.m_operands[2];
      return sField == "id" || sField == "name" || sField == "description" ||
             boRefused(sError, sTakes);
    }
    case Action::kShow:
      return !(invocation.m_boJson && invocation.m_boJsonLines) || boRefused(sError, sTakes);
    case Action::kFind:
      return operands == (invocation.m_sName ? 1u : 2u) || boRefused(sError, sTakes);
    case Action::kFormat:
      if (invocation.m_boInPlace &&
          std::count(invocation.m_operands.begin(), invocation.m_operands.end(), kStdinOperand)) {
        return boRefused(sError, "format -i changes files in place, not standard input");
      }
      return !(invocation.m_boCheck && invocation.m_boInPlace) || boRefused(sError, sTakes);
    default:
      return true;
  }
}

// Texts that the edits put into a document must be UTF-8: the document holds text.
bool boTextsValid(const Invocation& invocation, std::string& sError) {
  std::vector<std::pair<std::string_view, std::string_view>> texts;
  if (invocation.m_action == Action::kAdd) {
    constexpr std::string_view kNames[] = {"ID", "NAME", "DESCRIPTION"};
    for (std::size_t i = 2; i < invocation.m_operands.size(); ++i) {
      texts.emplace_back(kNames[i - 2], invocation.m_operands[i]);
    }
  } else if (invocation.m_action == Action::kSet) {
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

std::span<const CommandRule> commandRules() {
  return kCommandRules;
}

bool boInvocationParse(std::span<char* const> arguments, Invocation& invocation,
                       std::string& sError) {
  if (arguments.empty()) {
    return boRefused(sError, "no command given");
  }
  const std::string_view sCommand = arguments.front();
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
  if (arguments.size() == 2 && boHelpOption(arguments[1])) {
    invocation = invocationOf(Action::kHelp);
    return true;
  }
  invocation = invocationOf(pRule->m_action);
  bool boOptionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (boOptionsEnded || argument.size() < 2 || argument.front() != '-') {
      invocation.m_operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      boOptionsEnded = true;
      continue;
    }
    const std::string_view sName = argument.substr(0, argument.find('='));
    const auto pOption =
        std::find_if(pRule->m_options.begin(), pRule->m_options.end(),
                     [&](const OptionRule& option) { return option.m_sName == sName; });
    if (pOption == pRule->m_options.end() || (pOption->m_pFlag != nullptr && sName != argument)) {
      return boRefused(sError,
                       "unknown option " + sQuoted(argument) + " for " + std::string(sCommand));
    }
    if (pOption->m_pFlag != nullptr) {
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
      value = arguments[++i];
    } else {
      return boRefused(sError, std::string(sName) + " needs a value");
    }
  }
  const std::size_t operands = invocation.m_operands.size();
  if (operands < pRule->m_operandsMin || operands > pRule->m_operandsMax) {
    return boRefused(sError, std::string(sCommand) + " takes " + std::string(pRule->m_sSynopsis));
  }
  if (!boCombinationValid(*pRule, invocation, sError) || !boTextsValid(invocation, sError)) {
    return false;
  }
  const auto files = invocation.m_operands.begin() +
                     static_cast<std::ptrdiff_t>(std::min(operands, pRule->m_fileOperands));
  if (std::count(invocation.m_operands.begin(), files, kStdinOperand) > 1) {
    return boRefused(sError, "standard input (-) can be read only once");
  }
  return true;
}

}  // namespace kal::tools
