/*
 * Builds the help and usage messages and returns them as strings. Usage lines, descriptions and
 * option lists come from the table behind commandRules(), the same one the command line is parsed
 * with, so a row added there appears in the help by itself. Descriptions and option texts are
 * wrapped here; synopses, examples and the closing guide keep the line breaks they were written
 * with.
 */
#include "kaldef/HelpText.h"

#include <algorithm>

namespace kal::tools {

namespace {

constexpr std::size_t kLineWidth = 80;

// Appends `text`, one paragraph, in lines of at most kLineWidth columns, each indented;
// the first goes on from `column` when the line has begun.
void vWrappedAppend(std::string& out, std::string_view text, std::size_t indent,
                    std::size_t column = 0) {
  while (!text.empty()) {
    // Without a further space find gives npos, which min turns into the rest of the text. A word
    // too long for a line is not split; it gets a line of its own.
    const std::size_t wordEnd = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, wordEnd);
    // The 1 is the space before the word, and a word that ends exactly at column 80 still fits.
    // Column 0 makes the next step indent the new line.
    if (column > 0 && column + 1 + word.size() > kLineWidth) {
      out += '\n';
      column = 0;
    }
    if (column == 0) {
      out.append(indent, ' ');
      column = indent;
    } else {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    // Also drops the space after the word; after the last word there is none, and min keeps the
    // removal within the text.
    text.remove_prefix(std::min(wordEnd + 1, text.size()));
  }
  out += '\n';
}

std::string sUsage() {
  std::string usage;
  for (const CommandRule& rule : commandRules()) {
    // Both prefixes are seven characters wide, so the commands line up below each other.
    usage += usage.empty() ? "Usage: " : "       ";
    usage += "kaldef " + std::string(rule.m_sName) + ' ' + std::string(rule.m_sSynopsis) + '\n';
  }
  usage += "       kaldef --help | --version | COMMAND --help\n";
  return usage;
}

}  // namespace

std::string sCommandHelp(const CommandRule& rule) {
  const std::string sCommand = "kaldef " + std::string(rule.m_sName);
  std::string help = "Usage: " + sCommand + ' ' + std::string(rule.m_sSynopsis) + "\n\n";
  vWrappedAppend(help, rule.m_sDescription, 0);
  help += "\nOptions:\n";
  constexpr std::size_t kHelpColumn = 24;
  const auto vOptionAppend = [&](std::string sOption, std::string_view sHelp) {
    sOption.insert(0, "  ");
    // The padding goes to 23, not 24, because vWrappedAppend puts a space before its first word,
    // which then starts where the continuation lines are indented to. "  -o OUTPUT" is 11 long and
    // grows to 23; an option already 23 or longer grows by one space, so the help text never
    // touches it.
    sOption.resize(std::max(sOption.size() + 1, kHelpColumn - 1), ' ');  // a space follows
    help += sOption;
    vWrappedAppend(help, sHelp, kHelpColumn, sOption.size());
  };
  for (const OptionRule& option : rule.m_options) {
    std::string sOption(option.m_sName);
    // An option without a value member is a flag and shows its name alone.
    if (option.m_pValue != nullptr) {
      sOption += ' ';
      sOption += option.m_sValueName;
    }
    vOptionAppend(std::move(sOption), option.m_sHelp);
  }
  // The parser recognises the help options apart from the option tables, so no rule lists them and
  // the line is added here.
  vOptionAppend("-h, --help", "this help");
  help += "\nExample:\n  " + std::string(rule.m_sExample) + "\n\n";
  help += "Every command: kaldef --help; the whole guide: man kaldef.\n";
  return help;
}

std::string sUsageError(std::string_view sReason, const CommandRule* pRule) {
  const std::string sHelpCommand =
      pRule != nullptr ? "kaldef " + std::string(pRule->m_sName) + " --help" : "kaldef --help";
  return "kaldef: " + std::string(sReason) + "\nTry '" + sHelpCommand + "' for more information.\n";
}

std::string sHelp() {
  std::string help = sUsage() + R"(
Checks, shows, searches, compares, edits and normalises definition documents.

Commands (kaldef COMMAND --help gives each one's options and an example):
)";
  for (const CommandRule& rule : commandRules()) {
    help += "  " + std::string(rule.m_sName) + '\n';
    vWrappedAppend(help, rule.m_sDescription, 4);
  }
  // A raw string prints backslashes as typed, so \n and \xHH reach the reader in that form. It
  // does not pass through vWrappedAppend; its line breaks are set by hand.
  return help + R"(
NODE names a node by its key path when it starts with /, otherwise by its identifier.
An identifier that several nodes have is refused, and their paths listed, unless
--first takes the first of them in search order: the root, then its descendants level
by level, each level in key order. ID is matched byte for byte.

A FILE of - is standard input. Put -- before operands that start with '-' (a file may
also be written ./-x). add, set, remove, move, rename and edit change FILE in place,
atomically: wholly, or not at all, and not at all when the edit changes nothing; with -o
OUTPUT they write the result to OUTPUT instead (a regular file atomically, anything else,
such as a pipe or /dev/stdout, straight), and with a FILE of - to standard output. Texts
given to them must be UTF-8. A rewrite keeps the tree, every text byte for byte; it
drops comments and processing instructions, with a note on standard error (--quiet:
none), and the layout.

Outline: one node a line, two spaces of indentation a level,
    ["KEY" -> ]"ID" "NAME" "DESCRIPTION"
  the key only when it differs from the identifier. Texts (and file names in messages)
  escape \\ and \" and show line breaks, control characters and bytes that are not UTF-8
  as \n, \r, \t, \xHH (one byte) or \uXXXX (one character). Deeper than 32 levels the
  indentation stays at 32 levels and each line starts with [depth N].
JSON: one object per node, members in the order "key", "id", "name", "description",
  "children" (an array in key order); the shown node has "key" unless it is the root.
  Texts are exact: a text that is not valid UTF-8 is given instead as "id-base64",
  "name-base64", "description-base64" or "key-base64", holding the standard base64 of
  its bytes. JSON Lines: "depth", "key" (but for the root), then the texts as in JSON,
  one node a line in the outline's order; with --path first the node's "path". Every
  JSON object at the top, and every line of JSON Lines, starts with "format": 1, the
  version that kaldef.schema.json (beside the man page) describes.
Key paths: "/" for the root, otherwise "/KEY" for each key from the root down. In a key,
  '%', '/', control characters, line breaks and bytes that are not UTF-8 are written as
  %XX for each of their bytes, and an empty key as a lone %.

Exit status: 0 success; 1 not found (no such node, no match), different (diff, format
--check) or refused (a key taken, a move into the node's own subtree, an identifier of
several nodes, an existing file for new); 2 the command line is wrong; 3 a document did
not load; 4 a file or standard output could not be written. diff exits as diff does
(2 for any trouble), merge 1 for a conflict. Once a file is saved, a signal no longer
changes the status: 0 means the change is in place.
)";
}

}  // namespace kal::tools
