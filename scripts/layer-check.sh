#!/usr/bin/env bash
# Fails when an #include of a C or C++ file, or a target_link_libraries of a CMake file,
# points the wrong way between the layers of the project: up, or into another layer's
# private folder (src/, details/). The layers and what each may use are the table of
# docs/architecture.md; a new library is a row there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The layers, where their files are, what each may use and their CMake targets: the table
# of docs/architecture.md, read from there so that the page and the check cannot differ. Of
# each row only the names in backticks count. A target not named there belongs to the layer
# of the file that defines it; one defined outside every layer (build options) or not by this
# project (GTest::gtest) is not checked.
table_page=docs/architecture.md
rows=$(awk '
  /^<!-- layer-check.sh reads this table/ { inside = 1; next }
  inside && /^\| `/ { print; next }
  inside && !/^\|/ { exit }' "$table_page" | awk -F'|' '
  function names(cell,   out) {
    out = ""
    while (match(cell, /`[^`]+`/)) {
      out = out " " substr(cell, RSTART + 1, RLENGTH - 2)
      cell = substr(cell, RSTART + RLENGTH)
    }
    return out
  }
  {
    layer = names($2); sub(/^ /, "", layer)
    print "layer " layer names($3)
    print "uses " layer names($4)
    n = split(names($5), target, " ")
    for (i = 1; i <= n; ++i) print "target " target[i] " " layer
  }')
if [ -z "$rows" ]; then
  echo "layer-check: no table of the layers in $table_page" >&2
  exit 2
fi
# LAYER  FOLDERS OR FILES; LAYER  LAYERS IT MAY USE (besides itself and what those may use in
# turn; only the top may reach into private folders); TARGET  LAYER.
layers=$(sed -n 's/^layer //p' <<<"$rows")
uses=$(sed -n 's/^uses //p' <<<"$rows")
targets=$(sed -n 's/^target //p' <<<"$rows")

# Where a quoted include is looked for after the includer's own folder, as the build's
# include directories have it.
include_roots='. host-runtime/include capi/include product/KalString/include
product/KalDefinition/include product/KalDefinitionXml/include product/KalString/src
product/KalDefinitionXml/src bridge/definition tools tests tests/xml bench fuzz'

sources=$(git ls-files --cached --others --exclude-standard '*.c' '*.cpp' '*.h')
cmake_files=$(git ls-files --cached --others --exclude-standard 'CMakeLists.txt' '*/CMakeLists.txt' \
  '*.cmake')

