#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes of it under
# the root's .clang-format. Pinned to clang-format 14, the one Debian 12 ships, so that
# every machine judges the same way; `bash scripts/format-check.sh --fix` reformats.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
files=()
while IFS= read -r -d '' file; do
  files+=("$file")
done < <(find bench bridge definition examples fuzz platform str tests tools \
  \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = "--fix" ]; then
  clang-format-14 -i "${files[@]}"
else
  clang-format-14 --dry-run --Werror "${files[@]}"
fi
