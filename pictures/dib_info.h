#pragma once
// The one reading of a DIB's info header (its kind, size, depth, compression, and where its colour table and
// bits lie), and the one writer of the headers this program makes.
//
// Everything that looks into a DIB (the decoder, the icon reader, the sniffer, the metafile player, the
// clipboard writers) reads its header here. What each then refuses is its own affair: the info pass fails
// only when there is no header to read.

#include "pictures/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::pictures {

// The header forms, told apart by the size their first field gives.
enum class DibHeaderKind {
    Core, // 12-byte BITMAPCOREHEADER (OS/2 1.x): 16-bit unsigned sizes, 3-byte colour table entries
    Os2,  // OS/2 2.x: 16 to 64 bytes, cut after any field; also a 40-byte header using Huffman 1D or RLE24
    Info, // 40-byte BITMAPINFOHEADER
    V2,   // 52 bytes: RGB masks inside
    V3,   // 56 bytes: an alpha mask too
    V4,   // 108 bytes
    V5,   // 124 bytes
};

// What the compression field means once the header's family (Windows or OS/2) is known.
enum class DibCompression { Rgb, Rle8, Rle4, Bitfields, Jpeg, Png, AlphaBitfields, Huffman1D, Rle24 };

struct DibMasks {
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

struct DibInfo {
    DibHeaderKind kind = DibHeaderKind::Info;
    uint32_t headerSize = 0;
    int64_t width = 0;  // as stored
    int64_t height = 0; // as stored: negative for top-down rows; a core header's is never negative
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compressionCode = 0;              // as stored; 0 where an OS/2 header leaves it out
    std::optional<DibCompression> compression; // nothing for a code no header of this kind defines
    uint32_t sizeImage = 0;
    uint32_t colorsUsed = 0;
    size_t tableOffset = 0;  // after the header, and after the masks that follow a 40-byte one
    uint64_t tableCount = 0; // entries declared: clrUsed, or a depth of 8 bits or fewer's full table
    size_t entrySize = 4;    // bytes per colour table entry
    uint64_t bitsOffset =
        0; // where a packed DIB's bits start: straight after the table (may lie past the end)

    uint64_t rows() const { return height < 0 ? uint64_t(-height) : uint64_t(height); }
    bool topDown() const { return height < 0; }
};

// Fails only when the size field is missing or names no header ("the bitmap header has an unknown size"),
// or the header is cut short.
Result<DibInfo> readDibInfo(std::span<const uint8_t> dib);

// True when the bytes begin like an info header (a bare packed DIB): a size some header has, one plane and a
// depth a DIB can have. The rest of the header may be missing; reading it then says it is cut short.
bool looksLikePackedDib(std::span<const uint8_t> bytes);

// The fields of a header this program makes; the others are written as zero.
struct NewDibHeader {
    int32_t width = 0;
    int32_t height = 0; // negative: top-down rows
    uint16_t bitCount = 0;
    uint32_t compression = 0; // as stored: BI_RGB 0, BI_BITFIELDS 3
    uint32_t sizeImage = 0;
    uint32_t pixelsPerMetre = 0; // both ways
    uint32_t colorsUsed = 0;
    // Given: a 124-byte BITMAPV5HEADER holding them, in sRGB. Otherwise a 40-byte BITMAPINFOHEADER.
    std::optional<DibMasks> masks;
};

// Appends the header (40 or 124 bytes) to out.
void writeDibHeader(std::vector<uint8_t>& out, const NewDibHeader& header);

} // namespace orvane::pictures