{
  git ls-files --cached --others --exclude-standard | sed 's/^/file /'
  # shellcheck disable=SC2086
  grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' $sources | sed 's/^/include /'
  for f in $cmake_files; do
    # One line a command: comments dropped, continuation lines joined.
    awk -v file="$f" '
      { sub(/#.*/, "") }
      text == "" && $0 !~ /^[ \t]*[A-Za-z_]+[ \t]*\(/ { next }
      { text = text " " $0; opening = text; closing = text
        if (gsub(/\(/, "", opening) <= gsub(/\)/, "", closing)) {
          print "cmake " file " " text; text = ""
        } }' "$f"
  done
} | awk -v layers="$layers" -v uses="$uses" -v targets="$targets" -v roots="$include_roots" '
  function layerOf(path,   best, bestLength, prefix) {
    best = ""; bestLength = 0
    for (prefix in layerOfPrefix) {
      if ((substr(path, 1, length(prefix)) == prefix) && length(prefix) > bestLength) {
        best = layerOfPrefix[prefix]; bestLength = length(prefix)
      }
    }
    return best
  }
  # Whether layer a may use layer b, directly or through the layers it may use.
  function mayUse(a, b,   i, n, list) {
    if (a == b) return 1
    if ((a SUBSEP b) in known) return known[a, b]
    known[a, b] = 0
    n = split(direct[a], list, " ")
    for (i = 1; i <= n; ++i) if (mayUse(list[i], b)) { known[a, b] = 1; break }
    return known[a, b]
  }
  function normalised(path,   parts, n, i, out, k, stack) {
    n = split(path, parts, "/"); k = 0
    for (i = 1; i <= n; ++i) {
      if (parts[i] == "." || parts[i] == "") continue
      if (parts[i] == ".." && k > 0) { --k; continue }
      stack[++k] = parts[i]
    }
    out = ""
    for (i = 1; i <= k; ++i) out = out (i > 1 ? "/" : "") stack[i]
    return out
  }
  function folderOf(path) { return sub(/\/[^\/]*$/, "", path) ? path : "." }
  function refuse(where, message) { print "layer-check: " where ": " message; ++failures }
  BEGIN {
    n = split(layers, lines, "\n")
    for (i = 1; i <= n; ++i) {
      m = split(lines[i], words, " ")
      for (j = 2; j <= m; ++j) layerOfPrefix[words[j]] = words[1]
      if (m > 0) isLayer[words[1]] = 1
    }
    n = split(uses, lines, "\n")
    for (i = 1; i <= n; ++i) {
      m = split(lines[i], words, " ")
      if (m == 0) continue
      if (!(words[1] in isLayer)) { print "layer-check: unknown layer " words[1]; exit 2 }
      direct[words[1]] = ""
      for (j = 2; j <= m; ++j) direct[words[1]] = direct[words[1]] " " words[j]
    }
    n = split(targets, lines, "\n")
    for (i = 1; i <= n; ++i) if (split(lines[i], words, " ") == 2) targetLayer[words[1]] = words[2]
    rootCount = split(roots, root, /[ \n]+/)
  }
  $1 == "file" { exists[$2] = 1; next }
  $1 == "include" {
    line = substr($0, 9)
    split(line, at, ":"); file = at[1]; where = at[1] ":" at[2]
    directive = line; sub(/^[^#]*#[ \t]*include[ \t]*/, "", directive)
    quoted = substr(directive, 1, 1) == "\""
    spelled = substr(directive, 2); sub(/[">].*/, "", spelled)
    from = layerOf(file)
    if (from == "") next
    # A quoted include is looked for beside its includer first; one in angle brackets is
    # checked only when it names a header of the project.
    resolved = quoted ? normalised(folderOf(file) "/" spelled) : ""
    for (i = 1; !(resolved in exists) && i <= rootCount; ++i) {
      resolved = normalised(root[i] "/" spelled)
    }
    if (!(resolved in exists)) {
      if (quoted) refuse(where, "\"" spelled "\" is no file of the project")
      next
    }
    to = layerOf(resolved)
    if (to == "" || to == from) next
    if (!mayUse(from, to)) {
      refuse(where, from " includes " resolved " of " to ", which it may not use")
    } else if (from != "top" && resolved ~ /(^|\/)(src|details)\//) {
      refuse(where, from " includes " resolved ", a private header of " to)
    }
    next
  }
  $1 == "cmake" {
    file = $2; text = $0; sub(/^cmake [^ ]+ /, "", text)
    name = text; sub(/^[ \t]*/, "", name); sub(/[ \t]*\(.*/, "", name)
    args = text; sub(/^[^(]*\(/, "", args); sub(/\)[^)]*$/, "", args)
    count = split(args, arg, /[ \t]+/)
    first = arg[1] == "" ? 2 : 1
    if (name == "set") { sub(/^[ \t]+/, "", args); value[file, arg[first]] = args; next }
    if (name ~ /^(add_library|kal_add_library|add_executable)$/) {
      if (!(arg[first] in targetLayer)) targetLayer[arg[first]] = layerOf(file)
    }
    if (name != "target_link_libraries" && args !~ /TARGET_OBJECTS/) next
    owner = name == "target_link_libraries" || name == "target_sources" || name ~ /add_library/ \
      ? arg[first] : ""
    links[++linkCount] = file SUBSEP owner SUBSEP args
    next
  }
  END {
    for (k = 1; k <= linkCount; ++k) {
      split(links[k], part, SUBSEP); file = part[1]; owner = part[2]; args = part[3]
      from = owner in targetLayer ? targetLayer[owner] : ""
      if (from == "") continue
      # The variables the file sets stand for their values.
      while (match(args, /\$\{[A-Za-z_]+\}/)) {
        variable = substr(args, RSTART + 2, RLENGTH - 3)
        expanded = (file SUBSEP variable) in value ? value[file, variable] : ""
        sub(/^[^ \t]+/, "", expanded)
        args = substr(args, 1, RSTART - 1) expanded substr(args, RSTART + RLENGTH)
      }
      gsub(/\$<TARGET_OBJECTS:/, " ", args); gsub(/>/, " ", args)
      count = split(args, arg, /[ \t]+/)
      for (i = 1; i <= count; ++i) {
        target = arg[i]
        if (target == owner) continue
        if (target ~ /^kal::/) { sub(/^kal::/, "Kal", target) }
        if (!(target in targetLayer)) continue
        to = targetLayer[target]
        if (to != "" && to != from && !mayUse(from, to)) {
          refuse(file, owner " (" from ") links " target " of " to ", which it may not use")
        }
      }
    }
    if (failures > 0) {
      print "layer-check: " failures " arrow(s) point the wrong way; the allowed ones are in " \
        "docs/architecture.md"
      exit 1
    }
  }'
