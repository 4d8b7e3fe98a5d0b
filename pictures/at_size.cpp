/*
 * Makes pixels by one of three routes: a metafile goes to the caller's draw function, a bitmap
 * without decoded images is decoded from its DIB, any other picture yields one of its images. Both
 * bitmap routes scale last, unless the natural size is asked for.
 */
#include "pictures/at_size.h"

#include "pictures/dib.h"
#include "pictures/scale.h"

#include <algorithm>
#include <cmath>

namespace orvane::pictures {

BoxSize boxFor(BoxSize natural, std::optional<BoxSize> fill, std::optional<int> within) {
    if (fill) return *fill;
    if (!within || (natural.width <= *within && natural.height <= *within)) return natural;
    const int side = *within;
    // The smaller ratio fits both sides: 400 x 100 within 200 takes 0.5, giving 200 x 50. For 1000
    // x 1 within 100 the height rounds to 0 and is raised to 1.
    const double scale = std::min(double(side) / natural.width, double(side) / natural.height);
    return {std::max(1, int(std::lround(natural.width * scale))),
            std::max(1, int(std::lround(natural.height * scale)))};
}

Result<Image> pixelsAtSize(const Picture& picture, const AtSize& size, DrawMetafile draw,
                           wmf::PlayReport* report) {
    if (picture.metafile) {
        int width = size.width, height = size.height;
        // At scale 1 the zeros go to draw as they are; at 1.5 a 100 x 50 drawing is asked for as
        // 150 x 75.
        if (width == 0 && height == 0 && size.deviceScale != 1) {
            width = std::max(1, int(std::lround(picture.width * size.deviceScale)));
            height = std::max(1, int(std::lround(picture.height * size.deviceScale)));
        }
        return draw(*picture.metafile, width, height, report);
    }
    const bool natural = size.width == 0 && size.height == 0;
    // A bitmap kept as its DIB alone (the display lets its decoded pixels go) is decoded from it again.
    if (picture.images.empty() && picture.dib) {
        Result<Image> decoded = decodePackedDib(*picture.dib);
        if (!decoded || natural) return decoded;
        return scaleImage(decoded.value(), size.width, size.height);
    }
    const Image& image = size.entryWidth <= 0 || size.entryHeight <= 0
                             ? picture.full()
                             : picture.nearest(size.entryWidth, size.entryHeight);
    if (natural) return image;
    return scaleImage(image, size.width, size.height);
}

std::optional<std::string> drawingWarning(const Picture& picture, const wmf::PlayReport& report) {
    // An incomplete report without an error gives no warning: the text comes from the error.
    if (picture.kind == PictureKind::Metafile && !report.complete && report.error)
        return report.error->message;
    return std::nullopt;
}

} // namespace orvane::pictures
