#pragma once
// The seam between orvane-render and its drawing module (orvane-render-drawing.so): what the module hands
// the program, and the build it was made from, which the program checks before it calls anything. Program
// and module both include this header, and nothing else of either crosses to the other.

#include "pictures/export/byte_sink.h"
#include "pictures/picture.h"
#include "pictures/result.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/player.h"

#include <cstdint>
#include <string>

namespace orvane::render {

struct Drawing {
    // The metafile drawn onto a transparent picture of width x height; the report says what stopped it short.
    pictures::Result<pictures::Image> (*renderMetafile)(const pictures::wmf::Metafile& metafile, int width,
                                                        int height, pictures::wmf::PlayReport* report);
    // The picture as one SVG or PDF page of width x height pixels.
    pictures::Status (*writeVector)(const pictures::Picture& picture, bool pdf, int width, int height,
                                    const pictures::ByteSink& sink, pictures::wmf::PlayReport* report);
};

// What a side was built as. C++ types cross the seam, so the two sides must come from one build: the
// version, the seam's own number (raised when Drawing changes), and the sizes of what crosses it, which a
// change to the picture facility moves without anyone raising a number. Its layout never changes.
struct DrawingAbi {
    uint32_t seam;
    uint32_t sizes[6];
    char version[24];
};
inline constexpr DrawingAbi kDrawingAbi{1,
                                        {sizeof(Drawing), sizeof(pictures::Picture), sizeof(pictures::Image),
                                         sizeof(pictures::wmf::Metafile), sizeof(pictures::wmf::PlayReport),
                                         sizeof(pictures::ByteSink)},
                                        ORVANE_VERSION};

// What the module's one entry point returns: always its build first.
struct DrawingModule {
    DrawingAbi abi;
    Drawing drawing;
};
using DrawingEntry = const DrawingModule* (*)();
inline constexpr const char* kDrawingEntry = "orvane_render_drawing";

} // namespace orvane::render
