#!/usr/bin/env bash
# The managed tests: sets up, builds the native library (build/release) and the Windows DLL
# (build/windows, the DLL alone), the assembly (net8.0 and net48), its tests and the C# example
# with warnings as errors and the analyzers on, compiles the .NET benchmarks, and runs the
# xunit suite, a program of its own, three times: on .NET (net10.0), on Mono (net48), and
# published self-contained for win-x64 on .NET for Windows under Wine, on the Windows DLL the
# package carries. Then the package tests (dotnet/consumer/), which make the package with
# scripts/pack.sh.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bash "$kal_root/scripts/setup.sh"
solution="$kal_root/dotnet/KalDefinitionBridge.slnx"
tests="$kal_root/dotnet/KalDefinitionBridge.Tests"
suite="$tests/bin/Release"

kal_build release release-native >/dev/null
kal_build windows windows-native >/dev/null
dotnet build "$solution" -c Release --nologo -v q
# The benchmarks are compiled, not run (scripts/bench.sh runs them beside their native build).
dotnet build "$kal_root/dotnet/KalDefinitionBridge.Benchmarks" -c Release -t:Compile --nologo -v q
"$suite/net10.0/KalDefinitionBridge.Tests" -noColor

# Mono 6.8 now and then aborts (SIGABRT, "Assertion at object.c:585 ... ThreadAbortException")
# while it shuts down, after the runner has written its summary: xunit.v3's in-process runner
# queues a wait for foreground threads on the thread pool as it ends, whose Task.Delay makes the
# process's first timer while Mono is shutting down, and Mono cannot initialise a class then.
# The abort is not this library's: the same runner aborts the same way (the same frames) on a
# suite that never loads it, and not once when a test has made a timer before. Once a timer
# exists, the shutdown may instead abort the timer's own thread while it sorts its timers, which
# Mono reports as an unhandled ThreadAbortException after the summary, with exit status 1. Either
# way the summary decides. Mono runs in a folder of its own, where the crash reports it writes
# stay.
mono_folder="$kal_root/build/mono"
mono_log="$mono_folder/suite.log"
rm -rf "$mono_folder"
mkdir -p "$mono_folder"
mono_status=0
(cd "$mono_folder" && mono "$suite/net48/KalDefinitionBridge.Tests.exe" -noColor) 2>&1 | tee "$mono_log" ||
  mono_status=$?
# mono_shutdown_abort: the log's summary is clean, and what follows it is Mono's shutdown.
mono_shutdown_abort() {
  grep -qE "Total: [0-9]+, Errors: 0, Failed: 0," "$mono_log" &&
    case "$mono_status" in
      134) true ;;
      1) sed -n '/Total: [0-9]*, Errors: 0, Failed: 0,/,$p' "$mono_log" |
        grep -q "ThreadAbortException: Thread was being aborted" ;;
      *) false ;;
    esac
}
if [ "$mono_status" -ne 0 ]; then
  if mono_shutdown_abort; then
    echo "Mono aborted on its way out after every test had passed; see $mono_log" >&2
  else
    exit "$mono_status"
  fi
fi

# On .NET for Windows under Wine (how the runtime runs there: kal_wine_dotnet in lib.sh).
windows_suite="$kal_root/build/dotnet-windows"
rm -rf "$windows_suite"
dotnet publish "$tests/KalDefinitionBridge.Tests.csproj" -c Release -f net10.0 -r win-x64 --self-contained \
  --nologo -v q -o "$windows_suite"
kal_wine_prefix
(cd "$windows_suite" && kal_wine_dotnet KalDefinitionBridge.Tests.exe -noColor)

bash "$kal_root/dotnet/consumer/consumer-test.sh"
