#!/usr/bin/env bash
# The main job: sets up, builds (optimised) and runs the example host program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release
cd "$root/build/release" && ./examples/kal_example
