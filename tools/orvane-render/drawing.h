#pragma once
// What orvane-render draws metafiles and vector pages with: a module of its own (orvane-render-drawing.so),
// loaded the first time a file needs it, so that a bitmap's thumbnail maps none of the drawing libraries.

#include "pictures/export/byte_sink.h"
#include "pictures/picture.h"
#include "pictures/result.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/player.h"

namespace orvane::render {

struct Drawing {
    // The metafile drawn onto a transparent picture of width x height; the report says what stopped it short.
    pictures::Result<pictures::Image> (*renderMetafile)(const pictures::wmf::Metafile& metafile, int width,
                                                        int height, pictures::wmf::PlayReport* report);
    // The picture as one SVG or PDF page of width x height pixels.
    pictures::Status (*writeVector)(const pictures::Picture& picture, bool pdf, int width, int height,
                                    const pictures::ByteSink& sink, pictures::wmf::PlayReport* report);
};

// The module's one entry point.
using DrawingEntry = const Drawing* (*)();
inline constexpr const char* kDrawingEntry = "orvane_render_drawing";

// The module, loaded once (thread-safe): beside the program (a build tree), else where it is installed.
pictures::Result<const Drawing*> drawing();

} // namespace orvane::render
