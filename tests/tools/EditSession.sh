#!/usr/bin/env bash
# A whole editing session with kaldef as a shell user runs it: a document made with new,
# built up with add, edited with set, move and remove by key path, in place and in a
# pipeline from - to -o, compared with diff (a move in one line), formatted in place with
# the note of the comments it drops, and taken through show --json and import. Every
# step's exit status and the file's bytes after it are checked.
# Usage: EditSession.sh PATH-TO-KALDEF
set -u
kaldef=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/ShellCheck.sh"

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

# From nothing: the root with new, then its children with add, by identifier and by path.
expect 0 "$kaldef" new shop.xml --id shop --name Shop
expect 1 "$kaldef" new shop.xml
expect 0 "$kaldef" add shop.xml / fruit Fruit
expect 0 "$kaldef" add shop.xml fruit apple Apple 'Malus domestica'
expect 0 "$kaldef" add shop.xml /fruit pear Pear
expect 0 "$kaldef" add shop.xml shop veg Vegetables
expect 0 "$kaldef" add shop.xml /veg leek Leek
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
expect 1 "$kaldef" add shop.xml fruit apple Again
expect 2 "$kaldef" add shop.xml fruit $'bad\xff'
expect 1 "$kaldef" move shop.xml /fruit /fruit/apple
expect 1 "$kaldef" remove shop.xml /
expect 3 "$kaldef" add missing.xml / x
bytes_are shop.xml <first.xml

# The same edits as filters: from standard input through a pipeline into -o, by key path;
# shop.xml itself stays as it was.
"$kaldef" set - /fruit/pear --id nashi --name 'Nashi pear' --description 'Pyrus pyrifolia' \
  <shop.xml | "$kaldef" move - /veg/leek /fruit | "$kaldef" move - /fruit /veg |
  "$kaldef" remove - /veg/fruit/apple -o piped.xml 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "the pipeline exited $status: $(cat err.txt)"
bytes_are shop.xml <first.xml
bytes_are piped.xml <<END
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

# In place, the same edits give the same bytes.
expect 0 "$kaldef" set shop.xml pear --id nashi --name 'Nashi pear' --description 'Pyrus pyrifolia'
expect 0 "$kaldef" move shop.xml leek fruit
expect 0 "$kaldef" move shop.xml /fruit veg
expect 0 "$kaldef" remove shop.xml apple
expect 1 "$kaldef" remove shop.xml apple
bytes_are shop.xml <piped.xml

expect 0 "$kaldef" find shop.xml nashi
bytes_are out.txt <<<'/veg/fruit/pear'

# diff: a moved subtree is one line where it was; what changed on the way is not a move.
expect 1 "$kaldef" diff first.xml shop.xml
bytes_are out.txt <<'END'
- /fruit "fruit" "Fruit" ""
- /fruit/apple "apple" "Apple" "Malus domestica"
- /fruit/pear "pear" "Pear" ""
+ /veg/fruit "fruit" "Fruit" ""
+ /veg/fruit/leek "leek" "Leek" ""
+ /veg/fruit/pear "nashi" "Nashi pear" "Pyrus pyrifolia"
- /veg/leek "leek" "Leek" ""
END
"$kaldef" move first.xml /veg/leek /fruit -o moved.xml
expect 1 "$kaldef" diff first.xml moved.xml
bytes_are out.txt <<<'moved /veg/leek -> /fruit/leek'
expect 0 "$kaldef" diff shop.xml shop.xml
bytes_are out.txt </dev/null
expect 2 "$kaldef" diff shop.xml missing.xml

# format -i rewrites a hand-written file and says what it drops.
printf '<!-- the shop -->\n<definition id="shop" name="Shop">\n  <?editor fold?>\n</definition>\n' >hand.xml
expect 0 "$kaldef" format -i hand.xml
bytes_are err.txt <<<'hand.xml: note: 1 comment and 1 processing instruction are not kept (first at 1:1)'
bytes_are hand.xml <<END
$declaration
<definition format="1" id="shop" name="Shop" description=""/>
END

# Through JSON and back: the same canonical bytes, from a file and through a pipe.
expect 0 "$kaldef" show --json shop.xml
mv out.txt shop.json
expect 0 "$kaldef" import shop.json
bytes_are out.txt <shop.xml
"$kaldef" show --json shop.xml | "$kaldef" import - >imported.xml
bytes_are imported.xml <shop.xml

checks_end "every step as expected"
