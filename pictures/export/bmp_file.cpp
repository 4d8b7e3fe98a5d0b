#include "pictures/export/bmp_file.h"

#include "pictures/export/bytes_out.h"

#include <cstring>
#include <limits>

namespace orvane::pictures {

using bytes::get16;
using bytes::get32;
using bytes::put16;
using bytes::put32;

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV5HeaderSize = 124;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;
// A BMP file states its size in 32 bits.
constexpr uint64_t kMaxFileSize = std::numeric_limits<uint32_t>::max();

Error corrupt(const char* what) {
    return {ErrorKind::Corrupt, what};
}

} // namespace

Result<DibLayout> readDibLayout(std::span<const uint8_t> dib) {
    if (dib.size() < 4) return corrupt("the bitmap header is cut short");
    const uint32_t headerSize = get32(dib, 0);
    if (headerSize < kCoreHeaderSize || headerSize > dib.size())
        return corrupt("the bitmap header is cut short");

    DibLayout layout;
    uint32_t bitCount = 0;
    uint64_t colours = 0;
    uint32_t entrySize = 4;
    uint64_t masks = 0;
    if (headerSize == kCoreHeaderSize) {
        layout.width = int(get16(dib, 4));
        layout.height = int(get16(dib, 6));
        bitCount = get16(dib, 10);
        entrySize = 3;
        if (bitCount <= 8) colours = 1u << bitCount;
    } else {
        if (headerSize < 16) return corrupt("the bitmap header is cut short");
        const int32_t width = int32_t(get32(dib, 4));
        const int32_t height = int32_t(get32(dib, 8));
        // INT_MIN has no positive row count.
        if (width < 0 || height == std::numeric_limits<int32_t>::min()) return corrupt("bad bitmap size");
        layout.width = width;
        layout.height = height < 0 ? -height : height;
        bitCount = get16(dib, 14);
        const uint32_t compression = headerSize >= 20 ? get32(dib, 16) : kBiRgb;
        const uint32_t used = headerSize >= 36 ? get32(dib, 32) : 0;
        colours = used != 0 ? used : (bitCount <= 8 ? 1u << bitCount : 0);
        // Only the plain 40-byte header keeps its masks after it; later headers hold them inside.
        if (headerSize == kInfoHeaderSize && compression == kBiBitfields) masks = 12;
        if (headerSize == kInfoHeaderSize && compression == kBiAlphaBitfields) masks = 16;
    }
    const uint64_t offset = uint64_t(headerSize) + masks + colours * entrySize;
    if (offset > dib.size()) return corrupt("the colour table runs past the bitmap");
    layout.bitsOffset = uint32_t(offset);
    return layout;
}

Result<std::vector<uint8_t>> bmpFileFromDib(std::span<const uint8_t> dib) {
    Result<DibLayout> layout = readDibLayout(dib);
    if (!layout) return layout.error();
    const uint64_t fileSize = uint64_t(kFileHeaderSize) + dib.size();
    if (fileSize > kMaxFileSize)
        return Error{ErrorKind::TooManyPixels, "the bitmap is too large for a BMP file"};

    std::vector<uint8_t> out;
    out.reserve(size_t(fileSize));
    out.push_back('B');
    out.push_back('M');
    put32(out, uint32_t(fileSize));
    put32(out, 0); // two reserved words
    put32(out, kFileHeaderSize + layout.value().bitsOffset);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

Result<std::vector<uint8_t>> dibFromImage(const Image& image) {
    if (image.width <= 0 || image.height <= 0 || !image.pixels)
        return Error{ErrorKind::Corrupt, "the picture has no pixels"};
    const uint32_t headerSize = image.hasAlpha ? kV5HeaderSize : kInfoHeaderSize;
    const uint64_t bitsSize = uint64_t(image.width) * uint64_t(image.height) * 4;
    // Leave room for the file header that a BMP file of this DIB adds.
    if (bitsSize + headerSize + kFileHeaderSize > kMaxFileSize)
        return Error{ErrorKind::TooManyPixels, "the picture is too large for a bitmap"};

    std::vector<uint8_t> out;
    out.reserve(size_t(headerSize + bitsSize));
    put32(out, headerSize);
    put32(out, uint32_t(image.width));
    put32(out, uint32_t(image.height)); // positive: bottom-up, the form every reader takes
    put16(out, 1);                      // planes
    put16(out, 32);
    put32(out, image.hasAlpha ? kBiBitfields : kBiRgb);
    put32(out, uint32_t(bitsSize));
    put32(out, 3780); // 96 pixels per inch, in pixels per metre
    put32(out, 3780);
    put32(out, 0); // colours used
    put32(out, 0); // colours important
    if (image.hasAlpha) {
        put32(out, 0x00FF0000);
        put32(out, 0x0000FF00);
        put32(out, 0x000000FF);
        put32(out, 0xFF000000);
        put32(out, 0x73524742);           // LCS_sRGB
        out.resize(out.size() + 36 + 12); // end points and gamma, unused with sRGB
        put32(out, 4);                    // LCS_GM_IMAGES
        put32(out, 0);                    // no profile
        put32(out, 0);
        put32(out, 0);
    }

    const size_t rowStart = out.size();
    out.resize(rowStart + size_t(bitsSize));
    uint8_t* dst = out.data() + rowStart;
    const uint32_t* pixels = image.pixels.get();
    // Opaque DIBs keep 0 in the fourth byte, as BI_RGB asks; with alpha it carries the alpha.
    const uint32_t alphaMask = image.hasAlpha ? 0xFFFFFFFF : 0x00FFFFFF;
    for (int y = image.height - 1; y >= 0; --y) {
        const uint32_t* row = pixels + size_t(y) * size_t(image.width);
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = row[x] & alphaMask;
            dst[0] = uint8_t(p);
            dst[1] = uint8_t(p >> 8);
            dst[2] = uint8_t(p >> 16);
            dst[3] = uint8_t(p >> 24);
            dst += 4;
        }
    }
    return out;
}

} // namespace orvane::pictures
