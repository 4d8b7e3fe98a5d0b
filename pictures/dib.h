#pragma once
// Device-independent bitmaps: every header Windows and OS/2 define, every depth and compression.
//
// What the decoder shows where files leave it open:
// - Pixels that run-length (or Huffman) data never sets are transparent: GDI leaves them untouched.
// - Uncompressed bits cut short are refused ("the bitmap data is cut short"), as Windows refuses such a
//   file; only the last row's padding may be missing. Run-length data that stops early ends the bitmap.
// - 32-bpp BI_RGB uses its fourth byte as alpha only when some pixel's is non-zero (as browsers do); a
//   32-bit alpha mask whose every value is zero is taken as unused, a 16-bit one is kept as stored (the BMP
//   Suite's reference); otherwise pictures without an alpha mask are opaque.
// - V4 and V5 colour spaces (an embedded profile, calibrated end points and gammas) are shown in sRGB; a
//   linked profile is never opened (dib_colour.h).
// - Colour table indices past the table give black; channels of any width are scaled to 0..255.
// - Pictures over kMaxPixels are refused, and so are compressed ones past 16M pixels that have less than
//   a byte of data per 4096 pixels.

#include "pictures/codecs.h"
#include "pictures/picture.h"
#include "pictures/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::pictures {

// A BMP file: the 14-byte "BM" file header, then a packed DIB. The Picture keeps the packed DIB's bytes. An
// OS/2 bitmap array ("BA") gives its largest bitmap, of those the deepest.
Result<Picture> decodeBmpFile(std::span<const uint8_t> file, const Codecs& codecs = {});
// The same, taking over the file's buffer: the kept DIB is that buffer less its file header, not a copy
// (for a 100 MB bitmap the copy would cost as much as the decode).
Result<Picture> decodeBmpFile(std::vector<uint8_t>&& file, const Codecs& codecs = {});

// A packed DIB: info header, masks, colour table, then the bits straight after.
Result<Image> decodePackedDib(std::span<const uint8_t> dib, const Codecs& codecs = {});

// An icon or cursor entry's DIB: the header's height counts the XOR and the AND mask together; the AND mask
// (1 bpp, after the XOR bits) makes pixels transparent, except in a 32-bpp entry whose alpha is not all zero.
Result<Image> decodeIconDib(std::span<const uint8_t> dib);

} // namespace orvane::pictures
