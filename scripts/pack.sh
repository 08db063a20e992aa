#!/usr/bin/env bash
# The package: `bash scripts/pack.sh FEED` makes the NuGet package KalDefinitionBridge and its
# symbol package in the folder FEED, a local feed, and prints the package's version (the package
# is FEED/KalDefinitionBridge.<version>.nupkg). It sets up, builds the native library for each
# runtime the package serves (build/release for linux-x64, and only the library in the cross
# builds build/linux-arm64 and build/windows), and packs the assembly with them. The build's
# output goes to standard error, so standard output carries only the version:
# version=$(bash scripts/pack.sh FEED).
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: bash scripts/pack.sh FEED" >&2
  exit 2
fi
mkdir -p "$1"
feed=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
project="$kal_root/dotnet/KalDefinitionBridge/KalDefinitionBridge.csproj"

{
  bash "$kal_root/scripts/setup.sh"
  kal_build release release-native
  kal_build linux-arm64 linux-arm64-native
  kal_build windows windows-native
  dotnet pack "$project" -c Release --nologo -v q -o "$feed"
} >&2
dotnet msbuild "$project" -t:KalVersionFromCommit -getProperty:PackageVersion
