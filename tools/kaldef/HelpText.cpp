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
Checks, shows, searches, compares, edits and normalises definition documents.

Commands:
  check FILE...        Load each file. Prints nothing when all are valid; otherwise
                       one line per failing file, FILE:LINE:COLUMN: error: MESSAGE.
  show FILE [ID]       Print the tree, or the subtree of the node with identifier ID,
                       as an outline; with --json as JSON, with --json-lines as one
                       JSON object a line per node.
  find FILE ID         Print the key path of the node with identifier ID; --name
                       PATTERN matches names against a shell glob instead; --all
                       prints every match, each on its line.
  get FILE ID FIELD    Print one text (id, name or description) of the node, exactly.
  paths FILE           Print the key path of every node.
  diff FILE1 FILE2     Print one line per node added (+), removed (-) or changed (~)
                       from FILE1 to FILE2, by key path. Exit 0 equal, 1 different,
                       2 trouble, as diff does.
  format FILE...       Print each file in canonical form. With -i, rewrite the files
                       that are not canonical in place, atomically; with --check,
                       list the files that are not canonical.
  import FILE.json     Print the canonical document of a tree given as show --json
                       prints it.
  add FILE PARENT-ID ID [NAME [DESCRIPTION]]
                       Add a child, keyed by its identifier, to the node PARENT-ID.
  set FILE ID OPTION...
                       Change the node's identifier, name or description; a new
                       identifier keeps the entry's key.
  remove FILE ID       Remove the node and its subtree.
  move FILE ID NEW-PARENT-ID
                       Move the node and its subtree, under its key, to a new parent.

add, set, remove and move change the file atomically: wholly, or not at all. Texts
given to them must be UTF-8.

A FILE of - is standard input. Write ./-, or put -- before operands, for names that
start with '-'. ID is matched byte for byte: the root first, then its descendants level
by level, each level in key order.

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
  its bytes. JSON Lines: "path", "depth", then the texts as in JSON, one node a line.
Key paths: "/" for the root, otherwise "/KEY" for each key from the root down. In a key,
  '%', '/', control characters, line breaks and bytes that are not UTF-8 are written as
  %XX for each of their bytes, and an empty key as a lone %.

Exit status: 0 success; 1 not found (no such node, no match), different (diff, format
--check) or refused (a key taken, a move into the node's own subtree); 2 the command
line is wrong; 3 a document did not load; 4 a file or standard output could not be
written.
)";
}

}  // namespace kal::tools
