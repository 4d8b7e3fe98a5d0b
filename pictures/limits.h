#pragma once
// The bounds every decoder holds untrusted files to, and the one test of a picture's pixel count.

#include "pictures/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane::pictures {

// Files larger than this are refused before a byte is read.
inline constexpr size_t kMaxFileBytes = size_t(512) << 20;
// Decoded pictures over 2^28 pixels (1 GiB of ARGB32) are refused: 16384 x 16384 still fits.
inline constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// Icon directories hold at most this many entries (the count field is 16 bits anyway).
inline constexpr size_t kMaxIconEntries = 512;

// Whether width x height pixels stay within the cap, without overflow whatever the sides.
constexpr bool pixelCountFits(uint64_t width, uint64_t height, uint64_t cap = kMaxPixels) {
    return width == 0 || height <= cap / width;
}

// A picture's size as messages give it: "W × H".
std::string sizeText(uint64_t width, uint64_t height);

// Nothing when the picture fits kMaxPixels; otherwise the error that says so
// ("picture too large: 70000 × 70000 pixels").
std::optional<Error> checkPixelCount(uint64_t width, uint64_t height);

} // namespace orvane::pictures
