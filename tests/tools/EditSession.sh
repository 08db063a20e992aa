#!/usr/bin/env bash
# A whole editing session with kaldef as a shell user runs it: a document built from
# nothing with add, edited with set, move and remove, compared with diff, and taken
# through show --json and import. Every step's exit status and the file's bytes after it
# are checked. Usage: EditSession.sh PATH-TO-KALDEF
set -u
kaldef=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# step STATUS COMMAND...: runs the command, output in out.txt and err.txt, and checks
# its exit status.
step() {
  local expected=$1
  shift
  "$@" >out.txt 2>err.txt
  local status=$?
  if [ "$status" -ne "$expected" ]; then
    fail "'$*' exited $status, expected $expected; stderr: $(cat err.txt)"
  fi
}

# bytes_are FILE: the file holds exactly the bytes on standard input.
bytes_are() {
  local expected
  expected=$(mktemp -p "$work")
  cat >"$expected"
  if ! cmp -s "$1" "$expected"; then
    fail "$1 is not as expected:"
    diff "$expected" "$1"
  fi
}

declaration='<?xml version="1.0" encoding="UTF-8"?>'

# From nothing: the root from a line of JSON, then its children with add.
echo '{"id": "shop", "name": "Shop"}' | "$kaldef" import - >shop.xml
step 0 "$kaldef" add shop.xml shop fruit Fruit
step 0 "$kaldef" add shop.xml fruit apple Apple 'Malus domestica'
step 0 "$kaldef" add shop.xml fruit pear Pear
step 0 "$kaldef" add shop.xml shop veg Vegetables
step 0 "$kaldef" add shop.xml veg leek Leek
bytes_are shop.xml <<END
$declaration
<definition format="1" id="shop" name="Shop" description="">
  <node id="fruit" name="Fruit" description="">
    <node id="apple" name="Apple" description="Malus domestica"/>
    <node id="pear" name="Pear" description=""/>
  </node>
  <node id="veg" name="Vegetables" description="">
    <node id="leek" name="Leek" description=""/>
  </node>
</definition>
END
cp shop.xml first.xml

# Refused changes leave the bytes as they were.
step 1 "$kaldef" add shop.xml fruit apple Again
step 2 "$kaldef" add shop.xml fruit $'bad\xff'
step 1 "$kaldef" move shop.xml fruit apple
step 1 "$kaldef" remove shop.xml shop
bytes_are shop.xml <first.xml

# set: a new identifier keeps the entry's key.
step 0 "$kaldef" set shop.xml pear --id nashi --name 'Nashi pear' --description 'Pyrus pyrifolia'
# move: the leek, then the whole fruit subtree, elsewhere.
step 0 "$kaldef" move shop.xml leek fruit
step 0 "$kaldef" move shop.xml fruit veg
# remove: the apple goes, and is gone.
step 0 "$kaldef" remove shop.xml apple
step 1 "$kaldef" remove shop.xml apple
bytes_are shop.xml <<END
$declaration
<definition format="1" id="shop" name="Shop" description="">
  <node id="veg" name="Vegetables" description="">
    <node id="fruit" name="Fruit" description="">
      <node id="leek" name="Leek" description=""/>
      <node key="pear" id="nashi" name="Nashi pear" description="Pyrus pyrifolia"/>
    </node>
  </node>
</definition>
END

step 0 "$kaldef" find shop.xml nashi
bytes_are out.txt <<<'/veg/fruit/pear'

# diff: the first state against the last, then the file against itself.
step 1 "$kaldef" diff first.xml shop.xml
bytes_are out.txt <<'END'
- /fruit "fruit" "Fruit" ""
- /fruit/apple "apple" "Apple" "Malus domestica"
- /fruit/pear "pear" "Pear" ""
+ /veg/fruit "fruit" "Fruit" ""
+ /veg/fruit/leek "leek" "Leek" ""
+ /veg/fruit/pear "nashi" "Nashi pear" "Pyrus pyrifolia"
- /veg/leek "leek" "Leek" ""
END
step 0 "$kaldef" diff shop.xml shop.xml
bytes_are out.txt </dev/null
step 2 "$kaldef" diff shop.xml missing.xml

# Through JSON and back: the same canonical bytes, from a file and through a pipe.
step 0 "$kaldef" show --json shop.xml
mv out.txt shop.json
step 0 "$kaldef" import shop.json
bytes_are out.txt <shop.xml
"$kaldef" show --json shop.xml | "$kaldef" import - >piped.xml
bytes_are piped.xml <shop.xml

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "every step as expected"
