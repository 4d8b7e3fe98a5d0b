#include "pictures/picture.h"

#include <cstdlib>

namespace orvane::pictures {

namespace {
const Image emptyImage{};
}

const Image& Picture::full() const {
    if (images.empty()) return emptyImage;
    const Image* best = &images.front();
    for (const Image& image : images) {
        const long long area = 1LL * image.width * image.height;
        const long long bestArea = 1LL * best->width * best->height;
        if (area > bestArea) best = &image;
    }
    return *best;
}

const Image& Picture::nearest(int width, int height) const {
    if (images.empty()) return emptyImage;
    const Image* best = &images.front();
    auto distance = [&](const Image& image) {
        return std::abs(image.width - width) + std::abs(image.height - height);
    };
    for (const Image& image : images)
        if (distance(image) < distance(*best)) best = &image;
    return *best;
}

} // namespace orvane::pictures
