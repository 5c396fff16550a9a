#!/usr/bin/env bash
# Times the memory manager against glibc malloc and mimalloc on the program's allocation pattern,
# in one thread and in two, and prints the ratios and the peak memory of each.
# Usage: bench/allocators.sh [PAIRS per thread]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/bench/build.sh" zd_alloc_bench
"$root/build-bench/bench/zd_alloc_bench" "$@"
