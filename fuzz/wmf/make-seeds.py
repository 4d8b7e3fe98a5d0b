#!/usr/bin/env python3
"""Writes the seed metafiles of the fuzz target: small files that reach each family of records."""
import math
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


def rec(function, *words, raw=b""):
    body = struct.pack("<%dH" % len(words), *[w & 0xFFFF for w in words]) + raw
    if len(body) % 2:
        body += b"\0"
    return struct.pack("<IH", 3 + len(body) // 2, function) + body


def metafile(records, placeable=(0, 0, 100, 100, 96), objects=8):
    body = b"".join(records) + rec(0)
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + len(body) // 2, objects, 64, 0)
    out = b""
    if placeable:
        words = [0xCDD7, 0x9AC6, 0] + [v & 0xFFFF for v in placeable] + [0, 0]
        checksum = 0
        for w in words:
            checksum ^= w
        out = struct.pack("<10HH", *words, checksum)
    return out + header + body


def colorref(rgb):
    ref = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16
    return [ref & 0xFFFF, ref >> 16]


def dib(width, height, bits, palette=(), rows=b""):
    head = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 0, 0, len(palette), 0)
    pal = b"".join(struct.pack("<BBBB", c & 0xFF, c >> 8 & 0xFF, c >> 16, 0) for c in palette)
    return head + pal + rows


