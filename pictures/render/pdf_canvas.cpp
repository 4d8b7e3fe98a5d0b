#include "pictures/render/pdf_canvas.h"

#include <algorithm>
#include <cstring>

namespace orvane::pictures::render {

using namespace orvane::pictures::wmf;

PdfCanvas::~PdfCanvas() {
    tiles_.forEach([](cairo_surface_t*& s) { cairo_surface_destroy(s); });
    images_.forEach([](cairo_surface_t*& s) { cairo_surface_destroy(s); });
}

// A vector surface holds every image it is given until the page is written, and a new surface of the same
// pixels is another image there: a pattern or a bitmap drawn again reuses the surface made the first time.
cairo_surface_t* PdfCanvas::patternTile(const Image& tile) {
    // Tiles lie from the canvas origin: of a tile larger than the page only the page's part ever shows.
    const EmbeddedSize shown{std::min(tile.width, width_), std::min(tile.height, height_)};
    cairo_surface_t** held = tiles_.find(tile, shown);
    if (!held) {
        work_ += uint64_t(shown.width) * uint64_t(shown.height) * kEmbeddedPixelWork + kHeldImageWork;
        held = &tiles_.add(tile, shown, opaqueSurface(tile, 0, shown.height, shown.width));
    }
    return cairo_surface_reference(*held);
}

cairo_surface_t* PdfCanvas::imageSurface(const Image& image, const RectF& src, const RectF& dst, double& fx,
                                         double& fy) {
    // Embedded at the density the page shows it at.
    const EmbeddedSize size = embeddedSize(image, src, dst);
    cairo_surface_t** held = images_.find(image, size);
    if (!held) {
        const Image shown = embedded(image, size);
        if (!shown.pixels) return nullptr;
        work_ += uint64_t(image.width) * uint64_t(image.height) * kEmbeddedPixelWork + kHeldImageWork;
        held = &images_.add(image, size, opaqueSurface(shown));
    }
    fx = double(size.width) / image.width, fy = double(size.height) / image.height;
    return cairo_surface_reference(*held);
}

uint64_t PdfCanvas::takeWork() {
    const uint64_t spent = work_;
    work_ = 0;
    return spent;
}

void PdfCanvas::showGlyphs(cairo_t* c, const std::vector<cairo_glyph_t>& glyphs, const std::string& utf8,
                           const std::vector<cairo_text_cluster_t>& clusters) {
    // Glyphs with their characters, so that a PDF's reader finds and copies the real text.
    cairo_show_text_glyphs(c, utf8.data(), int(utf8.size()), glyphs.data(), int(glyphs.size()),
                           clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
}

void PdfCanvas::paintPatch(const Patch& patch) {
    if (patch.width <= 0 || patch.height <= 0 ||
        patch.pixels.size() < size_t(patch.width) * size_t(patch.height))
        return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, patch.width, patch.height);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        auto* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < patch.height; ++y)
            std::memcpy(data + size_t(y) * size_t(stride),
                        patch.pixels.data() + size_t(y) * size_t(patch.width), size_t(patch.width) * 4);
        cairo_surface_mark_dirty(s);
        cairo_save(cr_);
        cairo_set_source_surface(cr_, s, patch.x, patch.y);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr_, patch.x, patch.y, patch.width, patch.height);
        cairo_fill(cr_);
        cairo_restore(cr_);
    }
    cairo_surface_destroy(s);
}

} // namespace orvane::pictures::render
