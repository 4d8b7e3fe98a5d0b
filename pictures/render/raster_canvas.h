#pragma once
// The raster canvas: the Cairo canvas over a caller's pixels.

#include "pictures/render/cairo_canvas.h"
#include "pictures/render/raster.h"

#include <cstdint>

namespace orvane::pictures::render {

namespace detail {
// The surface and context a raster canvas draws with, made before the canvas itself.
struct RasterTarget {
    RasterTarget(uint32_t* pixels, int width, int height, int stride);
    ~RasterTarget();
    RasterTarget(const RasterTarget&) = delete;
    RasterTarget& operator=(const RasterTarget&) = delete;
    cairo_surface_t* surface = nullptr; // nullptr when Cairo refused the buffer
    cairo_t* cr = nullptr;
};
} // namespace detail

// The canvas over a caller's pixels: width x height premultiplied ARGB32 (Cairo's format: 0xAARRGGBB in
// native byte order, each colour already multiplied by its alpha), rows stride bytes apart (a multiple of 4).
class RasterCanvas final : private detail::RasterTarget, public CairoCanvas {
  public:
    RasterCanvas(uint32_t* pixels, int width, int height, int stride);
    ~RasterCanvas() override = default;
    RasterCanvas(const RasterCanvas&) = delete;
    RasterCanvas& operator=(const RasterCanvas&) = delete;

    // False when Cairo refused the buffer (a size over kMaxCanvasSide, a bad stride); it then draws nothing.
    bool ok() const { return surface != nullptr; }
    // Makes every drawing so far visible in the pixels.
    void flush();
};

} // namespace orvane::pictures::render
