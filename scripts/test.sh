#!/usr/bin/env bash
# Builds Zodidir with its tests and runs them all.
# Warnings are errors here. With --sanitize the build uses clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (the sanitize preset).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset=normal
if [ "${1:-}" = "--sanitize" ]; then
    preset=sanitize
fi
"$root/scripts/build.sh" "$preset" -DZD_WERROR=ON
cd "$root"
ctest --preset "$preset" --parallel "$(nproc)"
