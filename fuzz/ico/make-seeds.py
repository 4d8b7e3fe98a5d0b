#!/usr/bin/env python3
"""Writes the icon fuzz target's seed files into seeds/: one icon per entry kind, one with all of them, a
cursor, a PNG entry, and (given the bitmap suite's folder) a few of the suite's bitmaps made into icon
entries, so that every header kind starts out inside an icon. Run it again only to change the seeds.

    fuzz/ico/make-seeds.py [BMPSUITE-FOLDER]"""
import os
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def dib(width, height, bits, core=False):
    colours = 1 << bits if bits <= 8 else 0
    if core:
        header = struct.pack("<IHHHH", 12, width, 2 * height, 1, bits)
        palette = b"".join(struct.pack("<BBB", (i * 37) & 255, (i * 91) & 255, (i * 53) & 255)
                           for i in range(colours))
    else:
        header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0, 0, 0, 0, colours, 0)
        palette = b"".join(struct.pack("<BBBB", (i * 37) & 255, (i * 91) & 255, (i * 53) & 255, 0)
                           for i in range(colours))
    stride = (width * bits + 31) // 32 * 4
    rows = bytearray()
    for y in range(height):
        row = bytearray(stride)
        for x in range(width):
            if bits == 32:
                alpha = 0 if width == 8 else (x * 255 // max(1, width - 1))
                row[x * 4:x * 4 + 4] = bytes([x * 7 & 255, y * 7 & 255, (x + y) & 255, alpha])
            elif bits == 24:
                row[x * 3:x * 3 + 3] = bytes([x * 9 & 255, y * 9 & 255, 128])
            else:
                value = (x + y) % colours
                bit = x * bits
                row[bit // 8] |= value << (8 - bits - bit % 8)
        rows += row
    mask_stride = (width + 31) // 32 * 4
    mask = bytearray()
    for y in range(height):
        row = bytearray(mask_stride)
        for x in range(width):
            if (x + y) % 3 == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + palette + bytes(rows) + bytes(mask)


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(v for x in range(width) for v in (x * 16 & 255, y * 16 & 255, 200, 255 - x * 8))
                   for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def icon(entries, kind=1):
    out = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    data = b""
    for width, height, bits, body, hotspot in entries:
        planes, bitcount = hotspot if kind == 2 else (1, bits)
        out += struct.pack("<BBBBHHII", width & 255, height & 255, (1 << bits) & 255 if bits <= 8 else 0, 0,
                           planes, bitcount, len(body), offset + len(data))
        data += body
    return out + data


def entry(width, height, bits, core=False):
    return (width, height, bits, dib(width, height, bits, core), (0, 0))


seeds = {
    "pal1.ico": icon([entry(16, 16, 1)]),
    "pal4.ico": icon([entry(16, 16, 4)]),
    "pal8.ico": icon([entry(16, 16, 8)]),
    "rgb24.ico": icon([entry(16, 16, 24)]),
    "rgba32.ico": icon([entry(16, 16, 32)]),
    "rgb32-zero-alpha.ico": icon([entry(8, 8, 32)]),
    "core-header.ico": icon([entry(16, 16, 4, core=True)]),
    "multi.ico": icon([entry(16, 16, 4), entry(32, 32, 8), entry(16, 16, 32), entry(24, 24, 24)]),
    "cursor.cur": icon([(16, 16, 1, dib(16, 16, 1), (3, 5))], kind=2),
    "png-entry.ico": icon([(16, 16, 32, png(16, 16), (0, 0)), entry(16, 16, 4)]),
}


def suite_entry(path):
    """A suite bitmap as an icon entry: its packed DIB with the height doubled and an AND mask after."""
    with open(path, "rb") as f:
        packed = bytearray(f.read()[14:])
    header = struct.unpack_from("<I", packed)[0]
    if header == 12:
        width, height = struct.unpack_from("<HH", packed, 4)
        struct.pack_into("<H", packed, 6, 2 * height)
    else:
        width, height = struct.unpack_from("<ii", packed, 4)
        struct.pack_into("<i", packed, 8, 2 * height)
    stride = (width + 31) // 32 * 4
    mask = bytes((0xF0 if (row // 8) % 2 else 0x0F) for row in range(height) for _ in range(stride))
    return (width, height, 0, bytes(packed) + mask, (0, 0))


if len(sys.argv) > 1:
    for name in ["g/pal1.bmp", "g/pal4.bmp", "g/pal8os2.bmp", "g/pal8v5.bmp", "g/rgb16-565.bmp",
                 "g/rgb32bf.bmp", "q/rgba32-1.bmp"]:
        seeds["suite-" + os.path.basename(name)[:-4] + ".ico"] = icon([suite_entry(os.path.join(sys.argv[1], name))])

os.makedirs(os.path.join(here, "seeds"), exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, "seeds", name), "wb") as f:
        f.write(data)
