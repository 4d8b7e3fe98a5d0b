#pragma once
// True colour down to a 256-entry palette: median cut for the palette, a few rounds of k-means to settle
// it, then Floyd-Steinberg error diffusion so the painted gradients do not band.

#include "formats.h"

#include <array>
#include <vector>

namespace orvane::make_assets {

struct Quantized {
    IndexedImage image;
    std::array<Rgb, 256> palette{};
};

// `rgb` holds width * height pixels, rows top-down.
Quantized quantize256(int width, int height, const std::vector<Rgb>& rgb);

} // namespace orvane::make_assets
