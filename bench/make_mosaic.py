#!/usr/bin/python3
"""Builds the 6000 x 4000 photograph the PNG benchmarks read and write.

The photographs of the shared test data are laid out as 8 x 8 tiles, cut to 6000 x 4000, and
written as a 24-bit PNG (Pillow's default level 6) and as an 8-bit version reduced to 256 colours
by median cut. Usage: make_mosaic.py PHOTO_FOLDER OUT_FOLDER
"""
import pathlib
import sys

from PIL import Image

WIDTH, HEIGHT = 6000, 4000
COLUMNS = ROWS = 8


def main():
    photos = sorted(pathlib.Path(sys.argv[1]).glob("*.png"))
    out = pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    tile_w, tile_h = -(-WIDTH // COLUMNS), -(-HEIGHT // ROWS)
    mosaic = Image.new("RGB", (WIDTH, HEIGHT))
    for index in range(COLUMNS * ROWS):
        with Image.open(photos[index % len(photos)]) as photo:
            tile = photo.convert("RGB").resize((tile_w, tile_h), Image.BILINEAR)
        mosaic.paste(tile, (index % COLUMNS * tile_w, index // COLUMNS * tile_h))
    mosaic.save(out / "mosaic24.png")
    mosaic.quantize(256, method=Image.Quantize.MEDIANCUT).save(out / "mosaic8.png")


if __name__ == "__main__":
    main()
