// The header stage: the info header in all its Windows and OS/2 forms, the masks, and the colour table.

#include "pictures/dib_stages.h"
#include "pictures/limits.h"
#include "pictures/reader.h"

#include <bit>
#include <climits>

namespace orvane::pictures::dib {

Error corrupt(std::string message) {
    return Error{ErrorKind::Corrupt, std::move(message)};
}
Error truncated() {
    return Error{ErrorKind::Truncated, "the bitmap data is cut short"};
}

namespace {

// Windows' own sizes; every other size from 16 to 64 is an OS/2 2.x header cut after some field.
bool isWindowsSize(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}
bool isOs2Size(uint32_t size) {
    return size >= 16 && size <= 64 && size % 2 == 0 && !isWindowsSize(size);
}

bool contiguous(uint32_t mask) {
    if (mask == 0) return true;
    const uint32_t low = mask >> std::countr_zero(mask);
    return (low & (low + 1)) == 0;
}

std::string unsupportedCompression(const Header& h) {
    return "unsupported compression (" + compressionName(h.compressionCode, h.os2) + " in a " +
           std::to_string(h.bitCount) + "-bit header)";
}

// Which compressions a depth allows; anything else is refused with the pair named.
bool depthFits(Compression c, int bitCount) {
    switch (c) {
    case Compression::Rgb:
        return bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
               bitCount == 24 || bitCount == 32 || bitCount == 64;
    case Compression::Rle8:
        return bitCount == 8;
    case Compression::Rle4:
        return bitCount == 4;
    case Compression::Rle24:
        return bitCount == 24;
    case Compression::Huffman1D:
        return bitCount == 1;
    case Compression::Bitfields:
    case Compression::AlphaBitfields:
        return bitCount == 16 || bitCount == 32;
    case Compression::Jpeg:
    case Compression::Png:
        return bitCount == 0;
    }
    return false;
}

} // namespace

std::string compressionName(uint32_t code, bool os2) {
    switch (code) {
    case 0:
        return "BI_RGB";
    case 1:
        return "BI_RLE8";
    case 2:
        return "BI_RLE4";
    case 3:
        return os2 ? "Huffman 1D" : "BI_BITFIELDS";
    case 4:
        return os2 ? "RLE24" : "BI_JPEG";
    case 5:
        return "BI_PNG";
    case 6:
        return "BI_ALPHABITFIELDS";
    default:
        return "code " + std::to_string(code);
    }
}

Result<Header> readHeader(std::span<const uint8_t> dib, bool forIcon) {
    ByteReader r(dib);
    Header h;
    h.size = r.u32(0);
    if (!r.ok()) return Error{ErrorKind::Truncated, "the bitmap header is cut short"};
    if (h.size != 12 && !isWindowsSize(h.size) && !isOs2Size(h.size))
        return corrupt("the bitmap header has an unknown size (" + std::to_string(h.size) + " bytes)");
    if (!r.has(0, h.size)) return Error{ErrorKind::Truncated, "the bitmap header is cut short"};

    int64_t width = 0, height = 0;
    unsigned planes = 0;
    if (h.size == 12) {
        // BITMAPCOREHEADER: 16-bit unsigned sizes, always bottom-up, 3-byte colour table entries.
        h.core = true;
        width = r.u16(4);
        height = r.u16(6);
        planes = r.u16(8);
        h.bitCount = r.u16(10);
        h.entrySize = 3;
    } else {
        h.os2 = isOs2Size(h.size);
        width = r.i32(4);
        height = r.i32(8);
        planes = r.u16(12);
        h.bitCount = r.u16(14);
        // An OS/2 header may stop after any field; the fields it leaves out are zero.
        if (h.size >= 20) h.compressionCode = r.u32(16);
        if (h.size >= 24) h.sizeImage = r.u32(20);
        if (h.size >= 36) h.colorsUsed = r.u32(32);
        h.entrySize = 4;
    }

    switch (h.compressionCode) {
    case 0:
        h.compression = Compression::Rgb;
        break;
    case 1:
        h.compression = Compression::Rle8;
        break;
    case 2:
        h.compression = Compression::Rle4;
        break;
    case 3:
        // OS/2 2.x reuses 3 for Huffman 1D; a 40-byte OS/2 header looks like Windows', but bit fields never
        // come with 1 bit per pixel, so the depth tells them apart.
        h.compression =
            h.os2 || (h.size == 40 && h.bitCount == 1) ? Compression::Huffman1D : Compression::Bitfields;
        break;
    case 4:
        // Likewise 4 is OS/2's RLE24, and BI_JPEG carries no depth of its own.
        h.compression = h.os2 || (h.size == 40 && h.bitCount == 24) ? Compression::Rle24 : Compression::Jpeg;
        break;
    case 5:
        h.compression = Compression::Png;
        break;
    case 6:
        h.compression = Compression::AlphaBitfields;
        break;
    default:
        return Error{ErrorKind::Unsupported, unsupportedCompression(h)};
    }
    if ((h.os2 || h.core) && h.compressionCode > 4)
        return Error{ErrorKind::Unsupported, unsupportedCompression(h)};
    if (h.compression == Compression::Huffman1D || h.compression == Compression::Rle24) h.os2 = true;

    if (h.compression == Compression::Rgb && !depthFits(h.compression, h.bitCount))
        return Error{ErrorKind::Unsupported,
                     "unsupported bit depth (" + std::to_string(h.bitCount) + " bits per pixel)"};
    if (!depthFits(h.compression, h.bitCount))
        return Error{ErrorKind::Unsupported, unsupportedCompression(h)};
    // Icons have been written with planes 0; Windows ignores it there.
    if (planes != 1 && !forIcon)
        return corrupt("the bitmap's plane count is " + std::to_string(planes) + ", not 1");

    if (width <= 0) return corrupt("the bitmap's width is not positive (" + std::to_string(width) + ")");
    if (height == INT_MIN || height == 0)
        return corrupt("the bitmap's height is not valid (" + std::to_string(height) + ")");
    h.topDown = height < 0;
    if (h.topDown) height = -height;
    if (forIcon) {
        // An icon's header counts the XOR picture and the AND mask together.
        if (h.topDown) return corrupt("an icon's bitmap cannot be stored top-down");
        height /= 2;
        if (height == 0) return corrupt("the icon's height is not valid");
    }
    if (h.topDown && (h.compression == Compression::Rle4 || h.compression == Compression::Rle8 ||
                      h.compression == Compression::Rle24 || h.compression == Compression::Huffman1D))
        return corrupt("a compressed bitmap cannot be stored top-down");
    if (uint64_t(width) * uint64_t(height) > kMaxPixels)
        return Error{ErrorKind::TooManyPixels, "picture too large: " + std::to_string(width) + " \u00d7 " +
                                                   std::to_string(height) + " pixels"};
    h.width = int(width);
    h.height = int(height);

    // Masks: inside the header from the 52-byte form on; after a 40-byte header for the bit-field kinds.
    h.tableOffset = h.size;
    if (h.compression == Compression::Bitfields || h.compression == Compression::AlphaBitfields) {
        const bool separate = h.size == 40;
        const size_t at = 40; // right after a 40-byte header, or the header's own mask fields
        const bool withAlpha = separate ? h.compression == Compression::AlphaBitfields : h.size >= 56;
        h.masks.red = r.u32(at);
        h.masks.green = r.u32(at + 4);
        h.masks.blue = r.u32(at + 8);
        if (withAlpha) h.masks.alpha = r.u32(at + 12);
        if (!r.ok()) return truncated();
        if (separate) h.tableOffset = withAlpha ? 56 : 52;
        for (uint32_t m : {h.masks.red, h.masks.green, h.masks.blue, h.masks.alpha})
            if (!contiguous(m)) return corrupt("the bitmap's colour masks are not contiguous");
        if (h.bitCount == 16 && ((h.masks.red | h.masks.green | h.masks.blue | h.masks.alpha) >> 16) != 0)
            return corrupt("the bitmap's colour masks do not fit 16 bits");
    }

    // The colour table: clrUsed entries, or the depth's full table when it is 0 (the core header has no
    // clrUsed). Deeper pictures may carry a table too, which the bits then follow.
    if (h.bitCount >= 1 && h.bitCount <= 8)
        h.tableCount = h.colorsUsed == 0 ? (uint64_t(1) << h.bitCount) : h.colorsUsed;
    else
        h.tableCount = h.colorsUsed;
    return h;
}

uint64_t rowStride(const Header& h) {
    return (uint64_t(h.width) * uint64_t(h.bitCount) + 31) / 32 * 4;
}

Palette readPalette(std::span<const uint8_t> dib, const Header& h, uint64_t available) {
    Palette p;
    p.colors.fill(0xFF000000u); // indices past the table show black
    ByteReader r(dib);
    const uint64_t count = available < 256 ? available : 256;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t at = h.tableOffset + size_t(i) * h.entrySize;
        if (!r.has(at, 3)) break;
        p.colors[i] = 0xFF000000u | uint32_t(r.u8(at + 2)) << 16 | uint32_t(r.u8(at + 1)) << 8 | r.u8(at);
        p.count = size_t(i + 1);
    }
    return p;
}

} // namespace orvane::pictures::dib
