/*
 * Wraps a packed DIB into a BMP file and turns decoded pixels into a packed DIB. Wrapping starts
 * with readDibLayout, whose pixel offset goes into the file header; the DIB's own bytes follow
 * unchanged. bmpFileFromDib runs the same writer with a sink that appends to a vector.
 * dibFromImage works alone, and its size limit leaves room for its result to be wrapped later.
 */
#include "pictures/export/bmp_file.h"

#include "pictures/bytes_out.h"
#include "pictures/dib_info.h"
#include "pictures/wmf/gdi.h"

#include <cstring>
#include <limits>

namespace orvane::pictures {

using bytes::put32;

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV5HeaderSize = 124;
// A BMP file states its size in 32 bits.
constexpr uint64_t kMaxFileSize = std::numeric_limits<uint32_t>::max();

Error corrupt(const char* what) {
    return {ErrorKind::Corrupt, what};
}

} // namespace

Result<DibLayout> readDibLayout(std::span<const uint8_t> dib) {
    Result<DibInfo> read = readDibInfo(dib);
    if (!read) return read.error();
    const DibInfo& info = read.value();
    // INT_MIN has no positive row count.
    if (info.width < 0 || info.height == std::numeric_limits<int32_t>::min())
        return corrupt("bad bitmap size");
    // An offset equal to the size passes: the headers and table fit, though no pixel bytes follow.
    if (info.bitsOffset > dib.size()) return corrupt("the colour table runs past the bitmap");
    DibLayout layout;
    layout.width = int(info.width);
    layout.height = int(info.rows());
    layout.bitsOffset = uint32_t(info.bitsOffset);
    return layout;
}

Status writeBmpFile(std::span<const uint8_t> dib, const ByteSink& sink) {
    Result<DibLayout> layout = readDibLayout(dib);
    if (!layout) return layout.error();
    // Added in 64 bits so the sum cannot wrap before the comparison; the largest DIB accepted is
    // 4294967295 - 14 = 4294967281 bytes.
    const uint64_t fileSize = uint64_t(kFileHeaderSize) + dib.size();
    if (fileSize > kMaxFileSize)
        return Error{ErrorKind::TooManyPixels, "the bitmap is too large for a BMP file"};

    std::vector<uint8_t> header{'B', 'M'};
    put32(header, uint32_t(fileSize));
    put32(header, 0); // two reserved words
    // Counted from the start of the file: a DIB whose pixels start at 40 gives 54. The offset is
    // at most dib.size(), so this sum cannot exceed the fileSize checked above.
    put32(header, kFileHeaderSize + layout.value().bitsOffset);
    // Every check comes before the first sink call, so a rejected DIB writes nothing; a refused
    // header stops the DIB from being offered.
    if (!sink(header) || !sink(dib)) return Error{ErrorKind::CannotWrite, "the output refused the data"};
    return {};
}

Result<std::vector<uint8_t>> bmpFileFromDib(std::span<const uint8_t> dib) {
    std::vector<uint8_t> out;
    out.reserve(size_t(kFileHeaderSize) + dib.size());
    const Status written = writeBmpFile(dib, [&](std::span<const uint8_t> piece) {
        out.insert(out.end(), piece.begin(), piece.end());
        return true;
    });
    if (!written) return written.error();
    return out;
}

Result<std::vector<uint8_t>> dibFromImage(const Image& image) {
    if (image.width <= 0 || image.height <= 0 || !image.pixels)
        return Error{ErrorKind::Corrupt, "the picture has no pixels"};
    const uint32_t headerSize = image.hasAlpha ? kV5HeaderSize : kInfoHeaderSize;
    // Four bytes a pixel keep rows aligned without padding. Even two sides of 2147483647 fit in 64
    // bits here.
    const uint64_t bitsSize = uint64_t(image.width) * uint64_t(image.height) * 4;
    // Leave room for the file header that a BMP file of this DIB adds.
    if (bitsSize + headerSize + kFileHeaderSize > kMaxFileSize)
        return Error{ErrorKind::TooManyPixels, "the picture is too large for a bitmap"};

    std::vector<uint8_t> out;
    out.reserve(size_t(headerSize + bitsSize));
    NewDibHeader header{.width = image.width,
                        .height = image.height, // positive: bottom-up, the form every reader takes
                        .bitCount = 32,
                        .compression = image.hasAlpha ? wmf::gdi::BiBitfields : wmf::gdi::BiRgb,
                        .sizeImage = uint32_t(bitsSize),
                        .pixelsPerMetre = 3780}; // 96 pixels per inch
    if (image.hasAlpha) header.masks = DibMasks{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    writeDibHeader(out, header);

    const size_t rowStart = out.size();
    out.resize(rowStart + size_t(bitsSize));
    // Taken after the resize, which may move the buffer.
    uint8_t* dst = out.data() + rowStart;
    const uint32_t* pixels = image.pixels.get();
    // Opaque DIBs keep 0 in the fourth byte, as BI_RGB asks; with alpha it carries the alpha.
    const uint32_t alphaMask = image.hasAlpha ? 0xFFFFFFFF : 0x00FFFFFF;
    // The image's rows run top-down, so the last is written first.
    for (int y = image.height - 1; y >= 0; --y) {
        const uint32_t* row = pixels + size_t(y) * size_t(image.width);
        for (int x = 0; x < image.width; ++x) {
            // With alpha, 0x80112233 is stored as 33 22 11 80; in an opaque image the last byte
            // becomes 00.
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
