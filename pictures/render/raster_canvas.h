#pragma once
// The raster canvas: the Cairo canvas over a caller's pixels.

#include "pictures/render/cairo_canvas.h"
#include "pictures/render/raster.h"

#include <cstdint>

namespace orvane::pictures::render {

namespace detail {
// The surface and context a raster canvas draws with, made before the canvas itself.
struct RasterTarget {
    RasterTarget(uint32_t* pixels, int width, int height, int stride);
    ~RasterTarget();
    RasterTarget(const RasterTarget&) = delete;
    RasterTarget& operator=(const RasterTarget&) = delete;
    cairo_surface_t* surface = nullptr; // nullptr when Cairo refused the buffer
    cairo_t* cr = nullptr;
};
} // namespace detail

// The canvas over a caller's pixels: width x height premultiplied ARGB32 (Cairo's format: 0xAARRGGBB in
// native byte order, each colour already multiplied by its alpha), rows stride bytes apart (a multiple of 4).
// Raster operations other than a plain copy, and drawings while capturing, are drawn in a layer over their
// bounds that is then combined with the pixels (cairo_compositing.cpp).
class RasterCanvas final : private detail::RasterTarget, public CairoCanvas {
  public:
    RasterCanvas(uint32_t* pixels, int width, int height, int stride);
    ~RasterCanvas() override = default;
    RasterCanvas(const RasterCanvas&) = delete;
    RasterCanvas& operator=(const RasterCanvas&) = delete;

    // False when Cairo refused the buffer (a size over kMaxCanvasSide, a bad stride); it then draws nothing.
    bool ok() const { return surface != nullptr; }
    // Makes every drawing so far visible in the pixels.
    void flush();

    void setClip(const wmf::Region* clip) override;
    bool pixel(int x, int y, wmf::Rgb& out) override;
    // While a patch is given, every drawing goes through a layer and the pixels it changed are put into the
    // patch (the last drawing's only).
    void capture(Patch* patch) { capture_ = patch; }

  private:
    // A drawing's layer over the pixels it may change.
    struct Layer {
        cairo_surface_t* surface = nullptr;
        cairo_t* cr = nullptr; // nullptr: nothing of the drawing can show
        int x0 = 0, y0 = 0, width = 0, height = 0;
    };

    bool direct(wmf::Rop2 rop) override;
    void drawInLayer(wmf::Rop2 rop, double x0, double y0, double x1, double y1, Paint paint) override;
    void charge(uint64_t) override {}
    cairo_surface_t* patternTile(const Image& tile) override { return opaqueSurface(tile); }
    cairo_surface_t* imageSurface(const Image& image, const wmf::RectF&, const wmf::RectF&, double&,
                                  double&) override {
        return opaqueSurface(image);
    }
    // Smoothing at the bitmap's edges would fetch the transparent outside.
    cairo_extend_t imageEdge() const override { return CAIRO_EXTEND_PAD; }
    bool pixelLines() const override { return true; }
    double outlineEm() const override { return wmf::kGlyphOutlineSize; }
    void showGlyphs(cairo_t* c, const std::vector<cairo_glyph_t>& glyphs, const std::string&,
                    const std::vector<cairo_text_cluster_t>&) override {
        cairo_show_glyphs(c, glyphs.data(), int(glyphs.size()));
    }
    void applyClip(cairo_t* c) const override;

    // The layer over a drawing's bounds, cut to the image and the clip.
    Layer openLayer(double x0, double y0, double x1, double y1);
    // Combines what the layer holds with the image's pixels through rop, and frees it.
    void composite(const Layer& layer, wmf::Rop2 rop);

    bool spanClip_ = false; // the clip is applied by copying layers through its spans
    bool unflushed_ = true; // Cairo may hold drawing not yet in the image's pixels
    Patch* capture_ = nullptr;
};

} // namespace orvane::pictures::render
