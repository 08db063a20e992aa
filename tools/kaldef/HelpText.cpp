#include "kaldef/HelpText.h"

#include "kaldef/Invocation.h"

namespace kal::tools {

std::string sUsage() {
  std::string usage;
  for (const CommandRule& rule : commandRules()) {
    usage += usage.empty() ? "Usage: " : "       ";
    usage += "kaldef " + std::string(rule.m_sName) + ' ' + std::string(rule.m_sSynopsis) + '\n';
  }
  usage += "       kaldef --help | --version\n";
  return usage;
}

std::string sHelp() {
  return sUsage() + R"(
Checks, shows, searches and normalises definition documents.

Commands:
  check FILE...        Load each file. Prints nothing when all are valid; otherwise
                       one line per failing file, FILE:LINE:COLUMN: error: MESSAGE.
  show FILE [ID]       Print the tree, or the subtree of the node with identifier ID,
                       as an outline; with --json, as JSON.
  find FILE ID         Print the key path from the root to the node with identifier ID.
  format FILE...       Rewrite each file in canonical form, atomically, when it is not
                       canonical yet. With --check, change nothing and list the files
                       that are not canonical.

A FILE of - is standard input; "format -" writes the canonical form to standard output.
Write ./-, or put -- before operands, for names that start with '-'. ID is matched byte
for byte: the root first, then its descendants level by level, each level in key order.

Outline: one node a line, two spaces of indentation a level,
    ["KEY" -> ]"ID" "NAME" "DESCRIPTION"
  the key only when it differs from the identifier. Texts (and file names in messages)
  escape \\ and \" and show line breaks, control characters and bytes that are not UTF-8
  as \n, \r, \t, \xHH (one byte) or \uXXXX (one character). Below 32 levels the
  indentation stays, and each line starts with [depth N].
JSON: one object per node, members in the order "key", "id", "name", "description",
  "children" (an array in key order); the shown node has "key" unless it is the root.
  Texts are exact: a text that is not valid UTF-8 is given instead as "id-base64",
  "name-base64", "description-base64" or "key-base64", holding the standard base64 of
  its bytes.
Key paths: "/" for the root, otherwise "/KEY" for each key from the root down. In a key,
  '%', '/', control characters, line breaks and bytes that are not UTF-8 are written as
  %XX for each of their bytes, and an empty key as a lone %.

Exit status: 0 success; 1 a document did not load, no node has the identifier, a file
is not canonical (format --check) or could not be written; 2 the command line is wrong.
)";
}

}  // namespace kal::tools
