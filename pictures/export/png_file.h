#pragma once
// PNG output, tuned for speed: a thumbnail or render is written once and read a few times.

#include "pictures/export/byte_sink.h"
#include "pictures/picture.h"
#include "pictures/result.h"

namespace orvane::pictures {

// Writes the image as a PNG to the sink: a palette of 1 to 8 bits a pixel when it has at most 256 colours and
// none partly transparent (fully transparent ones through tRNS), else 8-bit RGBA when it has alpha and RGB
// when it is opaque. A sink that refuses a piece ends the write with an error.
Status writePng(const Image& image, const ByteSink& sink);

// How many threads one write may use for a large picture's bands: by default the processors this process
// may run on, at most eight. A program that writes several pictures at once gives each write its share; with
// one, a picture is compressed in one piece up to 16 MB of rows, as the one thread does that fastest. 0 is
// the default again.
void setPngThreads(unsigned threads);

namespace detail {
// The same, with the size of filtered rows up to which they are compressed in one piece, and above it the
// size of the bands they are compressed in through zlib, so that tests reach both ways on small pictures.
Status writePng(const Image& image, const ByteSink& sink, size_t wholeBytes, size_t stripBytes);
} // namespace detail

} // namespace orvane::pictures
