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

# kal_arm64_openssl: Debian's arm64 OpenSSL libraries (package libssl3), unpacked once into
# build/arm64-openssl; prints the folder that holds them. .NET on Linux hashes through OpenSSL
# (the xunit runner hashes the names of the tests), and the cross compiler's arm64 root has none.
# apt fetches the package from the machine's own sources with a state of its own, so the
# machine's packages and architectures stay as they are.
kal_arm64_openssl() {
  local root="$kal_root/build/arm64-openssl"
  local libraries="$root/unpacked/usr/lib/aarch64-linux-gnu"
  if [ ! -f "$libraries/libssl.so.3" ]; then
    rm -rf "$root"
    mkdir -p "$root/state/lists/partial" "$root/cache/archives/partial"
    touch "$root/status"
    local options=(-q -o "Dir::State=$root/state" -o "Dir::State::status=$root/status"
      -o "Dir::Cache=$root/cache" -o APT::Architecture=arm64 -o APT::Architectures::=arm64)
    apt-get "${options[@]}" update >"$root/apt.log" 2>&1
    (cd "$root" && apt-get "${options[@]}" download libssl3:arm64 >>"$root/apt.log" 2>&1)
    dpkg-deb -x "$root"/libssl3_*_arm64.deb "$root/unpacked"
  fi
  echo "$libraries"
}

# kal_qemu_dotnet PROGRAM [ARG...]: runs a .NET program for Linux arm64 under qemu's user-mode
# emulator, on the cross compiler's arm64 libraries and kal_arm64_openssl's, for at most half an
# hour. The runtime runs with its write-xor-execute mapping of generated code off: with it on,
# the emulated runtime ends with a segmentation fault once the tests start.
kal_qemu_dotnet() {
  local openssl
  openssl=$(kal_arm64_openssl)
  DOTNET_EnableWriteXorExecute=0 timeout 1800 qemu-aarch64 -L /usr/aarch64-linux-gnu \
    -E "LD_LIBRARY_PATH=$openssl" "$@"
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
