#pragma once
// Shared by the fuzz targets: read every pixel a decoder hands back, so that a buffer smaller than its
// stated size shows up under AddressSanitizer.

#include "pictures/picture.h"

#include <cstddef>
#include <cstdint>

namespace orvane::fuzz {

inline void touch(const pictures::Image& image) {
    if (!image.pixels) return;
    const size_t count = size_t(image.width) * size_t(image.height);
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += image.pixels[i];
    volatile uint32_t sink = sum;
    (void)sink;
}

} // namespace orvane::fuzz
