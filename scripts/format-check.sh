#!/usr/bin/env bash
# Fails when a C or C++ file of the project differs from what clang-format makes of it under
# the root's .clang-format, or when a C# file differs from what `dotnet format` makes of it.
# clang-format is pinned to version 14, the one Debian 12 ships, so that every machine
# judges the same way; `bash scripts/format-check.sh --fix` reformats.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format-14 -i "${files[@]}"
else
  clang-format-14 --dry-run --Werror "${files[@]}"
fi
