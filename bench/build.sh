#!/usr/bin/env bash
# Builds one benchmark target as the program is built (RelWithDebInfo) in build-bench/.
# Usage: bench/build.sh TARGET
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZD_BENCHMARKS=ON >/dev/null
cmake --build "$root/build-bench" --target "$1" >/dev/null
