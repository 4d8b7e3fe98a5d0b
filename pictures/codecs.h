#pragma once
// Decoders for the formats the core does not read itself (PNG and JPEG inside bitmaps and icons). The Qt
// edge supplies them; without them such pictures are reported as unsupported.

#include "pictures/picture.h"
#include "pictures/result.h"

#include <cstdint>
#include <span>

namespace orvane::pictures {

struct Codecs {
    using Decoder = Result<Image> (*)(std::span<const uint8_t> bytes);
    Decoder png = nullptr;
    Decoder jpeg = nullptr;
};

} // namespace orvane::pictures
