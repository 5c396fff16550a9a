#!/usr/bin/env bash
# Decodes the 24-bit 6000 x 4000 photograph PNG and saves its 8-bit (256-colour) version with
# our codec, libpng, libspng and Pillow (Debian's python3-pil) in one run, and prints the times,
# the file sizes and our ratios to each peer. Our save uses the save command's settings
# (adaptive filters, level 9); libpng saves at level 9 with its default filters, Pillow with
# save(compress_level=9). The best of three runs counts, as the machine may be busy with other
# work. The photograph is built once by bench/make_mosaic.py from ../shared/testdata/photos.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build-bench"
data="$dir/png-data"
photos="${ZD_TESTDATA:-$root/../shared/testdata}/photos"
"$root/bench/build.sh" zd_png_bench
if [ ! -f "$data/mosaic24.png" ] || [ ! -f "$data/mosaic8.png" ]; then
    /usr/bin/python3 "$root/bench/make_mosaic.py" "$photos" "$data"
fi
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$dir/bench/zd_png_bench" "$data" --benchmark_format=json --benchmark_repetitions=3 >"$json"
# Debian's interpreter: that is where python3-pil is installed.
/usr/bin/python3 - "$json" "$data" <<'PY'
import io, json, sys, time
from PIL import Image

runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
best, size = {}, {}
for b in runs:
    name = b["run_name"].split("/")[0].removeprefix("BM_")
    best[name] = min(best.get(name, float("inf")), b["real_time"])
    if "bytes" in b:
        size[name] = int(b["bytes"])

def fastest(action):
    times = []
    for _ in range(3):
        start = time.perf_counter()
        result = action()
        times.append((time.perf_counter() - start) * 1000)
    return min(times), result

def pillow_decode():
    with Image.open(f"{sys.argv[2]}/mosaic24.png") as picture:
        picture.load()

eight = Image.open(f"{sys.argv[2]}/mosaic8.png")
eight.load()
def pillow_save():
    out = io.BytesIO()
    eight.save(out, format="PNG", compress_level=9)
    return len(out.getvalue())

best["DecodePillow"], _ = fastest(pillow_decode)
best["EncodePillow"], size["EncodePillow"] = fastest(pillow_save)

print("Decoding the 24-bit 6000 x 4000 photograph (best of three)")
print(f'{"decoder":<10} {"ms":>8} {"ours / it":>10}')
for peer in ("Ours", "Libpng", "Libspng", "Pillow"):
    ms = best["Decode" + peer]
    print(f"{peer.lower():<10} {ms:>8.0f} {best['DecodeOurs'] / ms:>10.2f}")
print()
print("Saving the 8-bit version, level 9 (best of three)")
print(f'{"encoder":<10} {"ms":>8} {"bytes":>11} {"time ours / it":>15} {"size ours / it":>15}')
for peer in ("Ours", "Libpng", "Pillow"):
    ms, n = best["Encode" + peer], size["Encode" + peer]
    print(f"{peer.lower():<10} {ms:>8.0f} {n:>11} {best['EncodeOurs'] / ms:>15.2f} "
          f"{size['EncodeOurs'] / n:>15.4f}")
PY
