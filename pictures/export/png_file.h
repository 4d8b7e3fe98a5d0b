#pragma once
// PNG output, tuned for speed: a thumbnail or render is written once and read a few times.

#include "pictures/export/byte_sink.h"
#include "pictures/picture.h"
#include "pictures/result.h"

namespace orvane::pictures {

// Writes the image as an 8-bit PNG (RGBA when it has alpha, RGB when it is opaque) to the sink, row by row
// from the image itself. A sink that refuses a piece ends the write with an error.
Status writePng(const Image& image, const ByteSink& sink);

} // namespace orvane::pictures
