#!/usr/bin/env bash
# kaldef where a shell user's daily work takes it: output to pipes, FIFOs and devices, the
# statuses a script sees, the jq round trip back into the same file, every JSON output
# against the installed schema, and git merging and diffing definition files through
# kaldef as its merge and diff driver, in a repository made for the test.
# Usage: DailyWork.sh PATH-TO-KALDEF PATH-TO-SAMPLE PATH-TO-SCHEMA
set -u
kaldef=$(realpath "$1")
sample=$(realpath "$2")
schema=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect STATUS COMMAND...: runs the command, its output in out.txt and err.txt.
expect() {
  local expected=$1
  shift
  "$@" >out.txt 2>err.txt
  local status=$?
  [ "$status" -eq "$expected" ] ||
    fail "'$*' exited $status, expected $expected; stderr: $(cat err.txt)"
}

cp "$sample" colours.xml
canonical=$("$kaldef" set colours.xml navy --name Marine -o -)

# Targets that cannot be replaced are written straight, and named when they fail.
"$kaldef" set colours.xml navy --name Marine -o >(cat >piped.xml)
sleep 0.2
[ "$(cat piped.xml)" == "$canonical" ] || fail "-o >(...) did not get the document"
[ "$("$kaldef" set colours.xml navy --name Marine -o /dev/stdout | wc -c)" -eq \
  "$(printf '%s\n' "$canonical" | wc -c)" ] || fail "-o /dev/stdout into a pipe"
expect 0 "$kaldef" set colours.xml navy --name Marine -o /dev/null
mkfifo fifo
cat fifo >from-fifo.xml &
expect 0 "$kaldef" set colours.xml navy --name Marine -o fifo
wait
[ "$(cat from-fifo.xml)" == "$canonical" ] || fail "-o FIFO did not get the document"
cmp -s colours.xml "$sample" || fail "an edit with -o changed FILE"
expect 4 "$kaldef" set colours.xml navy --name Marine -o /dev/full
[ "$(cat err.txt)" == "/dev/full: error: cannot write to it: No space left on device" ] ||
  fail "a failed straight write: $(cat err.txt)"

# diff keeps diff's statuses even when its output fails.
"$kaldef" set colours.xml navy --name Marine -o changed.xml
expect 2 sh -c '"$0" diff "$1" changed.xml >/dev/full' "$kaldef" "$sample"
expect 1 "$kaldef" diff "$sample" changed.xml

# The documented jq round trip, back into the file it came from.
"$kaldef" show --json colours.xml | jq '.children[1].name = "Grün"' |
  "$kaldef" import - -o colours.xml
[ "$("$kaldef" get colours.xml greens name)" == "Grün" ] || fail "the jq round trip lost the edit"
cp "$sample" colours.xml

# Every JSON output is valid against the schema, line by line for JSON Lines.
"$kaldef" rename changed.xml /reds warm
"$kaldef" add changed.xml / teal
{
  "$kaldef" show --json colours.xml | tr -d '\n'
  echo
  "$kaldef" show --json-lines --path colours.xml
  "$kaldef" show --json-lines colours.xml greens
  "$kaldef" find --json --all --name '*' colours.xml
  "$kaldef" paths --json colours.xml
  "$kaldef" diff --json "$sample" changed.xml
} >outputs.jsonl
/usr/bin/python3 - "$schema" outputs.jsonl <<'END' || fail "JSON that the schema does not take"
import json, sys
import jsonschema
schema = json.load(open(sys.argv[1]))
validator = jsonschema.Draft202012Validator(schema)
lines = open(sys.argv[2], encoding="utf-8").read().splitlines()
for number, line in enumerate(lines, 1):
    for error in validator.iter_errors(json.loads(line)):
        print(f"line {number}: {error.message}: {line}")
        sys.exit(1)
# What the schema must refuse, so that the check checks something.
changes = jsonschema.Draft202012Validator(dict(schema, anyOf=[{"$ref": "#/$defs/change"}]))
if validator.is_valid({"format": 2, "path": "/"}) or changes.is_valid(
        {"format": 1, "change": "moved", "path": "/a"}):
    sys.exit("the schema takes another format, or a move without its destination")
END

# git merges two branches that change two texts of one node through the driver, and
# diffs through kaldef diff; a conflict keeps ours' text and stops the merge.
mkdir repository && cd repository || exit 1
git init -q -b main . && git config user.email test@example.org && git config user.name Test
echo '*.xml merge=kaldef diff=kaldef' >.gitattributes
git config merge.kaldef.name "kaldef three-way merge of definition trees"
git config merge.kaldef.driver "$kaldef merge --git %O %A %B"
git config diff.kaldef.command "$kaldef diff --git"
cp "$sample" colours.xml && git add . && git commit -qm base
git checkout -qb names && "$kaldef" set colours.xml navy --name Marine && git commit -qam names
git checkout -q main && "$kaldef" set colours.xml navy --description '#000081' && git commit -qam codes
expect 0 git merge -q names -m merged
[ "$("$kaldef" show colours.xml navy)" == '"navy" "Marine" "#000081"' ] ||
  fail "git merge through the driver gave $("$kaldef" show colours.xml navy)"
git diff HEAD~1 HEAD >../diff.txt
[ "$(cat ../diff.txt)" == $'kaldef diff a/colours.xml b/colours.xml\n~ /blues/navy name "Navy" -> "Marine"' ] ||
  fail "git diff through the driver: $(cat ../diff.txt)"
git checkout -qb other HEAD~1 && "$kaldef" set colours.xml navy --name 'Navy blue' && git commit -qam other
git checkout -q main
expect 1 git merge -q other -m conflicting
grep -q 'conflict at /blues/navy: ours set name "Marine", theirs set name "Navy blue"' err.txt ||
  fail "git merge did not report the conflict: $(cat err.txt)"
[ "$("$kaldef" get colours.xml navy name)" == "Marine" ] || fail "the conflict did not keep ours"
git status --porcelain | grep -q '^UU colours.xml' || fail "git does not see the conflict"
cd .. || exit 1

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "daily work as expected"
