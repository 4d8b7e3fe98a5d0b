#pragma once
// Metafiles drawn into pixels through the one raster canvas (Cairo image surfaces, FreeType text).

#include "pictures/picture.h"
#include "pictures/render/cairo_canvas.h"
#include "pictures/result.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/player.h"

#include <cstdint>
#include <memory>

namespace orvane::pictures::render {

// The largest side an image canvas takes (Cairo's own limit).
inline constexpr int kMaxCanvasSide = 32767;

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

struct CanvasSize {
    int width = 0, height = 0;
};
// The size a picture of natural size is drawn at when asked for width x height: 0 x 0 its natural size, one
// of them 0 that side from the other with the aspect kept, never below 1 x 1. Errors: Unsupported for a
// negative side, TooManyPixels past kMaxPixels or kMaxCanvasSide.
Result<CanvasSize> canvasSize(int naturalWidth, int naturalHeight, int width, int height);
// Transparent pixels for a canvas of that size; TooManyPixels when the memory is not there.
Result<std::shared_ptr<uint32_t[]>> clearPixels(CanvasSize size);

// The metafile's frame drawn onto a transparent image of width x height device pixels (0 x 0: its natural
// size; one of them 0: that side from the other, the aspect kept). Errors: TooManyPixels past kMaxPixels or
// kMaxCanvasSide. When report is given it says whether the whole metafile was drawn, or which bound stopped
// it.
Result<Image> renderMetafile(const wmf::Metafile& metafile, int width, int height,
                             wmf::PlayReport* report = nullptr);

// Turns premultiplied ARGB32 pixels into straight ones in place; true when any is not opaque.
bool unpremultiply(uint32_t* pixels, size_t count);

} // namespace orvane::pictures::render
