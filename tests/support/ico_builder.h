#pragma once
// Builds icon and cursor files from a few plain fields, so that each test shows the bytes it is about.

#include "tests/support/bytes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::testing {

// An icon entry's DIB: BITMAPINFOHEADER, colour table, XOR bits, AND mask, rows bottom-up and padded to 4
// bytes as Windows writes them.
struct IconDibFixture {
    int width = 2;
    int height = 2;
    int bitCount = 32;
    std::vector<uint32_t> palette; // 0x00RRGGBB, for 8 bpp and fewer
    std::vector<uint32_t>
        values;               // top-down, one per pixel: a palette index, 0xRRGGBB (24) or 0xAARRGGBB (32)
    std::vector<bool> masked; // top-down, one per pixel: the AND mask bit (empty: all clear)
    std::optional<int> headerHeight; // the header's height field (normally twice the height)
};

inline std::vector<uint8_t> iconDib(const IconDibFixture& s) {
    std::vector<uint8_t> out;
    put32(out, 40);
    put32(out, uint32_t(s.width));
    put32(out, uint32_t(s.headerHeight.value_or(2 * s.height)));
    put16(out, 1);
    put16(out, uint32_t(s.bitCount));
    put32(out, 0); // BI_RGB
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, uint32_t(s.palette.size()));
    put32(out, 0);
    for (uint32_t c : s.palette)
        put32(out, c);

    const size_t xorStride = ((size_t(s.width) * s.bitCount + 31) / 32) * 4;
    for (int y = s.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(xorStride, 0);
        for (int x = 0; x < s.width; ++x) {
            const uint32_t v = s.values.empty() ? 0 : s.values[size_t(y) * s.width + x];
            switch (s.bitCount) {
            case 1:
            case 4:
            case 8: {
                const size_t bit = size_t(x) * s.bitCount;
                const int shift = 8 - s.bitCount - int(bit % 8);
                row[bit / 8] |= uint8_t(v << shift);
                break;
            }
            case 24:
                row[x * 3] = uint8_t(v);
                row[x * 3 + 1] = uint8_t(v >> 8);
                row[x * 3 + 2] = uint8_t(v >> 16);
                break;
            case 32:
                for (int i = 0; i < 4; ++i)
                    row[x * 4 + i] = uint8_t(v >> (8 * i));
                break;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    const size_t andStride = ((size_t(s.width) + 31) / 32) * 4;
    for (int y = s.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(andStride, 0);
        for (int x = 0; x < s.width; ++x)
            if (!s.masked.empty() && s.masked[size_t(y) * s.width + x])
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// One entry of an icon file to write: its directory fields and its data.
struct IconFileEntry {
    std::vector<uint8_t> data;
    uint8_t width = 0; // directory fields: 0 means 256
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 32;
    std::optional<uint32_t> size;   // default: data.size()
    std::optional<uint32_t> offset; // default: where the data is placed
};

// The directory, then each entry's data in order.
inline std::vector<uint8_t> iconFile(const std::vector<IconFileEntry>& entries, uint16_t type = 1) {
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, type);
    put16(out, uint32_t(entries.size()));
    size_t at = 6 + 16 * entries.size();
    for (const IconFileEntry& e : entries) {
        out.push_back(e.width);
        out.push_back(e.height);
        out.push_back(e.colorCount);
        out.push_back(0);
        put16(out, e.planes);
        put16(out, e.bitCount);
        put32(out, e.size.value_or(uint32_t(e.data.size())));
        put32(out, e.offset.value_or(uint32_t(at)));
        at += e.data.size();
    }
    for (const IconFileEntry& e : entries)
        out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

// A one-colour 32-bpp entry of the given size, its directory fields matching.
inline IconFileEntry solidEntry(int width, int height, uint32_t argb, int bitCount = 32) {
    IconDibFixture dib;
    dib.width = width;
    dib.height = height;
    dib.bitCount = bitCount;
    if (bitCount <= 8) {
        dib.palette = {argb & 0xFFFFFF};
        dib.values.assign(size_t(width) * height, 0);
    } else {
        dib.values.assign(size_t(width) * height, bitCount == 32 ? argb : argb & 0xFFFFFF);
    }
    IconFileEntry entry;
    entry.data = iconDib(dib);
    entry.width = uint8_t(width);
    entry.height = uint8_t(height);
    entry.bitCount = uint16_t(bitCount);
    return entry;
}

} // namespace orvane::testing
