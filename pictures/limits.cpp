// The pixel-count test and its message.

#include "pictures/limits.h"

namespace orvane::pictures {

std::string sizeText(uint64_t width, uint64_t height) {
    return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

Error tooManyPixels(uint64_t width, uint64_t height) {
    return Error{ErrorKind::TooManyPixels, "picture too large: " + sizeText(width, height) + " pixels"};
}

std::optional<Error> checkPixelCount(uint64_t width, uint64_t height) {
    // The test divides the cap by the width, so a side of 0 passes. 16384 × 16384 is exactly the
    // cap and fits; 16385 × 16384 gets the error.
    if (pixelCountFits(width, height)) return std::nullopt;
    return tooManyPixels(width, height);
}

} // namespace orvane::pictures
