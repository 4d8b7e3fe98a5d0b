/*
 * Serialises indexed pixels into complete icon and BMP files held in memory. Both encoders check
 * the image's dimensions first, then append headers, palette and pixel rows to a Writer strictly
 * in file order, so sizes and offsets are computed before the first byte goes out. They share the
 * info header and the row padding rule. Input rows run top-down and are walked from last to first,
 * because the files store the bottom row first.
 */
#include "formats.h"

#include <stdexcept>

namespace orvane::make_assets {

// Pixel values are positions in this table, and colourOf in icons.cpp returns the same positions,
// so reordering entries would recolour the icons.
const std::array<Rgb, 16> vgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00},
    {0x00, 0x80, 0x00},
    {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80},
    {0x80, 0x00, 0x80},
    {0x00, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

namespace {

class Writer {
  public:
    // Keeps only the low byte; the wider writers build on this to emit little-endian values, so
    // u16(0x1234) appends 34 then 12.
    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void quad(Rgb c) { // RGBQUAD: blue, green, red, reserved
        u8(c.b);
        u8(c.g);
        u8(c.r);
        u8(0);
    }
    std::vector<uint8_t> bytes;
};

constexpr uint32_t infoHeaderSize = 40;

void infoHeader(Writer& w, int width, int height, int bitCount, uint32_t imageSize, uint32_t colorsUsed) {
    w.u32(infoHeaderSize);
    w.u32(static_cast<uint32_t>(width));
    w.u32(static_cast<uint32_t>(height));
    w.u16(1); // planes
    w.u16(static_cast<uint32_t>(bitCount));
    w.u32(0); // BI_RGB
    w.u32(imageSize);
    w.u32(0); // no resolution stored, as Windows 3.x tools wrote it
    w.u32(0);
    // Zero stands for the full palette of the bit depth, 16 entries at 4 bits.
    w.u32(colorsUsed);
    w.u32(0);
}

// Rows are padded to whole 32-bit words.
constexpr int stride(int width, int bitCount) {
    // Rounds the bits up to whole words, then converts to bytes: 5 pixels at 8 bits give 71 / 32 =
    // 2 words, 8 bytes.
    return (width * bitCount + 31) / 32 * 4;
}

} // namespace

std::vector<uint8_t> encodeIcon16(const IndexedImage& image, const std::vector<bool>& transparent) {
    constexpr int size = 32;
    if (image.width != size || image.height != size || image.pixels.size() != size * size ||
        transparent.size() != size * size)
        throw std::invalid_argument("an icon is 32 x 32");
    const int xorStride = stride(size, 4);
    const int andStride = stride(size, 1);
    // Rows take 16 colour bytes and 4 mask bytes, so 20 * 32 = 640.
    const uint32_t bitsSize = static_cast<uint32_t>((xorStride + andStride) * size);
    const uint32_t imageSize = infoHeaderSize + 16 * 4 + bitsSize;

    Writer w;
    w.u16(0); // icon directory: reserved, type 1 (icon), one entry
    w.u16(1);
    w.u16(1);
    w.u8(size);
    w.u8(size);
    w.u8(16); // colour count
    w.u8(0);
    w.u16(1); // planes
    w.u16(4); // bits per pixel
    w.u32(imageSize);
    w.u32(6 + 16); // the image follows the one directory entry

    // The header's height counts the colour bits and the mask together.
    infoHeader(w, size, 2 * size, 4, bitsSize, 0);
    for (Rgb c : vgaPalette)
        w.quad(c);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; x += 2) {
            auto at = [&](int i) -> uint32_t {
                const size_t p = static_cast<size_t>(y * size + i);
                // Returns before the range check, so the index under a transparent pixel is
                // ignored and colour 0 is written.
                if (transparent[p]) return 0;
                if (image.pixels[p] >= 16)
                    throw std::invalid_argument("an icon pixel outside the 16 colours");
                return image.pixels[p];
            };
            // The left pixel takes the high four bits: indices 4 and 12 become 0x4C.
            w.u8(at(x) << 4 | at(x + 1));
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; x += 8) {
            uint32_t bits = 0;
            // Shifting left puts the leftmost of the eight pixels in the top bit.
            for (int i = 0; i < 8; ++i)
                bits = bits << 1 | (transparent[static_cast<size_t>(y * size + x + i)] ? 1u : 0u);
            w.u8(bits);
        }
    }
    return w.bytes;
}

std::vector<uint8_t> encodeBmp256(const IndexedImage& image, const std::array<Rgb, 256>& palette) {
    // Positive sizes are established first, so the casts to size_t cannot wrap.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        throw std::invalid_argument("pixel count does not match the size");
    const int rowBytes = stride(image.width, 8);
    const uint32_t bitsSize = static_cast<uint32_t>(rowBytes * image.height);
    constexpr uint32_t fileHeaderSize = 14;
    // 14 + 40 + 1024 = 1078 bytes precede the pixels.
    const uint32_t bitsOffset = fileHeaderSize + infoHeaderSize + 256 * 4;

    Writer w;
    w.u8('B');
    w.u8('M');
    w.u32(bitsOffset + bitsSize);
    w.u32(0);
    w.u32(bitsOffset);
    infoHeader(w, image.width, image.height, 8, bitsSize, 256);
    for (Rgb c : palette)
        w.quad(c);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x)
            w.u8(image.pixels[static_cast<size_t>(y * image.width + x)]);
        // Pads the row to the stride already counted in bitsSize; a width divisible by 4 adds
        // nothing.
        for (int x = image.width; x < rowBytes; ++x)
            w.u8(0);
    }
    return w.bytes;
}

} // namespace orvane::make_assets
