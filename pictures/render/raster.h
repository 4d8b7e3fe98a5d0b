#pragma once
// Metafiles drawn into pixels through the one raster canvas (Cairo image surfaces, FreeType text), for
// callers that need no Cairo of their own: the canvas itself is in raster_canvas.h.

#include "pictures/picture.h"
#include "pictures/result.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/player.h"

#include <cstdint>
#include <memory>

namespace orvane::pictures::render {

// The largest side an image canvas takes (Cairo's own limit).
inline constexpr int kMaxCanvasSide = 32767;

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
