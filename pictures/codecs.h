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

struct Codecs {
    using Decoder = Result<Image> (*)(std::span<const uint8_t> bytes);
    Decoder png = &decodePng;
    Decoder jpeg = &decodeJpeg;
};

} // namespace orvane::pictures
