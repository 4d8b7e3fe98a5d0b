// Metafiles: parsed, then played to the end onto a canvas that draws nothing, small enough that bounds on
// canvas pixels matter, and once onto a large one so that scaled coordinates are exercised too.
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/player.h"
#include "pictures/wmf/recording_canvas.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane::pictures::wmf;
    auto parsed = parseMetafile(std::vector<uint8_t>(data, data + size));
    if (!parsed.ok()) return 0;
    const Metafile& metafile = *parsed.value();
    RecordingCanvas small(64, 48, false);
    playMetafile(metafile, small, {0, 0, 64, 48});
    RecordingCanvas large(4000, 3000, false);
    playMetafile(metafile, large, {-100, 50, 4000, -3000});
    return 0;
}
