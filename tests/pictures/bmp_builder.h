#pragma once
// Builds small BMP files and packed DIBs byte by byte, so each test shows the exact bytes it feeds in.

#include "tests/support/bytes.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace orvane::testing {

using std::size_t;

// A DIB as a test writes it: each header field as stored, so a test can get any one of them wrong.
struct DibFixture {
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1; // negative: top-down
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int64_t colorsUsed = -1;       // -1: the palette's size (0 when it has none)
    std::vector<uint32_t> palette; // 0xRRGGBB; 3 bytes each in a 12-byte header
    std::vector<uint32_t> masks;   // in the header from 52 bytes on, else after it
    Bytes bits;                    // exactly as stored
};

// The packed DIB: header, masks, colour table, bits.
Bytes packedDib(const DibFixture& layout);
// A BMP file: "BM" header whose bfOffBits points straight after the colour table (or at offBits).
Bytes bmpFile(const DibFixture& layout, int64_t offBits = -1);
// An OS/2 bitmap array ("BA"): each bitmap a BMP file after its array header, the chain in the order given,
// every bfOffBits counted from the array's start.
Bytes bitmapArray(const std::vector<DibFixture>& bitmaps);
// Stored rows, each padded to 4 bytes.
Bytes rows(std::initializer_list<std::initializer_list<uint8_t>> stored);

} // namespace orvane::testing
