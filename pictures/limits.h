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

// Compressed data (run-length, Huffman, a JPEG stream) may claim up to this many pixels whatever its length,
// and more only in proportion to it.
inline constexpr size_t kCompressedPixelsFree = size_t(1) << 24;
inline constexpr size_t kCompressedPixelsPerByte = 4096;
// A progressive JPEG may repeat its scans; real files have about ten, a hostile one thousands, each a pass
// over the whole picture.
inline constexpr int kMaxJpegScans = 256;

// An ICC profile inside a bitmap larger than this is not used (real ones are a few KB, a printer's with
// large tables a few MB): Little CMS would parse and hold all of it.
inline constexpr size_t kMaxColourProfileBytes = size_t(4) << 20;

// An OS/2 bitmap array's chain is read for at most this many bitmaps (real ones hold a few, one per display).
inline constexpr size_t kMaxBitmapArrayEntries = 512;

// Icon directories hold at most this many entries (the count field is 16 bits anyway).
inline constexpr size_t kMaxIconEntries = 512;

// Metafiles. Records beyond this many are not read (a file that size would take far longer than any viewer
// may stall).
inline constexpr size_t kMaxRecords = 2'000'000;
// The natural size is scaled down, aspect kept, to fit these; a box-sized render is not limited by them.
inline constexpr int kMaxNaturalSide = 16384;
inline constexpr long long kMaxNaturalPixels = 1LL << 25;
// What one play may hold, so that a small hostile file costs little memory.
inline constexpr size_t kMaxObjectSlots = 65535;       // an object index is 16 bits
inline constexpr size_t kMaxSavedStates = 4096;        // SaveDC depth
inline constexpr size_t kMaxPointsPerRecord = 1 << 20; // poly records, region scans, flattened curves
inline constexpr size_t kMaxRegionRects = 1 << 16;     // one region
inline constexpr size_t kMaxCachedFonts = 512;         // fonts a canvas keeps resolved, then begins afresh
inline constexpr uint64_t kMaxBitmapPixels = uint64_t(1) << 23; // one bitmap or pattern, decoded
// The drawing work of one render, in units of about a nanosecond of the raster canvas: a record costs 1, a
// point 1, a decoded pixel 1, and each drawing what the rasteriser does with it inside the canvas and the
// clip (its edges times the scan lines they cross there, the pixels it covers). A render may spend
// kMaxWork, and kWorkPerCanvasPixel more for each pixel of its canvas, up to kMaxWorkOfAnyCanvas: about a
// second at preview sizes, a few seconds at the largest natural size.
inline constexpr uint64_t kMaxWork = 800'000'000;
inline constexpr uint64_t kWorkPerCanvasPixel = 64;
inline constexpr uint64_t kMaxWorkOfAnyCanvas = 3'000'000'000;

// Whether width x height pixels stay within the cap, without overflow whatever the sides.
constexpr bool pixelCountFits(uint64_t width, uint64_t height, uint64_t cap = kMaxPixels) {
    return width == 0 || height <= cap / width;
}

// A picture's size as messages give it: "W × H".
std::string sizeText(uint64_t width, uint64_t height);

// The error for a picture over a pixel bound: "picture too large: 70000 × 70000 pixels".
Error tooManyPixels(uint64_t width, uint64_t height);

// Nothing when the picture fits kMaxPixels; otherwise tooManyPixels.
std::optional<Error> checkPixelCount(uint64_t width, uint64_t height);

} // namespace orvane::pictures
