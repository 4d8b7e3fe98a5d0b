#pragma once
// A Windows metafile that draws one packed DIB at its own size: what Windows puts on the clipboard as
// CF_METAFILEPICT for a picture that is not a metafile.

#include "pictures/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::pictures {

// The largest width or height a metafile's 16-bit coordinates can carry.
inline constexpr int kMaxMetafileSide = 32767;

// A placeable metafile (96 units per inch, so its bounding box is the DIB's size in pixels) holding
// SetWindowOrg, SetWindowExt and one StretchDIBits record with SRCCOPY. Players that ignore the placeable
// header take the size from the window extent.
Result<std::vector<uint8_t>> metafileFromDib(std::span<const uint8_t> dib);

} // namespace orvane::pictures
