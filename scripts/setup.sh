#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing (git, jq
# and python3-jsonschema for the tests of kaldef in a shell).
set -euo pipefail
packages=(g++ cmake ninja-build make pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
  libexpat1-dev libxml2-dev libxml2-utils libpugixml-dev libutfcpp-dev libicu-dev
  clang libclang-rt-14-dev clang-format-14 unzip git jq python3-jsonschema)
# The .NET Framework runtime (Mono), the Windows x64 cross compiler and Wine to run its
# programs, the Linux arm64 cross compiler (with its arm64 C and C++ libraries) and qemu to run
# its programs, without the desktop extras they recommend.
lean_packages=(mono-complete g++-mingw-w64-x86-64-posix wine64 g++-aarch64-linux-gnu qemu-user)
missing_of() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_lean < <(missing_of "${lean_packages[@]}")
if [ $((${#missing[@]} + ${#missing_lean[@]})) -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  [ ${#missing[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q "${missing[@]}"
  [ ${#missing_lean[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends \
      "${missing_lean[@]}"
fi

# The managed assembly needs the .NET SDK (10), which a machine of this kind comes with; its
# NuGet packages come with each restore.
if ! command -v dotnet >/dev/null 2>&1; then
  echo "The .NET SDK 10 is needed (dotnet on PATH) for the managed assembly and its tests." >&2
  exit 1
fi
