#!/usr/bin/env bash
# Zooms a 24-bit 6000 × 4000 picture to 200 % and 50 % with our bilinear resampling and with
# Pillow's (Debian's python3-pil) and prints both times and their ratio. Both sides run one
# thread; the best of three runs counts, as the machine may be busy with other work.
# The benchmark is built as the program is (RelWithDebInfo) in build-bench/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build-bench"
"$root/bench/build.sh" zd_zoom_bench
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$dir/bench/zd_zoom_bench" --benchmark_format=json --benchmark_repetitions=3 >"$json"
# Debian's interpreter: that is where python3-pil is installed.
/usr/bin/python3 - "$json" <<'PY'
import json, sys, time
from PIL import Image

WIDTH, HEIGHT = 6000, 4000
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
ours = {}
for b in runs:
    percent = int(b["run_name"].split("percent:")[1].split("/")[0])
    ours[percent] = min(ours.get(percent, float("inf")), b["real_time"])

row = bytes(((x * 7) & 255) for x in range(3 * WIDTH))
picture = Image.frombytes("RGB", (WIDTH, HEIGHT), row * HEIGHT)
print(f'{"zoom":>6} {"size":>13} {"ours (ms)":>10} {"Pillow (ms)":>12} {"ours / Pillow":>14}')
for percent in sorted(ours, reverse=True):
    size = (WIDTH * percent // 100, HEIGHT * percent // 100)
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        picture.resize(size, Image.BILINEAR)
        best = min(best, (time.perf_counter() - start) * 1000)
    print(f'{percent:>5}% {size[0]:>6} x {size[1]:<5} {ours[percent]:>10.0f} {best:>12.0f} '
          f'{ours[percent] / best:>14.2f}')
PY
