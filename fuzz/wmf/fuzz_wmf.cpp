// Metafiles: parsed, then drawn through the raster canvas as the viewer draws them: at a preview's small
// size, at the natural size (held to a low pixel cap, so that a run stays quick), and onto a target that
// is mirrored and moved off the canvas, so that scaled and flipped coordinates reach the rasteriser too;
// then once through the SVG writer and once through the PDF surface at a small page.
// Run with -timeout: a render that is slow in spite of the work budget is a finding.
#include "fuzz/fuzz_image.h"
#include "pictures/render/raster_canvas.h"
#include "pictures/render/vector.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/player.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The natural size's cap here: a quarter of a megapixel.
constexpr double kNaturalPixels = 1 << 18;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane::pictures;
    auto parsed = wmf::parseMetafile(std::vector<uint8_t>(data, data + size));
    if (!parsed.ok()) return 0;
    const wmf::Metafile& metafile = *parsed.value();

    if (auto small = render::renderMetafile(metafile, 64, 48); small.ok()) orvane::fuzz::touch(small.value());

    double w = metafile.width(), h = metafile.height();
    const double scale = std::min(1.0, std::sqrt(kNaturalPixels / (w * h)));
    const int nw = std::max(1, int(w * scale)), nh = std::max(1, int(h * scale));
    if (auto natural = render::renderMetafile(metafile, nw, nh); natural.ok())
        orvane::fuzz::touch(natural.value());

    std::vector<uint32_t> pixels(64 * 48, 0);
    render::RasterCanvas mirrored(pixels.data(), 64, 48, 64 * 4);
    wmf::playMetafile(metafile, mirrored, {90, -10, -120, 70});

    Picture picture;
    picture.kind = PictureKind::Metafile;
    picture.metafile = parsed.value();
    picture.width = metafile.width(), picture.height = metafile.height();
    const ByteSink discard = [](std::span<const uint8_t>) { return true; };
    for (const auto format : {render::VectorFormat::Svg, render::VectorFormat::Pdf})
        (void)render::writeVector(picture, format, 96, 72, discard);
    return 0;
}
