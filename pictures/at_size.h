#pragma once
// A picture at a size: the one way the preview box, the picture window, the clipboard and orvane-render turn
// a picture into pixels for a box. No Qt and no Cairo here: a metafile is drawn by the raster canvas the
// caller has, linked or loaded from orvane-render's drawing module.

#include "pictures/picture.h"
#include "pictures/result.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/player.h"

#include <optional>
#include <string>

namespace orvane::pictures {

// The metafile drawn onto transparent pixels of width x height (0 x 0: its natural size); the report, when
// given, says what stopped it short.
using DrawMetafile = Result<Image> (*)(const wmf::Metafile& metafile, int width, int height,
                                       wmf::PlayReport* report);

struct AtSize {
    // The box in device pixels, filled with the aspect not kept; 0 x 0: the natural size, the picture's own
    // pixels unscaled.
    int width = 0, height = 0;
    // Device pixels to a logical one, for a drawing at its natural size: drawn that much larger it stays
    // sharp. A bitmap's pixel is one logical pixel whatever the screen.
    double deviceScale = 1;
    // For an icon, the entry nearest this size; none (a side of 0): its full entry.
    int entryWidth = 0, entryHeight = 0;
};

// The box a picture of natural size fills when asked: fill's width x height, else fitted within side x side
// (the aspect kept, never enlarged, never below one pixel), else its natural size itself.
struct BoxSize {
    int width = 0, height = 0;
};
BoxSize boxFor(BoxSize natural, std::optional<BoxSize> fill, std::optional<int> within);

// The picture's pixels at that size: a metafile drawn at it (never a drawing's pixels scaled), a bitmap
// smoothly scaled from its one decoded copy (decoded from its DIB when that is all it keeps). Errors: the
// decoder's, the canvas's, the scaler's (a bitmap with no pixels cannot be scaled).
Result<Image> pixelsAtSize(const Picture& picture, const AtSize& size, DrawMetafile draw,
                           wmf::PlayReport* report = nullptr);

// What a picture drawn at a size is written with all the same: a drawing stopped at its bound, or a file
// cut short. Nothing for a bitmap or a whole drawing.
std::optional<std::string> drawingWarning(const Picture& picture, const wmf::PlayReport& report);

} // namespace orvane::pictures
