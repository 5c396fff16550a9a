#!/usr/bin/env bash
# Builds one benchmark target as the program is built (RelWithDebInfo) in build-bench/ (the bench
# preset). Usage: bench/build.sh TARGET
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench --target "$1" >/dev/null
