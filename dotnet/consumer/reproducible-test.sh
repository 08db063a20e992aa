#!/usr/bin/env bash
# Reproducible packages: packs the assembly of the same commit from two clones in different
# folders and compares the assemblies and their PDBs byte for byte; then one more commit in one
# clone must give another version. The native libraries are the ones already built
# (scripts/pack.sh builds them).
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
work="$kal_root/build/reproducible"
rm -rf "$work"
mkdir -p "$work"
commit=$(git -C "$kal_root" rev-parse HEAD)
natives=(-p:KalNativeDirectory="$kal_root/build/release/capi/stage/"
  -p:KalLinuxArm64NativeDirectory="$kal_root/build/linux-arm64/capi/stage/"
  -p:KalWindowsNativeDirectory="$kal_root/build/windows/capi/stage/")

for clone in first second-folder; do
  git clone -q --no-checkout "$kal_root" "$work/$clone"
  git -C "$work/$clone" checkout -q "$commit"
  dotnet pack "$work/$clone/dotnet/KalDefinitionBridge/KalDefinitionBridge.csproj" -c Release --nologo -v q \
    "${natives[@]}" -o "$work/$clone-feed" >&2
  mkdir -p "$work/$clone-unpacked"
  (cd "$work/$clone-unpacked" && for file in "$work/$clone-feed"/*; do unzip -q -o "$file"; done)
done
for file in lib/net8.0/KalDefinitionBridge.dll lib/net48/KalDefinitionBridge.dll \
  lib/net8.0/KalDefinitionBridge.pdb lib/net48/KalDefinitionBridge.pdb; do
  cmp "$work/first-unpacked/$file" "$work/second-folder-unpacked/$file" ||
    { echo "$file differs between two folders of one commit" >&2; exit 1; }
done
echo "reproducible: the assemblies and PDBs of $commit are the same from two folders"

version_of() {
  dotnet msbuild "$1/dotnet/KalDefinitionBridge/KalDefinitionBridge.csproj" -t:KalVersionFromCommit \
    -getProperty:PackageVersion "${natives[@]}"
}
before=$(version_of "$work/first")
git -C "$work/first" -c user.name=test -c user.email=test@localhost commit -q --allow-empty -m "one more commit"
after=$(version_of "$work/first")
[ "$before" != "$after" ] || { echo "two commits have the one version $before" >&2; exit 1; }
echo "versions: $before, then $after"
