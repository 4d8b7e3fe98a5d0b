#pragma once
// The two file layouts the assets are written in: a Windows 3.x icon (one 32 x 32 entry, 4 bits per pixel)
// and an uncompressed 8-bit BMP. Both are written bottom-up, as Windows writes them.

#include <array>
#include <cstdint>
#include <vector>

namespace orvane::make_assets {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Palette indices, one byte per pixel, rows top-down.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The standard 16-colour palette of Windows, in its usual order.
extern const std::array<Rgb, 16> vgaPalette;

// `transparent` holds one flag per pixel (rows top-down); a set flag becomes a set AND-mask bit over
// colour 0, so the ground shows through. The image must be 32 x 32 with indices below 16.
std::vector<uint8_t> encodeIcon16(const IndexedImage& image, const std::vector<bool>& transparent);

// A whole BMP file with a 256-entry palette.
std::vector<uint8_t> encodeBmp256(const IndexedImage& image, const std::array<Rgb, 256>& palette);

} // namespace orvane::make_assets
