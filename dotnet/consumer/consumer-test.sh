#!/usr/bin/env bash
# The package tests: makes the package into a local folder feed with the pack command
# (scripts/pack.sh), checks what it holds (the assemblies, one native library for each runtime
# it serves with no path of the build in any file, the build targets, the licence, the readme,
# a version of its own, the symbol package), then creates new console projects that reference
# the package from that feed, and builds and runs them: net10.0 on Linux, net48 under Mono, and
# net10.0 published self-contained for win-x64 under Wine and for linux-arm64 under qemu. A
# build for a runtime the package has no library for must stop with an error that names the
# ones it has. Then the README's
# first day as a newcomer takes it, on an empty package cache and the default feed: its
# nuget.config, projects for net8.0 and net48, its sample built and run.
# The consumers' own package cache keeps an earlier package from being used.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
work="$kal_root/build/package-consumer"
rm -rf "$work"
version=$(bash "$kal_root/scripts/pack.sh" "$work/feed")
package="$work/feed/KalDefinitionBridge.$version.nupkg"
export NUGET_PACKAGES="$work/packages"

unpacked="$work/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$package" && unzip -q -d symbols "${package%.nupkg}.snupkg")
for entry in lib/net8.0/KalDefinitionBridge.dll lib/net48/KalDefinitionBridge.dll \
  runtimes/linux-x64/native/libKalDefinitionNative.so runtimes/linux-arm64/native/libKalDefinitionNative.so \
  runtimes/win-x64/native/KalDefinitionNative.dll build/net48/KalDefinitionBridge.targets \
  build/net8.0/KalDefinitionBridge.targets buildTransitive/net8.0/KalDefinitionBridge.targets \
  buildTransitive/net48/KalDefinitionBridge.targets README.md LICENSE \
  symbols/lib/net8.0/KalDefinitionBridge.pdb symbols/lib/net48/KalDefinitionBridge.pdb; do
  [ -f "$unpacked/$entry" ] || { echo "the package lacks $entry" >&2; exit 1; }
done
for runtime in linux-x64 linux-arm64 win-x64; do
  count=$(find "$unpacked/runtimes/$runtime/native" -type f | wc -l)
  [ "$count" -eq 1 ] || { echo "runtimes/$runtime/native holds $count files, not one" >&2; exit 1; }
done
if grep -rlF "$kal_root" "$unpacked"; then
  echo "the files above hold a path of the build ($kal_root)" >&2
  exit 1
fi
nuspec="$unpacked/KalDefinitionBridge.nuspec"
for expected in "<version>$version</version>" '<license type="expression">MIT</license>' \
  '<readme>README.md</readme>'; do
  grep -qF "$expected" "$nuspec" || { echo "the nuspec lacks $expected" >&2; exit 1; }
done
grep -qE '<repository type="git"[^>]* commit="[0-9a-f]{40}"' "$nuspec" ||
  { echo "the nuspec does not name the commit" >&2; exit 1; }
[ "$version" != "0.0.0" ] || { echo "the package has no version of its own" >&2; exit 1; }

# The .NET Framework reference assemblies come from the packages the assembly's own build
# restored, read as a second folder feed.
restored=$(env -u NUGET_PACKAGES dotnet nuget locals global-packages --list | sed 's/^global-packages: //')
consumer_make() {
  local project="$work/$1"
  dotnet new console --framework net10.0 --output "$project" --name Consumer >/dev/null
  cat >"$project/nuget.config" <<CONFIG
<?xml version="1.0" encoding="utf-8"?>
<configuration>
  <packageSources>
    <clear />
    <add key="local" value="$work/feed" />
    <add key="restored" value="$restored" />
  </packageSources>
</configuration>
CONFIG
  cp "$kal_root/dotnet/consumer/Program.cs" "$project/Program.cs"
}

consumer_make consumer
(cd "$work/consumer" &&
  dotnet add package KalDefinitionBridge --version "$version" >/dev/null &&
  dotnet build -c Release --nologo -v q >/dev/null &&
  dotnet bin/Release/net10.0/Consumer.dll)

# The same program on .NET for Windows, self-contained, under Wine.
(cd "$work/consumer" &&
  dotnet publish -c Release -r win-x64 --self-contained --nologo -v q -o "$work/consumer-win-x64" >/dev/null)
kal_wine_prefix
(cd "$work/consumer-win-x64" && kal_wine_dotnet Consumer.exe)

# The same program on .NET for Linux arm64, self-contained with invariant globalization, under
# qemu (kal_qemu_dotnet): the AnyCPU assembly on the package's arm64 library.
(cd "$work/consumer" &&
  dotnet publish -c Release -r linux-arm64 --self-contained -p:InvariantGlobalization=true --nologo -v q \
    -o "$work/consumer-linux-arm64" >/dev/null)
