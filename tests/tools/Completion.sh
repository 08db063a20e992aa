#!/usr/bin/env bash
# The bash completion script offers exactly the commands the tool's usage lists, exactly
# the options each command's help lists, and files where a FILE or an OUTPUT stands.
# Usage: Completion.sh PATH-TO-KALDEF PATH-TO-COMPLETION-SCRIPT
set -u
kaldef=$(realpath "$1")
# shellcheck source=/dev/null
source "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch colours.xml tree.json notes.txt
failures=0

# completes "WORDS..." EXPECTED: completing the last word gives the expected words.
completes() {
  read -r -a COMP_WORDS <<<"$1"
  [[ $1 == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kaldef
  local got=""
  if [ "${#COMPREPLY[@]}" -gt 0 ]; then
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  fi
  if [ "$got" != "$2" ]; then
    echo "FAIL: completing '$1' gave '$got', expected '$2'"
    failures=$((failures + 1))
  fi
}

commands=$("$kaldef" --help | sed -n 's/^\(Usage:\|      \) kaldef \([a-z]*\) .*/\2/p' | sort | tr '\n' ' ')
completes "kaldef " "$(printf '%s\n' $commands --help --version | sort | tr '\n' ' ')"
completes "kaldef sh" "show "
for command in $commands; do
  # The options "kaldef COMMAND --help" lists ("-h, --help" as --help), and --.
  options=$("$kaldef" "$command" --help | sed -n 's/^  \(-[-a-z]*\).*/\1/p' | sed 's/^-h$/--help/' |
    sort | tr '\n' ' ')
  completes "kaldef $command -" "$(printf '%s\n' -- $options | sort | tr '\n' ' ')"
done
completes "kaldef set colours.xml navy --" "-- --description --first --help --id --name --quiet --verbose "
completes "kaldef add -o " "colours.xml notes.txt tree.json "
completes "kaldef add -o out.xml " "colours.xml notes.txt tree.json "
completes "kaldef check " "colours.xml notes.txt tree.json "
completes "kaldef import " "tree.json "
completes "kaldef get colours.xml navy " "description id name "
completes "kaldef set colours.xml navy --name " ""
completes "kaldef remove colours.xml " ""
completes "kaldef move colours.xml navy / --key " ""
completes "kaldef edit -f " "colours.xml notes.txt tree.json "
completes "kaldef merge colours.xml " "colours.xml notes.txt tree.json "
# Bash hands --opt=value over as three words, "--opt" "=" "value".
completes "kaldef set --name = Rot " "colours.xml notes.txt tree.json "
completes "kaldef set --name = Rot colours.xml " ""
completes "kaldef get --first colours.xml navy " "description id name "
completes "kaldef add -o = no" "notes.txt "
completes "kaldef set colours.xml --description = " ""

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "completion as expected"
