// The header stage: the info header in all its Windows and OS/2 forms, the masks, and the colour table.

#include "pictures/dib_stages.h"
#include "pictures/limits.h"
#include "pictures/reader.h"

#include <bit>
#include <climits>

namespace orvane::pictures::dib {

// Turns the front of a packed DIB into a checked Header and a 256-slot palette for the pixel
// stages. readHeader works in a fixed order: compression and depth must form an allowed pair, then
// the size is made positive and limited, then bit-field masks are read, and the first failure is
// returned as an Error. rowStride and readPalette do no such checks themselves; they rely on the
// width, depth and table position in a Header that has passed them.
Error corrupt(std::string message) {
    return Error{ErrorKind::Corrupt, std::move(message)};
}
Error truncated() {
    return Error{ErrorKind::Truncated, "the bitmap data is cut short"};
}

namespace {

bool contiguous(uint32_t mask) {
    if (mask == 0) return true;
    // Zero has to be gone by now, since shifting a 32-bit value by 32 is undefined. With the low
    // zeros dropped, a solid run is one less than a power of two: 0x7C00 gives 0x1F, and 0x1F &
    // 0x20 is 0, while 0x5 & 0x6 leaves 4. A full mask wraps to 0 and passes.
    const uint32_t low = mask >> std::countr_zero(mask);
    return (low & (low + 1)) == 0;
}

std::string unsupportedCompression(const Header& h) {
    return "unsupported compression (" + compressionName(h.info.compressionCode, h.os2()) + " in a " +
           std::to_string(h.info.bitCount) + "-bit header)";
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
    // The embedded stream states its own depth, so the header's must be 0.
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
        // Codes 3 and 4 mean different things in OS/2 and Windows headers, so the number alone
        // cannot name them.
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
    Result<DibInfo> read = readDibInfo(dib);
    if (!read) return read.error();
    const DibInfo& info = read.value();
    Header h;
    // Copied before the checks because the error texts below read h.info.
    h.info = info;

    if (!info.compression) return Error{ErrorKind::Unsupported, unsupportedCompression(h)};
    h.compression = *info.compression;
    // For plain RGB the depth alone is at fault, so the message names it rather than the
    // compression.
    if (h.compression == Compression::Rgb && !depthFits(h.compression, h.info.bitCount))
        return Error{ErrorKind::Unsupported,
                     "unsupported bit depth (" + std::to_string(h.info.bitCount) + " bits per pixel)"};
    if (!depthFits(h.compression, h.info.bitCount))
        return Error{ErrorKind::Unsupported, unsupportedCompression(h)};
    // Icons have been written with planes 0; Windows ignores it there.
    if (info.planes != 1 && !forIcon)
        return corrupt("the bitmap's plane count is " + std::to_string(info.planes) + ", not 1");

    const int64_t width = info.width;
    int64_t height = info.height;
    if (width <= 0) return corrupt("the bitmap's width is not positive (" + std::to_string(width) + ")");
    // INT_MIN is refused before rows() because its positive counterpart does not fit an int.
    if (height == INT_MIN || height == 0)
        return corrupt("the bitmap's height is not valid (" + std::to_string(height) + ")");
    height = int64_t(info.rows());
    if (forIcon) {
        // An icon's header counts the XOR picture and the AND mask together.
        if (h.topDown()) return corrupt("an icon's bitmap cannot be stored top-down");
        // A stored height of 64 means a 32-row picture; a stored height of 1 halves to 0 and is
        // refused.
        height /= 2;
        if (height == 0) return corrupt("the icon's height is not valid");
    }
    if (h.topDown() && (h.compression == Compression::Rle4 || h.compression == Compression::Rle8 ||
                        h.compression == Compression::Rle24 || h.compression == Compression::Huffman1D))
        return corrupt("a compressed bitmap cannot be stored top-down");
    // Runs after the halving, so an icon is judged by its picture alone, and before the 64-bit
    // sizes are narrowed to int.
    if (auto tooMany = checkPixelCount(uint64_t(width), uint64_t(height))) return *tooMany;
    h.width = int(width);
    h.height = int(height);

    // Masks: inside the header from the 52-byte form on; after a 40-byte header for the bit-field kinds.
    ByteReader r(dib);
    if (h.compression == Compression::Bitfields || h.compression == Compression::AlphaBitfields) {
        const bool separate = h.info.headerSize == 40;
        const size_t at = 40; // right after a 40-byte header, or the header's own mask fields
        // Offset 52 holds an alpha mask in two cases: a header of at least 56 bytes, or a 40-byte
        // one followed by four masks. After a 52-byte header, or three separate masks, those bytes
        // belong to whatever comes next, so alpha keeps its default.
        const bool withAlpha =
            separate ? h.compression == Compression::AlphaBitfields : h.info.headerSize >= 56;
        h.masks.red = r.u32(at);
        h.masks.green = r.u32(at + 4);
        h.masks.blue = r.u32(at + 8);
        if (withAlpha) h.masks.alpha = r.u32(at + 12);
        if (!r.ok()) return truncated();
        for (uint32_t m : {h.masks.red, h.masks.green, h.masks.blue, h.masks.alpha})
            if (!contiguous(m)) return corrupt("the bitmap's colour masks are not contiguous");
        if (h.info.bitCount == 16 &&
            ((h.masks.red | h.masks.green | h.masks.blue | h.masks.alpha) >> 16) != 0)
            return corrupt("the bitmap's colour masks do not fit 16 bits");
    }

    return h;
}

uint64_t rowStride(const Header& h) {
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3
    // words, so 12 bytes. The 64-bit product cannot overflow for an int width.
    return (uint64_t(h.width) * uint64_t(h.info.bitCount) + 31) / 32 * 4;
}

Palette readPalette(std::span<const uint8_t> dib, const Header& h, uint64_t available) {
    Palette p;
    p.colors.fill(0xFF000000u); // indices past the table show black
    ByteReader r(dib);
    const uint64_t count = available < 256 ? available : 256;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t at = h.info.tableOffset + size_t(i) * h.info.entrySize;
        // Asks for the three colour bytes, not entrySize, so a last four-byte entry lacking its
        // final byte still counts.
        if (!r.has(at, 3)) break;
        // Entries are stored blue, green, red: bytes 10 20 30 (hex) become 0xFF302010. A fourth
        // byte is ignored and alpha is forced opaque.
        p.colors[i] = 0xFF000000u | uint32_t(r.u8(at + 2)) << 16 | uint32_t(r.u8(at + 1)) << 8 | r.u8(at);
        p.count = size_t(i + 1);
    }
    return p;
}

} // namespace orvane::pictures::dib
