// The info pass over a DIB's header, and the writer of the headers this program makes.

#include "pictures/dib_info.h"

#include "pictures/bytes_out.h"
#include "pictures/reader.h"

#include <string>

namespace orvane::pictures {

namespace {

// Windows' own sizes; every other even size from 16 to 64 is an OS/2 2.x header cut after some field.
std::optional<DibHeaderKind> kindOfSize(uint32_t size) {
    switch (size) {
    case 12:
        return DibHeaderKind::Core;
    case 40:
        return DibHeaderKind::Info;
    case 52:
        return DibHeaderKind::V2;
    case 56:
        return DibHeaderKind::V3;
    case 108:
        return DibHeaderKind::V4;
    case 124:
        return DibHeaderKind::V5;
    }
    if (size >= 16 && size <= 64 && size % 2 == 0) return DibHeaderKind::Os2;
    return std::nullopt;
}

// The fields every header starts with. A core header's sizes are 16 bits and unsigned.
void readLeadingFields(ByteReader& r, DibInfo& info) {
    if (info.kind == DibHeaderKind::Core) {
        info.width = r.u16(4);
        info.height = r.u16(6);
        info.planes = r.u16(8);
        info.bitCount = r.u16(10);
    } else {
        info.width = r.i32(4);
        info.height = r.i32(8);
        info.planes = r.u16(12);
        info.bitCount = r.u16(14);
    }
}

std::optional<DibCompression> meaning(uint32_t code, DibHeaderKind kind, uint16_t bitCount) {
    const bool os2 = kind == DibHeaderKind::Os2;
    const bool info = kind == DibHeaderKind::Info;
    if (os2 && code > 4) return std::nullopt;
    switch (code) {
    case 0:
        return DibCompression::Rgb;
    case 1:
        return DibCompression::Rle8;
    case 2:
        return DibCompression::Rle4;
    case 3:
        // OS/2 2.x reuses 3 for Huffman 1D; a 40-byte OS/2 header looks like Windows', but bit fields never
        // come with 1 bit per pixel, so the depth tells them apart.
        return os2 || (info && bitCount == 1) ? DibCompression::Huffman1D : DibCompression::Bitfields;
    case 4:
        // Likewise 4 is OS/2's RLE24, and BI_JPEG carries no depth of its own.
        return os2 || (info && bitCount == 24) ? DibCompression::Rle24 : DibCompression::Jpeg;
    case 5:
        return DibCompression::Png;
    case 6:
        return DibCompression::AlphaBitfields;
    default:
        return std::nullopt;
    }
}

} // namespace

Result<DibInfo> readDibInfo(std::span<const uint8_t> dib) {
    ByteReader r(dib);
    DibInfo info;
    info.headerSize = r.u32(0);
    if (!r.ok()) return Error{ErrorKind::Truncated, "the bitmap header is cut short"};
    const std::optional<DibHeaderKind> kind = kindOfSize(info.headerSize);
    if (!kind)
        return Error{ErrorKind::Corrupt,
                     "the bitmap header has an unknown size (" + std::to_string(info.headerSize) + " bytes)"};
    if (!r.has(0, info.headerSize)) return Error{ErrorKind::Truncated, "the bitmap header is cut short"};
    info.kind = *kind;
    readLeadingFields(r, info);

    if (info.kind == DibHeaderKind::Core) {
        info.entrySize = 3;
    } else {
        // An OS/2 header may stop after any field; the fields it leaves out are zero.
        if (info.headerSize >= 20) info.compressionCode = r.u32(16);
        if (info.headerSize >= 24) info.sizeImage = r.u32(20);
        if (info.headerSize >= 36) info.colorsUsed = r.u32(32);
    }
    info.compression = meaning(info.compressionCode, info.kind, info.bitCount);
    if (info.compression == DibCompression::Huffman1D || info.compression == DibCompression::Rle24)
        info.kind = DibHeaderKind::Os2;

    // Masks sit inside the header from the 52-byte form on, and straight after a 40-byte one.
    info.tableOffset = info.headerSize;
    if (info.kind == DibHeaderKind::Info && info.compression == DibCompression::Bitfields)
        info.tableOffset += 12;
    if (info.kind == DibHeaderKind::Info && info.compression == DibCompression::AlphaBitfields)
        info.tableOffset += 16;

    // clrUsed entries, or the depth's full table when it is 0 (the core header has no clrUsed). Deeper
    // pictures may carry a table too, which the bits then follow.
    if (info.bitCount >= 1 && info.bitCount <= 8 && info.colorsUsed == 0)
        info.tableCount = uint64_t(1) << info.bitCount;
    else
        info.tableCount = info.colorsUsed;
    info.bitsOffset = info.tableOffset + info.tableCount * info.entrySize;
    return info;
}

bool looksLikePackedDib(std::span<const uint8_t> bytes) {
    ByteReader r(bytes);
    DibInfo info;
    const std::optional<DibHeaderKind> kind = kindOfSize(r.u32(0));
    if (!kind) return false;
    info.kind = *kind;
    readLeadingFields(r, info);
    if (!r.ok() || info.planes != 1) return false;
    switch (info.bitCount) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 64:
        return true;
    default:
        return false;
    }
}

void writeDibHeader(std::vector<uint8_t>& out, const NewDibHeader& h) {
    using bytes::put16;
    using bytes::put32;
    put32(out, h.masks ? 124 : 40);
    put32(out, uint32_t(h.width));
    put32(out, uint32_t(h.height));
    put16(out, 1); // planes
    put16(out, h.bitCount);
    put32(out, h.compression);
    put32(out, h.sizeImage);
    put32(out, h.pixelsPerMetre);
    put32(out, h.pixelsPerMetre);
    put32(out, h.colorsUsed);
    put32(out, 0); // colours important: all
    if (h.masks) {
        put32(out, h.masks->red);
        put32(out, h.masks->green);
        put32(out, h.masks->blue);
        put32(out, h.masks->alpha);
        put32(out, 0x73524742);           // LCS_sRGB
        out.resize(out.size() + 36 + 12); // end points and gamma, unused with sRGB
        put32(out, 4);                    // LCS_GM_IMAGES
        put32(out, 0);                    // no profile
        put32(out, 0);
        put32(out, 0);
    }
}

} // namespace orvane::pictures
