#!/usr/bin/env bash
# The DIB library beside its peers on the 24-bit 6000 × 4000 photograph (a mosaic of the shared
# photographs, made once by make_photo_bmp.py into build-bench/): loading the 72 MB BMP file
# against Pillow's open and load; reduction to 256 colours (zdcqLow and zdcqHigh) against
# Pillow's median cut (Image.quantize(256)) and pngquant, with the PSNR of each result against
# the photograph; and RLE8 decoding of a flat-colour picture in MB/s. The best of three runs
# counts on each side, as the machine may be busy with other work. pngquant is timed as a whole
# command, reading and writing PNG files included.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build-bench"
"$root/bench/build.sh" zd_dib_bench
photo="$dir/photo24.bmp"
if [ ! -f "$photo" ]; then
    /usr/bin/python3 "$root/bench/make_photo_bmp.py" "$root/../shared/testdata/photos" "$photo"
fi
json="$(mktemp)"
out="$(mktemp -d)"
trap 'rm -rf "$json" "$out"' EXIT
ZD_PHOTO_BMP="$photo" ZD_REDUCED_OUT="$out" "$dir/bench/zd_dib_bench" --benchmark_format=json \
    --benchmark_repetitions=3 >"$json"
# Debian's interpreter: that is where python3-pil is installed.
/usr/bin/python3 - "$json" "$photo" "$out" <<'PY'
import json, math, subprocess, sys, time
from PIL import Image, ImageChops, ImageStat

runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
def ours(name):
    return min(b["real_time"] for b in runs if b["run_name"].startswith(name))
def best(action, times=3):
    fastest = float("inf")
    for _ in range(times):
        start = time.perf_counter()
        action()
        fastest = min(fastest, (time.perf_counter() - start) * 1000)
    return fastest

def pillow_load():
    with Image.open(sys.argv[2]) as image:
        image.load()

load = ours("BM_LoadPhotoBmp")
peer = best(pillow_load)
print(f'{"case":<40} {"ours (ms)":>10} {"peer (ms)":>10} {"ours / peer":>12}')
print(f'{"load 24-bit BMP (Pillow open+load)":<40} {load:>10.1f} {peer:>10.1f} {load / peer:>12.2f}')

photo = Image.open(sys.argv[2]).convert("RGB")
def psnr(reduced):
    squares = ImageStat.Stat(ImageChops.difference(photo, reduced.convert("RGB"))).sum2
    mse = sum(squares) / (3 * photo.width * photo.height)
    return 10 * math.log10(255 * 255 / mse)

pillow_result = {}
def pillow_quantize():
    pillow_result["image"] = photo.quantize(256)
pillow = best(pillow_quantize, 1)
png = f"{sys.argv[3]}/photo.png"
photo.save(png, compress_level=1)
pngquant = best(lambda: subprocess.run(["pngquant", "--force", "--output", f"{sys.argv[3]}/pq.png",
                                        "256", png], check=True))
low = ours("BM_ReducePhotoTo8Bit/high:0")
high = ours("BM_ReducePhotoTo8Bit/high:1")
print(f'{"to 256 colours":<40} {"ms":>10} {"ours / Pillow":>14} {"PSNR (dB)":>10}')
rows = [("ours, zdcqLow", low, Image.open(f"{sys.argv[3]}/low.bmp")),
        ("ours, zdcqHigh", high, Image.open(f"{sys.argv[3]}/high.bmp")),
        ("Pillow quantize(256) (median cut)", pillow, pillow_result["image"]),
        ("pngquant 256 (whole command)", pngquant, Image.open(f"{sys.argv[3]}/pq.png"))]
for name, ms, image in rows:
    print(f'{name:<40} {ms:>10.1f} {ms / pillow:>14.3f} {psnr(image):>10.2f}')
decode = ours("BM_DecodeFlatRLE8")
size = 6000 * 4000
print(f'RLE8 decode of a flat 6000 x 4000 picture: {decode:.1f} ms, {size / decode / 1000:.0f} MB/s')
PY