(cd "$work/consumer-linux-arm64" && kal_qemu_dotnet ./Consumer)

# A runtime the package has no native library for stops the build, naming the ones it has.
if (cd "$work/consumer" && dotnet build -c Release -r osx-arm64 --no-self-contained -p:UseAppHost=false \
  --nologo -v q >"$work/unsupported.log" 2>&1); then
  echo "a build for osx-arm64 succeeded without a native library" >&2
  exit 1
fi
grep -q "KALDEF0001.*'osx-arm64'.*linux-x64, linux-arm64 and win-x64" "$work/unsupported.log" ||
  { cat "$work/unsupported.log" >&2; echo "the build for osx-arm64 failed for another reason" >&2; exit 1; }

# A .NET Framework 4.8 x64 application: the package's build/ targets put the native
# libraries beside it, where the runtime's probing finds them.
consumer_make consumer-net48
sed -i -e 's|<TargetFramework>net10.0</TargetFramework>|<TargetFramework>net48</TargetFramework><PlatformTarget>x64</PlatformTarget><LangVersion>latest</LangVersion><Nullable>enable</Nullable>|' \
  -e 's|<ImplicitUsings>enable</ImplicitUsings>||' "$work/consumer-net48/Consumer.csproj"
(cd "$work/consumer-net48" &&
  dotnet add package Microsoft.NETFramework.ReferenceAssemblies --version 1.0.3 >/dev/null &&
  dotnet add package KalDefinitionBridge --version "$version" >/dev/null &&
  dotnet build -c Release --nologo -v q >/dev/null &&
  for library in KalDefinitionNative.dll libKalDefinitionNative.so; do
    [ -f "bin/Release/net48/$library" ] || { echo "the net48 output lacks $library" >&2; exit 1; }
  done &&
  mono bin/Release/net48/Consumer.exe)

# The README's first day, step by step as a newcomer takes it, on a package cache that starts
# empty: its nuget.config (the feed beside the default sources, from which the packages the
# projects need besides come), console projects changed to net8.0 and to net48 as it says, the
# package added by its version and with --prerelease, and its C# sample built and run in both.
readme_block() { # readme_block LANGUAGE N: the N-th block of LANGUAGE in "C# in five minutes"
  awk -v fence="\`\`\`$1" -v wanted="$2" '/^## / { section = ($0 == "## C# in five minutes") }
    section && $0 == fence { count++; block = (count == wanted); next }
    block && /^```$/ { exit }
    block' "$kal_root/README.md"
}
for block in "xml 1" "xml 2" "csharp 1"; do
  [ -n "$(readme_block $block)" ] || { echo "README.md lacks its $block block" >&2; exit 1; }
done
first_day() { # first_day NAME: a new console project with the README's nuget.config and sample
  local project="$work/$1"
  dotnet new console --output "$project" --name Colours >/dev/null
  readme_block xml 1 | sed "s|FEED|$work/feed|" >"$project/nuget.config"
  readme_block csharp 1 >"$project/Program.cs"
}
(
  export NUGET_PACKAGES="$work/first-day-packages"
  first_day first-day-net8.0
  sed -i 's|<TargetFramework>net10.0</TargetFramework>|<TargetFramework>net8.0</TargetFramework>|' \
    "$work/first-day-net8.0/Colours.csproj"
  # The .NET 8 program runs on the newest runtime there is.
  (cd "$work/first-day-net8.0" &&
    dotnet add package KalDefinitionBridge --version "$version" >/dev/null &&
    dotnet build --nologo -v q >/dev/null &&
    DOTNET_ROLL_FORWARD=Major dotnet bin/Debug/net8.0/Colours.dll >/dev/null)

  first_day first-day-net48
  properties="$(readme_block xml 2)" awk \
    '/<TargetFramework>net10.0<\/TargetFramework>/ { print ENVIRON["properties"]; next } { print }' \
    "$work/first-day-net48/Colours.csproj" >"$work/first-day-net48/Colours.csproj.new"
  mv "$work/first-day-net48/Colours.csproj.new" "$work/first-day-net48/Colours.csproj"
  (cd "$work/first-day-net48" &&
    dotnet add package KalDefinitionBridge --prerelease >/dev/null &&
    grep -qF "Include=\"KalDefinitionBridge\" Version=\"$version\"" Colours.csproj &&
    dotnet build --nologo -v q >/dev/null &&
    mono bin/Debug/net48/Colours.exe >/dev/null)
)
echo "first day: the README's steps restore, build and run for net8.0 and net48 on an empty package cache"

bash "$kal_root/dotnet/consumer/reproducible-test.sh"
