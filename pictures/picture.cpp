#include "pictures/picture.h"

#include <cstdlib>

namespace orvane::pictures {

namespace {
const Image emptyImage{};

long long area(const Image& image) {
    return 1LL * image.width * image.height;
}
} // namespace

std::shared_ptr<uint32_t[]> allocatePixels(size_t count) {
    // No value-initialisation: zeroing a large buffer would cost as much as decoding into it.
    return std::shared_ptr<uint32_t[]>(new uint32_t[count]);
}

const Image& Picture::full() const {
    if (images.empty()) return emptyImage;
    const Image* best = &images.front();
    for (const Image& image : images) {
        if (area(image) > area(*best) || (area(image) == area(*best) && image.bitCount > best->bitCount))
            best = &image;
    }
    return *best;
}

const Image& Picture::nearest(int width, int height) const {
    if (images.empty()) return emptyImage;
    const Image* best = &images.front();
    auto distance = [&](const Image& image) {
        return std::abs(image.width - width) + std::abs(image.height - height);
    };
    for (const Image& image : images) {
        const int d = distance(image), bestD = distance(*best);
        if (d < bestD || (d == bestD && image.bitCount > best->bitCount)) best = &image;
    }
    return *best;
}

} // namespace orvane::pictures
