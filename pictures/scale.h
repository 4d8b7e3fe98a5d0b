#pragma once
// Smooth scaling for previews and thumbnails: the area average where a side shrinks, bilinear where it
// grows, the look of the preview box's smooth scaling.

#include "pictures/picture.h"
#include "pictures/result.h"

namespace orvane::pictures {

// The source scaled to width x height (aspect not kept). Straight alpha is weighted as premultiplied pixels
// would be, so a transparent pixel's colour never bleeds into its neighbours. Works a row at a time from the
// source: besides the result it holds a few rows, never a second copy of the picture. The same size gives
// the source back, sharing its pixels.
Result<Image> scaleImage(const Image& source, int width, int height);

} // namespace orvane::pictures
