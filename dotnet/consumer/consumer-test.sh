#!/usr/bin/env bash
# The package consumer tests: makes the package into a local folder feed with the pack command
# (scripts/pack.sh), creates new console projects (net10.0, and net48 run under Mono) that
# reference the package from that feed, builds and runs them.
# The consumers' own package cache keeps an earlier package of the same version from being
# used.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
work="$kal_root/build/package-consumer"
rm -rf "$work"
package=$(bash "$kal_root/scripts/pack.sh" "$work/feed")

export NUGET_PACKAGES="$work/packages"
for entry in lib/net8.0/KalDefinitionBridge.dll lib/net48/KalDefinitionBridge.dll \
  runtimes/linux-x64/native/libKalDefinitionNative.so runtimes/win-x64/native/KalDefinitionNative.dll \
  build/net48/KalDefinitionBridge.targets; do
  unzip -l "$package" "$entry" >/dev/null || { echo "the package lacks $entry" >&2; exit 1; }
done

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
  dotnet add package KalDefinitionBridge --version 0.0.0 >/dev/null &&
  dotnet build -c Release --nologo -v q >/dev/null &&
  dotnet bin/Release/net10.0/Consumer.dll)

# A .NET Framework 4.8 x64 application: the package's build/ targets put the native
# libraries beside it, where the runtime's probing finds them.
consumer_make consumer-net48
sed -i -e 's|<TargetFramework>net10.0</TargetFramework>|<TargetFramework>net48</TargetFramework><PlatformTarget>x64</PlatformTarget><LangVersion>latest</LangVersion><Nullable>enable</Nullable>|' \
  -e 's|<ImplicitUsings>enable</ImplicitUsings>||' "$work/consumer-net48/Consumer.csproj"
(cd "$work/consumer-net48" &&
  dotnet add package Microsoft.NETFramework.ReferenceAssemblies --version 1.0.3 >/dev/null &&
  dotnet add package KalDefinitionBridge --version 0.0.0 >/dev/null &&
  dotnet build -c Release --nologo -v q >/dev/null &&
  for library in KalDefinitionNative.dll libKalDefinitionNative.so; do
    [ -f "bin/Release/net48/$library" ] || { echo "the net48 output lacks $library" >&2; exit 1; }
  done &&
  mono bin/Release/net48/Consumer.exe)

# The README's C# sample, as a reader copies it, compiles for net10.0 and for net48 alike.
readme_sample() {
  awk '/^## C# in five minutes/ { section = 1 }
    section && /^```csharp$/ { sample = 1; next }
    sample && /^```$/ { exit }
    sample' "$kal_root/README.md"
}
[ -n "$(readme_sample)" ] || { echo "README.md has no C# sample" >&2; exit 1; }
consumer_make readme-sample
readme_sample >"$work/readme-sample/Program.cs"
(cd "$work/readme-sample" &&
  dotnet add package KalDefinitionBridge --version 0.0.0 >/dev/null &&
  dotnet build -c Release --nologo -v q >/dev/null)
consumer_make readme-sample-net48
readme_sample >"$work/readme-sample-net48/Program.cs"
sed -i -e 's|<TargetFramework>net10.0</TargetFramework>|<TargetFramework>net48</TargetFramework><PlatformTarget>x64</PlatformTarget><LangVersion>latest</LangVersion><Nullable>enable</Nullable>|' \
  -e 's|<ImplicitUsings>enable</ImplicitUsings>||' "$work/readme-sample-net48/Consumer.csproj"
(cd "$work/readme-sample-net48" &&
  dotnet add package Microsoft.NETFramework.ReferenceAssemblies --version 1.0.3 >/dev/null &&
  dotnet add package KalDefinitionBridge --version 0.0.0 >/dev/null &&
  dotnet build -c Release --nologo -v q >/dev/null)
