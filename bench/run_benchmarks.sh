#!/usr/bin/env bash
# Builds the benchmarks (optimised build in build-bench/) and prints their figures as a table.
# Usage: bench/run_benchmarks.sh [extra Google Benchmark arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build-bench"
"$root/bench/build.sh" zd_bench
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$dir/bench/zd_bench" --benchmark_format=json --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true "$@" >"$json"
python3 - "$json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
rows = [b for b in data["benchmarks"] if b.get("aggregate_name", "median") == "median"]
print(f'{"case":<34} {"time (ms)":>10} {"MB/s":>9} {"peak / pixels":>14}')
for b in rows:
    name = b["run_name"] if "run_name" in b else b["name"]
    mbs = b.get("bytes_per_second", 0) / 1e6
    peak = b.get("peak_x_pixels")
    peak_text = f'{peak:.2f}' if peak else ""
    print(f'{name:<34} {b["real_time"]:>10.1f} {mbs:>9.0f} {peak_text:>14}')
PY
