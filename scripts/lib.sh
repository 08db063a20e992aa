# What the scripts share, sourced by each: the project's root, the number of parallel build
# and test jobs (KAL_BUILD_JOBS, default: every core), the environment of the .NET SDK, the
# sanitizers and Wine, and the build steps over the presets of CMakePresets.json.
kal_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kal_jobs=${KAL_BUILD_JOBS:-$(nproc)}

export DOTNET_NOLOGO=1 DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
# A sanitizer's first finding ends the program, with a stack.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Windows programs run under Wine in a prefix of the build tree's own, without the .NET and
# HTML engines Wine would offer to install.
export WINEPREFIX="$kal_root/build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# kal_wine_prefix: makes the Wine prefix on first use; kal_wine is the program that runs a
# Windows program.
kal_wine=/usr/lib/wine/wine64
kal_wine_prefix() {
  if [ ! -d "$WINEPREFIX" ]; then
    "$kal_wine" wineboot --init >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
  fi
}

# kal_wine_dotnet PROGRAM [ARG...]: runs a .NET program for Windows under Wine, for at most
# ten minutes. The runtime needs Wine's mscoree to load IL images, and runs with its
# write-xor-execute mapping of generated code off: with it on, freeing a dynamic method's code
# ends the runtime under Wine ("Internal CLR error"). Even so, an exception that leaves an
# xunit test there (a failure, a skip from inside the test) stops the run without a report:
# the time limit ends it, and -reporter verbose names the test that did not finish.
kal_wine_dotnet() {
  WINEDLLOVERRIDES="mshtml=" DOTNET_EnableWriteXorExecute=0 timeout 600 "$kal_wine" "$@"
}

# kal_configure PRESET: configures the preset's tree under build/. A tree that another
# generator made (before the presets chose Ninja) is configured afresh.
kal_configure() {
  local errors
  if errors=$(cd "$kal_root" && cmake --preset "$1" 2>&1 >/dev/null); then
    [ -z "$errors" ] || printf '%s\n' "$errors" >&2
  elif grep -q 'Does not match the generator used previously' <<<"$errors"; then
    (cd "$kal_root" && cmake --preset "$1" --fresh >/dev/null)
  else
    printf '%s\n' "$errors" >&2
    return 1
  fi
}

# kal_build CONFIGURE_PRESET [BUILD_PRESET]: configures the preset's tree and builds what the
# build preset names (by default the one of the same name), with KAL_BUILD_JOBS jobs.
kal_build() {
  kal_configure "$1" &&
    (cd "$kal_root" && cmake --build --preset "${2:-$1}" --parallel "$kal_jobs")
}

# kal_test PRESET: runs the tests of a built tree.
kal_test() {
  (cd "$kal_root" && ctest --preset "$1" --parallel "$kal_jobs")
}