def png(width, height):
    """A PNG of 8-bit RGB, every row filtered None and every pixel red."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"\xff\0\0" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def png_dib(width, height):
    stream = png(width, height)
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 0, 5, len(stream), 0, 0, 0, 0) + stream


RED_2X2 = dib(2, 2, 24, (), b"\0\0\xff\0\0\xff\0\0" * 2)

SEEDS = {
    "shapes.wmf": [
        rec(0x02FA, 0, 2, 0, *colorref(0xFF0000)), rec(0x012D, 0),
        rec(0x02FC, 2, *colorref(0x00FF00), 3), rec(0x012D, 1),
        rec(0x0103, 8), rec(0x020C, 200, 200), rec(0x020B, -10, -10),
        rec(0x041B, 50, 60, 10, 10), rec(0x0418, 90, 90, 40, 40), rec(0x061C, 5, 5, 80, 80, 20, 20),
        rec(0x0817, 0, 50, 50, 100, 100, 100, 0, 0), rec(0x081A, 0, 50, 50, 100, 100, 100, 0, 0),
        rec(0x0830, 0, 50, 50, 100, 100, 100, 0, 0), rec(0x0324, 3, 0, 0, 50, 0, 25, 40),
        rec(0x0538, 2, 3, 3, 0, 0, 10, 0, 5, 5, 20, 20, 30, 20, 25, 30),
        rec(0x0214, 5, 5), rec(0x0213, 90, 90), rec(0x0325, 3, 1, 1, 2, 8, 9, 3),
        rec(0x0104, 7), rec(0x041F, *colorref(0x123456), 3, 3), rec(0x061D, 0x0049, 0x005A, 20, 20, 0, 0),
    ],
    "text.wmf": [
        rec(0x02FB, -20, 0, 450, 450, 700, 0x0101, 0x0200, 0, 0, raw=b"Symbol\0"), rec(0x012D, 0),
        rec(0x012E, 24 | 1), rec(0x0214, 50, 10), rec(0x0521, 3, raw=b"abc\0" + struct.pack("<hh", 0, 0)),
        rec(0x0A32, 40, 10, 3, 6, 0, 0, 90, 60, raw=b"xyz\0" + struct.pack("<3h", 5, 6, 7)),
        rec(0x0108, 2), rec(0x020A, 2, 10), rec(0x012E, 6 | 8),
        rec(0x0A32, 60, 50, 5, 0, raw=b"a b c\0"),
    ],
    # Far East text in each double-byte code page (a lead byte left at the end), glyph indices, and the
    # symbol faces read through their own layouts.
    "text-charsets.wmf": [
        *[r for i, (charset, face, text) in enumerate([
            (128, b"\x82\x6c\x82\x72 \x96\xbe\x92\xa9", b"a\xb1\x93\xfa\x96\x7b\x93"),
            (129, b"Gulim", b"\xc7\xd1\xb1\xb9"), (130, b"Batang", b"\xd0\x65\x8a\x82"),
            (134, b"SimSun", b"\xd6\xd0\xce\xc4"), (136, b"MingLiU", b"\xa4\xa4\xa4"),
            (2, b"Wingdings 2", b"JK\x7f\xf0"), (2, b"MT Extra", b"&#\xa1")])
          for r in (rec(0x02FB, -16, 0, 0, 0, 400, 0, charset << 8, 0, 0, raw=face + b"\0"), rec(0x012D, i),
                    rec(0x0A32, 12 + 12 * i, 4, len(text), 0, raw=text + (b"\0" if len(text) % 2 else b"")
                        + struct.pack("<%dh" % len(text), *[7] * len(text))))],
        rec(0x02FB, -16, 0, 0, 0, 400, 0, 0, 0, 0, raw=b"Arial\0"), rec(0x012D, 7),
        rec(0x0A32, 96, 4, 4, 0x0010, 43, 72, 300, 3),
    ],
    "bitmaps.wmf": [
        rec(0x0F43, 0x0020, 0x00CC, 0, 2, 2, 0, 0, 40, 40, 10, 10,
            raw=dib(2, 2, 24, (), b"\0\0\xff\xff\0\0\0\0\0\xff\xff\xff\0\0\0\0")),
        rec(0x0B41, 0x00C6, 0x0088, 1, 2, 0, 0, 30, 30, 0, 0, raw=dib(2, 1, 1, (0, 0xFFFFFF), b"\x40\0\0\0")),
        rec(0x0940, 0x0086, 0x00EE, 0, 0, 1, 2, 5, 5, raw=dib(2, 1, 8, (0xFF, 0xFF00), b"\0\1\0\0")),
        rec(0x0922, 0x0020, 0x00CC, 0, 0, 1, 8, 0, 0, 0, 8, 1, 2, 0x0101, 0x55AA),
        rec(0x0B23, 0x0046, 0x0066, 1, 8, 0, 0, 20, 20, 0, 0, 0, 8, 1, 2, 0x0101, 0x55AA),
        rec(0x0D33, 0, 1, 0, 0, 0, 1, 2, 60, 60, raw=dib(2, 1, 4, (0, 0xFF0000), b"\x01\0\0\0")),
        rec(0x0142, 5, 0, raw=dib(8, 1, 1, (0, 0xFFFFFF), b"\x55\0\0\0")), rec(0x012D, 0),
        rec(0x041B, 90, 90, 0, 0),
        rec(0x01F9, 0, 8, 8, 2, 0x0101, 0, 0, *([0] * 9), *([0xAA55] * 8)), rec(0x012D, 1),
        rec(0x0418, 90, 90, 0, 0),
    ],
    # Sources larger than the bitmap, before it and mirrored (clipped to the bitmap), and one embedded PNG
    # that three records share.
    "bitmaps-clipped.wmf": [
        rec(0x0F43, 0x0020, 0x00CC, 0, 100, 100, 0, 0, 100, 100, 0, 0, raw=RED_2X2),
        rec(0x0F43, 0x0020, 0x00CC, 0, 50, 50, -20, -10, 60, -60, 10, 80, raw=RED_2X2),
        rec(0x0940, 0x0020, 0x00CC, -5, 3, 50, 50, 20, 20, raw=RED_2X2),
        rec(0x0D33, 0, 2, 0, 0, 0, 90, 90, 5, 5, raw=RED_2X2),
        *[rec(0x0F43, 0x0020, 0x00CC, 0, 8, 8, 0, 0, k + 1, k + 1, k * 20, k * 20, raw=png_dib(4, 4))
          for k in range(3)],
    ],
    "regions-clips-palettes.wmf": [
        rec(0x00F7, 0x300, 2, *colorref(0xFF0000), *colorref(0x0000FF)), rec(0x0234, 0), rec(0x0035),
        rec(0x0037, 0, 1, *colorref(0x00FF00)), rec(0x0139, 4), rec(0x0436, 1, 1, *colorref(0x808080)),
        rec(0x06FF, 0, 6, 0, 0, 0, 2, 0, 0, 0, 50, 50, 2, 0, 10, 0, 10, 2, 4, 20, 40, 5, 15, 25, 35, 4),
        rec(0x02FC, 0, 0x0001, 0x0100, 0), rec(0x0228, 1, 2), rec(0x0429, 1, 2, 2, 2), rec(0x012A, 1),
        rec(0x012B, 1), rec(0x012C, 1), rec(0x0220, 5, 5), rec(0x0415, 30, 30, 20, 20),
        rec(0x0416, 80, 80, 5, 5), rec(0x001E), rec(0x0127, -1), rec(0x0419, *colorref(0), 50, 50),
        rec(0x0548, 1, *colorref(0xFFFFFF), 50, 50), rec(0x0626, 15, 4, raw=b"\0\0\0\0"),
        rec(0x01F0, 0), rec(0x012C, 0),
    ],
    # A self-crossing star reaching far past a window two units tall: millions of pixels of which a few
    # hundred rows show.
    "stretched.wmf": [
        rec(0x0103, 8), rec(0x020B, 0, 0), rec(0x020C, 2, 441), rec(0x02FC, 0, 0, 0, 0), rec(0x012D, 0),
        rec(0x0324, 62, *[v for p in range(62) for v in (
            int(220 + 220 * math.cos(2 * math.pi * (p * 29 % 62) / 62)),
            int(1 + 30000 * math.sin(2 * math.pi * (p * 29 % 62) / 62)))]),
    ],
}

STRETCHED_FRAME = (0, 0, 441, 183, 96)

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, records in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(metafile(records, STRETCHED_FRAME if name == "stretched.wmf" else (0, 0, 100, 100, 96)))
