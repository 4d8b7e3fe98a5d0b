/*
 * Works out the pixel size a bitmap is embedded at, makes the copy of that size and hashes pixels
 * so that a repeated bitmap can be recognised.
 */
#include "pictures/render/embedded.h"

#include "pictures/scale.h"

#include <algorithm>

namespace orvane::pictures::render {

EmbeddedSize embeddedSize(const Image& image, const wmf::RectF& src, const wmf::RectF& dst) {
    auto side = [](int own, double part, double shown) {
        // A zero or NaN source side gives no scale to work from, so the bitmap keeps its own size.
        if (!(std::abs(part) > 0)) return own;
        const double wanted = std::ceil(2 * std::abs(shown) / std::abs(part) * own);
        // With own 1000 and part 1000, shown 100 gives 200, shown 500 or more gives 1000.
        return wanted >= own ? own : std::max(1, int(wanted));
    };
    return {side(image.width, src.width, dst.width), side(image.height, src.height, dst.height)};
}

uint64_t pixelDigest(const Image& image) {
    // Two pixels at a time, multiplied in and folded down so that every bit reaches the whole digest.
    uint64_t h = 0xcbf29ce484222325ull ^ (uint64_t(uint32_t(image.width)) << 32 | uint32_t(image.height));
    auto mix = [&](uint64_t word) {
        h = (h ^ word) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    };
    const size_t count = size_t(image.width) * size_t(image.height);
    const uint32_t* p = image.pixels.get();
    size_t k = 0;
    for (; k + 2 <= count; k += 2)
        mix(uint64_t(p[k]) << 32 | p[k + 1]);
    if (k < count) mix(p[k]);
    return h;
}

Image embedded(const Image& image, EmbeddedSize size) {
    if (size.width == image.width && size.height == image.height) return image;
    Result<Image> scaled = scaleImage(image, size.width, size.height);
    // A failed scaling yields an empty image instead of an error.
    return scaled ? std::move(scaled).value() : Image{};
}

} // namespace orvane::pictures::render
