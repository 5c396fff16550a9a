#!/usr/bin/env bash
# Builds the fuzz targets (the "fuzz" preset: clang, libFuzzer, ASan and UBSan) and runs each for
# SECONDS seconds (30 unless given), at low priority, failing on any finding: a crash, a
# sanitizer report, an input slower than 1 s or one that asks for more than 2 GiB.
#
# Usage: scripts/fuzz.sh [SECONDS [TARGET...]] [-- LIBFUZZER-OPTION...]
#   TARGET is an executable name such as fuzz_png; all targets run when none is named. Options
#   after "--" go to every run, e.g. -runs=1000000 to stop there when that comes first.
# The corpus each target grows is kept in build-fuzz/corpus/TARGET, its log in
# build-fuzz/logs/TARGET.log, and the input of a finding in build-fuzz/findings/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

seconds=30
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    seconds="$1"
    shift
fi
targets=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    targets+=("$1")
    shift
done
[ $# -gt 0 ] && shift
options=("$@")

"$root/scripts/setup.sh"
(cd "$root" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz)

if [ ${#targets[@]} -eq 0 ]; then
    for list in "$build"/fuzz/fuzz_*.inputs; do
        targets+=("$(basename "$list" .inputs)")
    done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/logs" "$build/findings"
final_stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -n 1; }

status=0
for target in "${targets[@]}"; do
    mapfile -t inputs <"$build/fuzz/$target.inputs"
    corpus="$build/corpus/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus"
    if nice -n 10 "$build/fuzz/$target" -max_total_time="$seconds" -timeout=1 \
        -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" "${options[@]}" \
        "$corpus" "${inputs[@]}" >"$log" 2>&1; then
        result=ok
    else
        result=FAILED
        status=1
    fi
    # The last status line holds the coverage, the final statistics the counts (a run that
    # ends in a finding prints them twice).
    coverage=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || true)
    runs=$(final_stat number_of_executed_units)
    speed=$(final_stat average_exec_per_sec)
    slowest=$(final_stat slowest_unit_time_sec)
    peak=$(final_stat peak_rss_mb)
    echo "$target: $result, ${runs:-?} runs, ${speed:-?}/s, ${coverage:-no coverage}," \
        "slowest ${slowest:-?} s, peak ${peak:-?} MB"
    if [ "$result" = FAILED ]; then
        tail -n 60 "$log"
    fi
done
exit $status
