#pragma once
// The About window's portrait: a painted head and shoulders of a made-up man, 166 x 264 pixels,
// reduced to 256 colours.

#include <cstdint>
#include <vector>

namespace orvane::make_assets {

constexpr int portraitWidth = 166;
constexpr int portraitHeight = 264;

std::vector<uint8_t> portraitBitmap(); // a whole 8-bit BMP file

} // namespace orvane::make_assets
