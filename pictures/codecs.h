#pragma once
// Decoders for the compressed streams a bitmap or icon may carry (PNG and JPEG), read in the core through
// libspng and libjpeg-turbo. A caller may swap one out (tests do); a null decoder reports such pictures as
// unsupported.

#include "pictures/picture.h"
#include "pictures/result.h"

#include <cstdint>
#include <span>

namespace orvane::pictures {

// A PNG stream into straight ARGB pixels; the pixel cap is checked from its header before any allocation.
Result<Image> decodePng(std::span<const uint8_t> bytes);
// Whether the bytes start with the PNG signature.
bool isPngStream(std::span<const uint8_t> bytes);
// A JPEG stream (JFIF, Adobe, CMYK) into opaque pixels, with the same cap.
Result<Image> decodeJpeg(std::span<const uint8_t> bytes);

// The width and height a PNG or JPEG stream states, read from its headers alone (no pixel is decoded), so
// that a caller can weigh a decode before it runs.
struct StreamSize {
    uint64_t width = 0, height = 0;
};
Result<StreamSize> readPngSize(std::span<const uint8_t> bytes);
Result<StreamSize> readJpegSize(std::span<const uint8_t> bytes);

struct Codecs {
    using Decoder = Result<Image> (*)(std::span<const uint8_t> bytes);
    using Sizer = Result<StreamSize> (*)(std::span<const uint8_t> bytes);
    Decoder png = &decodePng;
    Decoder jpeg = &decodeJpeg;
    Sizer pngSize = &readPngSize;
    Sizer jpegSize = &readJpegSize;
};

} // namespace orvane::pictures
