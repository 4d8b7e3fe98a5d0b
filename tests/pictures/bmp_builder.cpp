/*
 * Turns a fixture's fields into raw bitmap bytes in layers: packedDib lays out header, masks,
 * palette and bits, bmpFile puts a 14-byte file header before them, and bitmapArray chains such
 * files behind array headers. The fields are not checked against one another, so a test can ask
 * for a malformed picture. rows stands apart and pads scan lines for use as a fixture's bits.
 */
#include "bmp_builder.h"

namespace orvane::testing {

Bytes packedDib(const DibFixture& s) {
    Bytes b(s.headerSize, 0);
    set32(b, 0, s.headerSize);
    if (s.headerSize == 12) {
        set16(b, 4, uint16_t(s.width));
        set16(b, 6, uint16_t(s.height));
        set16(b, 8, s.planes);
        set16(b, 10, s.bitCount);
    } else {
        set32(b, 4, uint32_t(s.width));
        set32(b, 8, uint32_t(s.height));
        set16(b, 12, s.planes);
        set16(b, 14, s.bitCount);
        if (s.headerSize >= 20) set32(b, 16, s.compression);
        if (s.headerSize >= 24) set32(b, 20, s.sizeImage);
        if (s.headerSize >= 36)
            set32(b, 32, uint32_t(s.colorsUsed >= 0 ? uint32_t(s.colorsUsed) : s.palette.size()));
        if (s.headerSize >= 52) {
            // A 52-byte header has room for three masks and a 56-byte one for four; masks beyond
            // the header's end are dropped.
            for (size_t i = 0; i < s.masks.size() && 40 + 4 * i + 4 <= s.headerSize; ++i)
                set32(b, 40 + 4 * i, s.masks[i]);
        }
    }
    if (s.headerSize < 52)
        for (uint32_t m : s.masks)
            put32(b, m);
    for (uint32_t c : s.palette) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        if (s.headerSize != 12) b.push_back(0);
    }
    b.insert(b.end(), s.bits.begin(), s.bits.end());
    return b;
}

Bytes bmpFile(const DibFixture& s, int64_t offBits) {
    const Bytes dib = packedDib(s);
    Bytes f(14, 0);
    f[0] = 'B';
    f[1] = 'M';
    set32(f, 2, uint32_t(14 + dib.size()));
    // With a 40-byte header and two palette colours the bits start at 14 + 40 + 8 = 62.
    const size_t bitsAt = 14 + dib.size() - s.bits.size();
    set32(f, 10, uint32_t(offBits >= 0 ? uint64_t(offBits) : bitsAt));
    f.insert(f.end(), dib.begin(), dib.end());
    return f;
}

Bytes bitmapArray(const std::vector<DibFixture>& bitmaps) {
    Bytes out;
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const size_t at = out.size();
        Bytes file = bmpFile(bitmaps[i]);
        // bmpFile counted from its own start; the array header and earlier bitmaps lie before it,
        // so 54 in the first bitmap becomes 68.
        set32(file, 10, uint32_t(at + 14 + get32(file, 10)));
        const size_t next = i + 1 < bitmaps.size() ? at + 14 + file.size() : 0;
        out.push_back('B');
        out.push_back('A');
        put32(out, uint32_t(14 + 14 + bitmaps[i].headerSize));
        put32(out, uint32_t(next));
        put32(out, 0); // display width and height: any
        out.insert(out.end(), file.begin(), file.end());
    }
    return out;
}

Bytes rows(std::initializer_list<std::initializer_list<uint8_t>> stored) {
    Bytes b;
    for (const auto& row : stored) {
        b.insert(b.end(), row.begin(), row.end());
        while (b.size() % 4)
            b.push_back(0);
    }
    return b;
}

} // namespace orvane::testing
