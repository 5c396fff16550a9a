#!/usr/bin/env bash
# Configures and builds one of the configurations of CMakePresets.json: normal (build/), sanitize
# (build-sanitize/), release (build-release/) or bench (build-bench/).
# Usage: build.sh PRESET [extra cmake configure arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="$1"
shift
"$root/scripts/setup.sh"
cd "$root"
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)"
