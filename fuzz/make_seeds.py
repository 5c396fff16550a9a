#!/usr/bin/python3
"""Writes the hand-made seed inputs of fuzz/corpus/: tiny BMP files and packed DIBs of every
depth and compression, PNG files that use the key and MacBinary options, JPEG files of the
kinds libjpeg decodes differently, INI files and number texts. Needs Pillow (python3-pil) for
the JPEG files. Run it from anywhere; it replaces the files it makes and leaves others alone."""

import io
import pathlib
import struct
import zlib

from PIL import Image

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"


def write(folder, name, data):
    path = CORPUS / folder
    path.mkdir(parents=True, exist_ok=True)
    (path / name).write_bytes(data)


# BMP files and packed DIBs.

def info_header(width, height, bits, compression=0, image_size=0, colors_used=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, image_size,
                       2835, 2835, colors_used, 0)


def core_header(width, height, bits):
    return struct.pack("<IHHHH", 12, width, height, 1, bits)


def quads(count):
    return b"".join(bytes((i * 37 % 256, i * 91 % 256, i * 53 % 256, 0)) for i in range(count))


def triples(count):
    return b"".join(bytes((i * 37 % 256, i * 91 % 256, i * 53 % 256)) for i in range(count))


def rows(width, height, bits, pixel):
    """Bottom-up rows padded to 4 bytes; pixel(x, y) gives a row's bytes for one pixel or,
    below 8 bits, its index."""
    stride = (width * bits + 31) // 32 * 4
    out = b""
    for y in range(height):
        if bits >= 8:
            row = b"".join(pixel(x, y) for x in range(width))
        else:
            value = 0
            for x in range(width):
                value = value << bits | pixel(x, y)
            total = width * bits
            row = (value << (-total % 8)).to_bytes((total + 7) // 8, "big")
        out += row.ljust(stride, b"\0")
    return out


def bmp_file(dib, table_bytes, header_bytes):
    offset = 14 + header_bytes + table_bytes
    return struct.pack("<2sIHHI", b"BM", 14 + len(dib), 0, 0, offset) + dib


# RLE8 rows of 6 pixels: a run and an odd absolute run (padded), end of line; two runs, end of
# line; a delta into the last row, a run, end of picture.
RLE8 = bytes([3, 1, 0, 3, 4, 5, 6, 0, 0, 0,
              2, 2, 2, 1, 0, 0,
              0, 2, 1, 1, 5, 7, 0, 1])
# RLE4 rows of 6 pixels: a run of alternating indices, end of line; an absolute run of 5
# indices (padded), end of line; a delta into the last row, a run, end of picture.
RLE4 = bytes([4, 0x12, 0, 0,
              0, 5, 0x34, 0x56, 0x70, 0, 0, 0,
              0, 2, 2, 1, 3, 0xAB, 0, 1])


def bmp_seeds():
    def gradient(bits):
        return lambda x, y: (x * 3 + y * 5) % (1 << bits)

    def bytes_of(count):
        return lambda x, y: bytes((x * 40 + y * 7 + i * 90) % 256 for i in range(count))

    seeds = {
        "pal1.bmp": (info_header(8, 2, 1), quads(2), rows(8, 2, 1, gradient(1))),
        "pal4-short-table.bmp": (info_header(5, 3, 4, colors_used=3), quads(3),
                                 rows(5, 3, 4, gradient(2))),
        "pal8.bmp": (info_header(4, 2, 8, colors_used=4), quads(4), rows(4, 2, 8,
                     lambda x, y: bytes(((x + y) % 4,)))),
        "pal8-topdown.bmp": (info_header(4, -2, 8, colors_used=4), quads(4),
                             rows(4, 2, 8, lambda x, y: bytes((x % 4,)))),
        "rle8.bmp": (info_header(6, 4, 8, 1, len(RLE8), 8), quads(8), RLE8),
        "rle4.bmp": (info_header(6, 4, 4, 2, len(RLE4), 16), quads(16), RLE4),
        "rgb16.bmp": (info_header(3, 2, 16), b"", rows(3, 2, 16, bytes_of(2))),
        "rgb16-565.bmp": (info_header(3, 2, 16, 3), struct.pack("<III", 0xF800, 0x07E0, 0x1F),
                          rows(3, 2, 16, bytes_of(2))),
        "rgb24.bmp": (info_header(3, 2, 24), b"", rows(3, 2, 24, bytes_of(3))),
        "rgb32.bmp": (info_header(3, 2, 32), b"", rows(3, 2, 32, bytes_of(4))),
        "rgb32-101010.bmp": (info_header(3, 2, 32, 3),
                             struct.pack("<III", 0x3FF00000, 0x000FFC00, 0x3FF),
                             rows(3, 2, 32, bytes_of(4))),
        "core8.bmp": (core_header(4, 2, 8), triples(256), rows(4, 2, 8,
                      lambda x, y: bytes((x * 60 + y,)))),
        "core1.bmp": (core_header(9, 2, 1), triples(2), rows(9, 2, 1, gradient(1))),
        "core24.bmp": (core_header(2, 2, 24), b"", rows(2, 2, 24, bytes_of(3))),
    }
    for name, (header, table, pixels) in seeds.items():
        dib = header + table + pixels
        write("bmp", name, bmp_file(dib, len(table), len(header)))
        write("packed_dib", name.replace(".bmp", ".dib"), dib)


# PNG files.

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(width, height, raw_rows, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    data = b"".join(b"\0" + row for row in raw_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))


def png_seeds():
    raw = [bytes(c for x in range(4) for c in (x * 60, y * 120, 90)) for y in range(2)]
    # Rows transformed with the key "key" (each byte xor'ed), as the row hook undoes it.
    key = b"key"
    keyed = [bytes(b ^ key[i % 3] for i, b in enumerate(row)) for row in raw]
    write("png", "keyed-rows.png", png(4, 2, keyed, chunk(b"tpNG", b"DAR3\x01\x00")))
    macbinary = bytearray(128)
    macbinary[1] = 8
    macbinary[2:10] = b"tiny.png"
    write("png", "macbinary.png", bytes(macbinary) + png(4, 2, raw))


# JPEG files.

def jpeg_seeds():
    picture = Image.new("RGB", (16, 16))
    picture.putdata([(x * 16, y * 16, (x + y) * 8) for y in range(16) for x in range(16)])
    kinds = {
        "420.jpg": (picture, {"subsampling": 2}),
        "422.jpg": (picture, {"subsampling": 1}),
        "444.jpg": (picture, {"subsampling": 0}),
        "progressive.jpg": (picture, {"progressive": True}),
        "optimized.jpg": (picture, {"optimize": True}),
        "gray.jpg": (picture.convert("L"), {}),
        "cmyk.jpg": (picture.convert("CMYK"), {}),
        "odd-size.jpg": (picture.crop((0, 0, 13, 7)), {}),
        "one-pixel.jpg": (picture.crop((0, 0, 1, 1)), {}),
        "icc-profile.jpg": (picture, {"icc_profile": bytes(range(128))}),
    }
    for name, (image, options) in kinds.items():
        out = io.BytesIO()
        image.save(out, "JPEG", quality=90, **options)
        write("jpeg", name, out.getvalue())


# INI files: the first three lines name the section, the key and another key to look up.

INI = {
    "settings.ini": "Path\nOpen\nSave\n[Path]\nOpen=/home/user/pictures\nSave=/tmp\n"
                    "[Basic]\nExt=png\n",
    "crlf-bom.ini": "Basic\nExt\nOpen\n\ufeff[Path]\r\nOpen = a b \r\n\r\n[Basic]\r\nExt=jpg\r\n",
    "new-section.ini": "新しい\nキー\nExt\n; comment\n[Basic]\next=png",
    "repeated.ini": "Path\nopen\nsave\n[Path\nOPEN=1\n[path]\nopen=2\nsave=3\n[Path]\nopen=4\n",
    "long-value.ini": "Path\nOpen\nSave\n[Path]\nSave=" + "あ" * 1000 + "\n",
    "empty.ini": "Path\nOpen\nSave\n",
    "refused-name.ini": "Pa]th\nOp=en\nSave\n[Path]\nSave=1\n",
}

NUMBERS = ["1234", "-0.5", "+.5", "1,234,567.89", "１２，３４５．６", "$1,000", "￥-12.5",
           "\\7", "#42", "12,34", "1,2345", "99999999999999999999", "0.000000000000001",
           "-", ".", "1e5", " 12", "-0", "123456789012345.678", "1.", "--1", "1.2.3",
           "1" * 400, "0." + "0" * 300 + "1"]


def main():
    bmp_seeds()
    png_seeds()
    jpeg_seeds()
    for name, text in INI.items():
        write("ini", name, text.encode("utf-8"))
    for i, text in enumerate(NUMBERS):
        write("numbertext", f"number-{i:02}.txt", text.encode("utf-8"))


if __name__ == "__main__":
    main()
