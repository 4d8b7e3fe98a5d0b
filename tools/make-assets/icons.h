#pragma once
// The program's two icons, drawn pixel by pixel in the 16 standard colours.

#include <cstdint>
#include <vector>

namespace orvane::make_assets {

std::vector<uint8_t> eyeIcon();  // the program's icon: fully opaque, on white
std::vector<uint8_t> tickIcon(); // the support window's icon: on a transparent ground

} // namespace orvane::make_assets
