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

// `rgb` holds width * height pixels, rows top-down. `weights`, when given, one a pixel, says how much each
// pixel counts in choosing the palette: a face wants more of the 256 colours than its share of the area.
Quantized quantize256(int width, int height, const std::vector<Rgb>& rgb,
                      const std::vector<uint32_t>& weights = {});

} // namespace orvane::make_assets
