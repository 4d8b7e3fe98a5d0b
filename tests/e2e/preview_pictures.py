"""Small picture files made from bytes for the end-to-end tests."""
import struct


def dib24(width, height, colour):
    """A bottom-up 24-bpp packed DIB; colour(x, y) gives 0xRRGGBB, rows padded with 0xA5."""
    stride = (width * 3 + 3) // 4 * 4
    bits = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            c = colour(x, y)
            row += bytes((c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF))
        row += b"\xa5" * (stride - len(row))
        bits += row
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 3780, 3780, 0, 0)
    return header + bytes(bits)


def bmp_file(dib, bits_offset=54):
    return b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, bits_offset) + dib


def wmf_file(width=120, height=80):
    """A placeable metafile at 96 units per inch: a filled rectangle, a line and a word."""
    def record(function, *words):
        return struct.pack("<IH", 3 + len(words), function) + struct.pack("<%dh" % len(words), *words)
    records = (record(0x020B, 0, 0) + record(0x020C, height, width)
               + record(0x041B, height - 10, width - 10, 10, 10)  # Rectangle: bottom, right, top, left
               + record(0x0213, height, width)                    # LineTo: y, x
               + record(0x0521, 6, *struct.unpack("<3h", b"Orvane"), 30, 14)  # TextOut: count, text, y, x
               + record(0x0000))
    words = 9 + len(records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 0, 7, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, width, height, 96, 0)
    checksum = 0
    for i in range(0, len(placeable), 2):
        checksum ^= struct.unpack_from("<H", placeable, i)[0]
    return placeable + struct.pack("<H", checksum) + header + records


def ico_file(sizes=(16, 32)):
    """An icon with 32-bpp entries of the given sizes, each a half-transparent field over an opaque one."""
    entries = []
    for size in sizes:
        pixels = bytearray()
        for y in range(size):
            for x in range(size):
                pixels += bytes((0xFF, 0, 0, 0x80)) if x < size // 2 else bytes((0, 0xFF, 0, 0xFF))
        mask_stride = ((size + 31) // 32) * 4
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        entries.append(header + bytes(pixels) + b"\0" * (mask_stride * size))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, data in zip(sizes, entries):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(entries)


def write_all(folder):
    """The clipboard test's folder: one file of each kind, named so that each is first in its own listing."""
    import os
    dib = dib24(7, 5, lambda x, y: (x * 36) << 16 | (y * 60) << 8 | 0x40)
    files = {
        "1.bmp": bmp_file(dib),
        "2.dib": bmp_file(dib24(5, 3, lambda x, y: 0x00FF00 if x == y else 0x102030)),
        "3.ico": ico_file(),
        "4.wmf": wmf_file(),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def stretched_polygons(count, reach, points=60):
    """A metafile slow to fill: polygons zigzagging between y = -reach and reach through a window 441 x 2
    units, each crossing itself and stretched far beyond its placeable frame of 441 x 183 at 96 per inch."""
    def record(function, *words):
        return struct.pack("<IH", 3 + len(words), function) + struct.pack(
            "<%dH" % len(words), *(w & 0xFFFF for w in words))
    records = record(0x020B, 0, 0) + record(0x020C, 2, 441)  # SetWindowOrg, SetWindowExt: y, x
    for i in range(count):
        xy = []
        for p in range(points):
            xy += [(p * 7919 + i * 31) % 441, reach if p % 2 else -reach]
        records += record(0x0324, points, *xy)  # Polygon
    records += record(0x0000)
    words = 9 + len(records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 0, 3 + 1 + 2 * points, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 441, 183, 96, 0)
    checksum = 0
    for i in range(0, len(placeable), 2):
        checksum ^= struct.unpack_from("<H", placeable, i)[0]
    return placeable + struct.pack("<H", checksum) + header + records


def write_slow(folder):
    """The slow-picture test's folder: a.wmf slow to draw, then b.bmp, all blue."""
    import os
    files = {
        "a.wmf": stretched_polygons(2, 32767, 32767),
        "b.bmp": bmp_file(dib24(16, 16, lambda x, y: 0x0000FF)),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def write_large(folder):
    """The copy-while-loading test's folder: a.bmp, 4 x 4, then b.bmp, 8000 x 6000 (144 MB), slow enough to load
    that a key pressed right after the click comes first."""
    import os
    width, height = 8000, 6000
    row = bytes((0xFF, 0, 0)) * width  # blue, no padding needed at this width
    dib = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(row) * height, 3780, 3780, 0, 0)
    with open(os.path.join(folder, "a.bmp"), "wb") as f:
        f.write(bmp_file(dib24(4, 4, lambda x, y: 0xFF0000)))
    with open(os.path.join(folder, "b.bmp"), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(dib) + len(row) * height, 0, 0, 54) + dib)
        f.write(row * height)


def write_hostile(folder):
    """Valid bitmaps under names a shell would take apart; prints nothing."""
    import os
    data = bmp_file(dib24(3, 2, lambda x, y: 0x808080))
    names = [b"two words.bmp", b"it's \"quoted\".bmp", b"semi;touch colon.bmp", b"$(touch dollar).bmp",
             b"line\nbreak.bmp", b"-leading-dash.bmp", b"\xff\xfe latin-1 \xe9.bmp", b"`touch tick`.bmp",
             b"  blanks  .bmp"]
    for name in names:
        with open(os.path.join(os.fsencode(folder), name), "wb") as f:
            f.write(data)
    return names


if __name__ == "__main__":
    import sys
    {"pictures": write_all, "hostile": write_hostile, "slow": write_slow,
     "large": write_large}[sys.argv[1]](sys.argv[2])
