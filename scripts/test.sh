#!/usr/bin/env bash
# Builds Zodidir with its tests and runs them all.
# Warnings are errors here. With --sanitize the build uses clang with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--sanitize" ]; then
    dir="$root/build-sanitize"
    CC=clang CXX=clang++ "$root/scripts/build.sh" "$dir" -DZD_WERROR=ON -DZD_SANITIZE=ON \
        -DZD_BENCHMARKS=OFF
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
    dir="$root/build"
    "$root/scripts/build.sh" "$dir" -DZD_WERROR=ON
fi
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600
