#!/usr/bin/env bash
# The format check, the first step of the test command: fails when a C or C++ file of the
# project differs from what clang-format makes of it under the root's .clang-format, or a
# C# file from what `dotnet format` makes of its whitespace. clang-format is pinned to
# version 14, the one Debian 12 ships, so that every machine judges the same way. The C#
# files are read as folders, so the check needs no restore and no build; the code style
# and the analyzers are checked by the build itself (EnforceCodeStyleInBuild).
# `bash scripts/format-check.sh --fix` reformats both.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$kal_root"
files_of() {
  git ls-files --cached --others --exclude-standard "$@"
}
# dotnet format reads the whole of the folder it is given, links included (the Wine prefix
# under build/ links to /), so each top-level folder that holds C# files is given apart.
managed_format() {
  local folder status=0
  for folder in $(files_of '*.cs' | cut -d/ -f1 | sort -u); do
    (cd "$folder" &&
      mapfile -t files < <(files_of '*.cs') &&
      dotnet format whitespace . --folder "$@" --include "${files[@]}") || status=1
  done
  return $status
}
mapfile -t native_files < <(files_of '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format-14 -i "${native_files[@]}"
  managed_format
else
  # Both checks run, so that one run names every file to fix.
  status=0
  clang-format-14 --dry-run --Werror "${native_files[@]}" || status=1
  managed_format --verify-no-changes || status=1
  exit $status
fi
