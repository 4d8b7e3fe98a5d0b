// The pixel-count test and its message.

#include "pictures/limits.h"

namespace orvane::pictures {

std::string sizeText(uint64_t width, uint64_t height) {
    return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

std::optional<Error> checkPixelCount(uint64_t width, uint64_t height) {
    if (pixelCountFits(width, height)) return std::nullopt;
    return Error{ErrorKind::TooManyPixels, "picture too large: " + sizeText(width, height) + " pixels"};
}

} // namespace orvane::pictures
