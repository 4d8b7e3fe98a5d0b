#pragma once
// Writers for what the clipboard hands over: a BMP file around a packed DIB, and a 32-bpp DIB made from
// decoded pixels. Pure bytes; nothing here draws.

#include "pictures/export/byte_sink.h"
#include "pictures/picture.h"
#include "pictures/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::pictures {

// What a writer needs to know of a packed DIB it wraps.
struct DibLayout {
    int width = 0;
    int height = 0;          // rows, whichever way they run
    uint32_t bitsOffset = 0; // info header + masks after a 40-byte header + colour table
};

// Reads the layout of a packed DIB, checking that its headers and colour table lie inside it.
Result<DibLayout> readDibLayout(std::span<const uint8_t> dib);

// The 14-byte BITMAPFILEHEADER followed by the DIB exactly as given, written to the sink in two pieces; a
// refusing sink gives CannotWrite.
Status writeBmpFile(std::span<const uint8_t> dib, const ByteSink& sink);
// The same, in one buffer.
Result<std::vector<uint8_t>> bmpFileFromDib(std::span<const uint8_t> dib);

// A bottom-up 32-bpp DIB of the image: a BITMAPINFOHEADER with BI_RGB when the image is opaque, a
// BITMAPV5HEADER with an alpha mask when it is not (the form Windows gives a bitmap with alpha).
Result<std::vector<uint8_t>> dibFromImage(const Image& image);

} // namespace orvane::pictures
