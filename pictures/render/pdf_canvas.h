#pragma once
// The PDF canvas: the Cairo canvas on a vector surface. Raster operations draw as plain copies (the vector
// writer gives them to a raster canvas), and each pattern and bitmap it embeds is kept, and drawn again from
// the same surface, until the page is written.

#include "pictures/render/cairo_canvas.h"
#include "pictures/render/embedded.h"

#include <cstdint>
#include <limits>

namespace orvane::pictures::render {

class PdfCanvas final : public CairoCanvas {
  public:
    // Draws with cr, whose user space is the page's pixels (width x height).
    PdfCanvas(cairo_t* cr, int width, int height) : CairoCanvas(cr, width, height) {}
    ~PdfCanvas() override;
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    // The images and patterns it embedded, and (roughly) the bytes it will write.
    uint64_t takeWork() override;
    // Paints the pixels a patch holds over what is drawn, as an image.
    void paintPatch(const Patch& patch);

  private:
    bool direct(wmf::Rop2) override { return true; }
    // Never reached: every drawing is direct.
    void drawInLayer(wmf::Rop2, double, double, double, double, Paint) override {}
    void charge(uint64_t work) override { work_ += work; }
    cairo_surface_t* patternTile(const Image& tile) override;
    cairo_surface_t* imageSurface(const Image& image, const wmf::RectF& src, const wmf::RectF& dst,
                                  double& fx, double& fy) override;
    // A PDF's bitmap has no outside to fetch at its edges.
    cairo_extend_t imageEdge() const override { return CAIRO_EXTEND_NONE; }
    bool pixelLines() const override { return false; }
    double outlineEm() const override { return std::numeric_limits<double>::infinity(); }
    void showGlyphs(cairo_t* c, const std::vector<cairo_glyph_t>& glyphs, const std::string& utf8,
                    const std::vector<cairo_text_cluster_t>& clusters) override;

    EmbeddedCache<cairo_surface_t*> tiles_, images_;
    uint64_t work_ = 0;
};

} // namespace orvane::pictures::render
