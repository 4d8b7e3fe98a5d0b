#pragma once
// Pictures as SVG or PDF through Cairo's vector surfaces: a metafile's shapes stay paths and its text stays
// text; a bitmap or an icon is embedded.

#include "pictures/export/byte_sink.h"
#include "pictures/picture.h"
#include "pictures/result.h"
#include "pictures/wmf/player.h"

namespace orvane::pictures::render {

enum class VectorFormat { Svg, Pdf };

// Writes the picture as one page of its natural size at 96 pixels per inch (0.75 pt a pixel in a PDF), or
// scaled to width x height pixels (0 x 0: natural; one of them 0: that side from the other, the aspect kept).
// A metafile's records that have no vector form (raster operations other than a plain copy, flood fills) are
// drawn as pixels at the page's size within it. Errors: TooManyPixels for a page over kMaxPixels, CannotWrite
// when the sink refused bytes. When report is given it says whether the whole metafile was drawn.
Status writeVector(const Picture& picture, VectorFormat format, int width, int height, const ByteSink& sink,
                   wmf::PlayReport* report = nullptr);

} // namespace orvane::pictures::render
