#!/usr/bin/python3
"""Builds the 24-bit 6000 x 4000 photograph the DIB benchmarks read, as a BMP file.

The photographs of the shared test data are laid out as 8 x 8 tiles (each resized bilinearly),
cut to 6000 x 4000 and written as an uncompressed 24-bit bottom-up BMP file of 72 MB.
Usage: make_photo_bmp.py PHOTO_FOLDER OUT.bmp
"""
import pathlib
import sys

from PIL import Image

WIDTH, HEIGHT = 6000, 4000
COLUMNS = ROWS = 8


def main():
    photos = sorted(pathlib.Path(sys.argv[1]).glob("*.png"))
    tile_w, tile_h = -(-WIDTH // COLUMNS), -(-HEIGHT // ROWS)
    mosaic = Image.new("RGB", (WIDTH, HEIGHT))
    for index in range(COLUMNS * ROWS):
        with Image.open(photos[index % len(photos)]) as photo:
            tile = photo.convert("RGB").resize((tile_w, tile_h), Image.BILINEAR)
        mosaic.paste(tile, (index % COLUMNS * tile_w, index // COLUMNS * tile_h))
    mosaic.save(sys.argv[2], format="BMP")


if __name__ == "__main__":
    main()
