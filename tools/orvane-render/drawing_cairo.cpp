// orvane-render's drawing module: metafiles and vector pages through the picture facility's Cairo canvas.

#include "tools/orvane-render/drawing_seam.h"

#include "pictures/render/raster.h"
#include "pictures/render/vector.h"

namespace orvane::render {

namespace {

// Its signature must match the pointer in Drawing, as must that of writeVector below.
pictures::Result<pictures::Image> renderMetafile(const pictures::wmf::Metafile& metafile, int width,
                                                 int height, pictures::wmf::PlayReport* report) {
    return pictures::render::renderMetafile(metafile, width, height, report);
}

pictures::Status writeVector(const pictures::Picture& picture, bool pdf, int width, int height,
                             const pictures::ByteSink& sink, pictures::wmf::PlayReport* report) {
    return pictures::render::writeVector(
        picture, pdf ? pictures::render::VectorFormat::Pdf : pictures::render::VectorFormat::Svg, width,
        height, sink, report);
}

// The build description is compiled into the module here, with the type sizes this side sees, so
// the program can compare it with its own.
const DrawingModule kModule{kDrawingAbi, {&renderMetafile, &writeVector}};

} // namespace

} // namespace orvane::render

// C linkage keeps the name unmangled, so dlsym finds it by the text in kDrawingEntry; default
// visibility keeps it exported.
extern "C" __attribute__((visibility("default"))) const orvane::render::DrawingModule*
orvane_render_drawing() {
    return &orvane::render::kModule;
}
