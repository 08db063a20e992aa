# What the kaldef shell tests share, sourced by each after it has read its arguments: a
# scratch folder it runs in (removed on exit), a count of failed checks, and the checks.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

# fail MESSAGE...: counts a failed check and says which.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect STATUS COMMAND...: runs the command, its output in out.txt and err.txt, and checks
# its exit status.
expect() {
  local expected=$1
  shift
  "$@" >out.txt 2>err.txt
  local status=$?
  [ "$status" -eq "$expected" ] ||
    fail "'$*' exited $status, expected $expected; stderr: $(cat err.txt)"
}

# checks_end SUMMARY: exits 1 when a check failed, else says SUMMARY.
checks_end() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "$1"
}
