/*
 * Draws a metafile into an image with straight alpha: the size is settled, clear pixels are
 * allocated, the player draws into them through a canvas that borrows the buffer, and the result
 * is divided by its alpha in place. The pixels stay premultiplied until the canvas is gone, since
 * Cairo works in that form. A bad size or a lack of memory for the pixels comes back as an Error
 * before anything is drawn.
 */
#include "pictures/render/raster.h"

#include "pictures/render/raster_canvas.h"

#include "pictures/limits.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace orvane::pictures::render {

namespace {

cairo_surface_t* surfaceFor(uint32_t* pixels, int width, int height, int stride) {
    // The sides are bounded before width * 4 is worked out, so the product cannot overflow: at
    // most 32767 * 4 = 131068.
    if (!pixels || width <= 0 || height <= 0 || width > kMaxCanvasSide || height > kMaxCanvasSide ||
        stride < width * 4 || stride % 4 != 0)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                             CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

} // namespace

detail::RasterTarget::RasterTarget(uint32_t* pixels, int width, int height, int stride)
    : surface(surfaceFor(pixels, width, height, stride)) {
    // An unusable buffer still gets a context (on a pixel of its own), so that the canvas draws nothing.
    cairo_surface_t* target = surface ? surface : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cr = cairo_create(target);
    // The context keeps its own reference, so the one-pixel surface lives until cairo_destroy.
    if (!surface) cairo_surface_destroy(target);
}

detail::RasterTarget::~RasterTarget() {
    cairo_destroy(cr);
    if (surface) {
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }
}

// RasterTarget is the first base, so cr and surface exist before CairoCanvas takes them and
// outlive it. A refused buffer gives a 0 x 0 canvas.
RasterCanvas::RasterCanvas(uint32_t* pixels, int width, int height, int stride)
    : RasterTarget(pixels, width, height, stride),
      CairoCanvas(cr, surface ? width : 0, surface ? height : 0) {}

void RasterCanvas::flush() {
    if (surface) cairo_surface_flush(surface);
}

bool unpremultiply(uint32_t* pixels, size_t count) {
    // A drawing is mostly runs of untouched (0, transparent) and fully painted (opaque) pixels, which stay as
    // they are: they are passed over four at a time, and only the edges between them are divided out.
    bool alpha = false;
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const uint32_t* p = pixels + k;
        // ANDed together, the top byte is 255 only if all four alphas are; ORed, the word is 0
        // only if all four pixels are.
        if ((p[0] & p[1] & p[2] & p[3]) >> 24 == 255) continue;
        alpha = true;
        if ((p[0] | p[1] | p[2] | p[3]) == 0) continue;
        for (size_t i = k; i < k + 4; ++i)
            pixels[i] = unpremultiplied(pixels[i]);
    }
    // The last 0 to 3 pixels: of 10, the groups take 8 and this loop 2.
    for (; k < count; ++k) {
        alpha = alpha || pixels[k] >> 24 != 255;
        pixels[k] = unpremultiplied(pixels[k]);
    }
    return alpha;
}

Result<CanvasSize> canvasSize(int naturalWidth, int naturalHeight, int width, int height) {
    if (width < 0 || height < 0) return Error{ErrorKind::Unsupported, "a picture size cannot be negative"};
    if (width == 0 && height == 0) {
        width = naturalWidth, height = naturalHeight;
    } else if (width == 0) {
        // A 400 x 300 picture asked for at height 150 gets width 150 * 400 / 300 = 200. The outer
        // max keeps a very thin picture one pixel wide.
        width = std::max(1, int(std::lround(double(height) * naturalWidth / std::max(1, naturalHeight))));
    } else if (height == 0) {
        height = std::max(1, int(std::lround(double(width) * naturalHeight / std::max(1, naturalWidth))));
    }
    if (width <= 0 || height <= 0) width = height = 1;
    // Both limits are needed: 40000 x 1 has few pixels but too long a side.
    if (!pixelCountFits(uint64_t(width), uint64_t(height)) || width > kMaxCanvasSide ||
        height > kMaxCanvasSide)
        return tooManyPixels(uint64_t(width), uint64_t(height));
    return CanvasSize{width, height};
}

Result<std::shared_ptr<uint32_t[]>> clearPixels(CanvasSize size) {
    const size_t count = size_t(size.width) * size_t(size.height);
    std::shared_ptr<uint32_t[]> pixels;
    try {
        pixels = allocateClearPixels(count);
    } catch (const std::bad_alloc&) {
        return Error{ErrorKind::TooManyPixels,
                     "not enough memory for a picture of " + sizeText(size.width, size.height) + " pixels"};
    }
    return pixels;
}

Result<Image> renderMetafile(const wmf::Metafile& metafile, int width, int height, wmf::PlayReport* report) {
    const Result<CanvasSize> size = canvasSize(metafile.width(), metafile.height(), width, height);
    if (!size) return size.error();
    width = size.value().width, height = size.value().height;
    Result<std::shared_ptr<uint32_t[]>> pixels = clearPixels(size.value());
    if (!pixels) return pixels.error();
    Image image;
    image.width = width, image.height = height;
    image.pixels = std::move(pixels).value();
    wmf::PlayReport played;
    {
        // The block ends the canvas before the pixels are read below: its destructor flushes what
        // Cairo still holds into them.
        RasterCanvas canvas(image.pixels.get(), width, height, width * 4);
        played = wmf::playMetafile(metafile, canvas, {0, 0, double(width), double(height)});
    }
    if (report) *report = played;
    image.hasAlpha = unpremultiply(image.pixels.get(), size_t(width) * size_t(height));
    image.bitCount = 32;
    return image;
}

} // namespace orvane::pictures::render
