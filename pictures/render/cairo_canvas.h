#pragma once
// The metafile player's canvas on Cairo, for image surfaces and for the SVG and PDF surfaces alike. Cosmetic
// pens are drawn aliased, one pixel wide, as GDI draws them; fills, wide pens and text are antialiased. On an
// image, raster operations other than a plain copy work on the image's own pixels (an unpainted, transparent
// pixel counts as white, the paper a metafile is drawn on, and stays transparent where the result is white).

#include "pictures/wmf/canvas.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace orvane::pictures::render {

struct LoadedFace;

// One pixel between Cairo's premultiplied ARGB32 and a picture's straight 0xAARRGGBB, rounded to nearest;
// a fully transparent pixel unpremultiplies to 0.
uint32_t premultiplied(uint32_t straight);
inline uint32_t unpremultiplied(uint32_t premultiplied);

namespace detail {
// ceil(2^24 / a): for every n below 2^16, (n * it) >> 24 is n / a exactly (the rounding error n * (it * a -
// 2^24) stays under 2^24), so unpremultiplying divides by none of the 255 alphas.
inline constexpr std::array<uint32_t, 256> kReciprocals = [] {
    std::array<uint32_t, 256> r{};
    for (uint32_t a = 1; a < 256; ++a)
        r[a] = ((uint32_t(1) << 24) + a - 1) / a;
    return r;
}();
} // namespace detail

inline uint32_t unpremultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    const uint64_t r = detail::kReciprocals[a];
    auto c = [&](int shift) {
        return std::min<uint32_t>(255, uint32_t(((p >> shift & 0xFF) * 255 + a / 2) * r >> 24));
    };
    return a << 24 | c(16) << 16 | c(8) << 8 | c(0);
}

// An opaque surface over an image's own pixels, or over the first columns of some of its rows (Windows
// ignores a bitmap's fourth byte where it has no alpha), keeping them alive as long as Cairo holds the
// surface (a PDF surface holds it until the page is done).
cairo_surface_t* opaqueSurface(const Image& image, int top, int rows, int columns);
inline cairo_surface_t* opaqueSurface(const Image& image) {
    return opaqueSurface(image, 0, image.height, image.width);
}

// The pixels a drawing changed, for an output that shows such a drawing as pixels: premultiplied ARGB, 0
// where the drawing left the pixel as it was.
struct Patch {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// What an output that keeps text as text says of a font: the family of the face that draws it in its place
// (empty when none was found), a generic family, and its size in canvas pixels across and along the baseline.
struct TextLook {
    std::string standIn;
    const char* generic = "sans-serif";
    double emX = 12, emY = 12;
};

// The Cairo core both targets share: state, clip, fills, strokes, bitmaps and text. RasterCanvas draws on
// an image and combines raster operations with its pixels; PdfCanvas draws on a vector surface, which draws
// raster operations as plain copies (the vector writer gives them to a raster canvas) and keeps what it
// embeds until the page is written.
class CairoCanvas : public wmf::Canvas {
  public:
    ~CairoCanvas() override;
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    void setClip(const wmf::Region* clip) override;
    void fillPath(const wmf::Path& path, wmf::FillRule rule, const wmf::Brush& brush,
                  const wmf::Background& background, wmf::Rop2 rop) override;
    void strokePath(const wmf::Path& path, const wmf::Pen& pen, const wmf::Background& background,
                    wmf::Rop2 rop) override;
    wmf::FontMetrics metrics(const wmf::Font& font) override;
    void advances(const wmf::TextRun& run, std::vector<double>& out) override;
    void drawText(const wmf::TextRun& run) override;
    void drawImage(const Image& image, const wmf::RectF& src, const wmf::RectF& dst, wmf::BlitOp op) override;
    int width() const override { return width_; }
    int height() const override { return height_; }

    TextLook look(const wmf::Font& font);

  protected:
    // Draws with cr, whose user space is the canvas's pixels (width x height).
    CairoCanvas(cairo_t* cr, int width, int height);

    // A drawing handed to the target that draws it in a layer.
    struct Paint {
        void* drawing;
        void (*call)(void* drawing, cairo_t* c);
        void operator()(cairo_t* c) const { call(drawing, c); }
    };
    // The target's part in each drawing. direct: whether the drawing goes straight to cr_ (else
    // drawInLayer draws it); the vector target draws every one directly.
    virtual bool direct(wmf::Rop2 rop) = 0;
    virtual void drawInLayer(wmf::Rop2 rop, double x0, double y0, double x1, double y1, Paint paint) = 0;
    // The work a drawing of this many points or glyphs costs the target.
    virtual void charge(uint64_t work) = 0;
    // A new reference to the surface a pattern brush tiles.
    virtual cairo_surface_t* patternTile(const Image& tile) = 0;
    // A new reference to the surface a bitmap is drawn from (nullptr: nothing to draw), at fx x fy of the
    // bitmap's own pixels, and how the bitmap's edges are sampled.
    virtual cairo_surface_t* imageSurface(const Image& image, const wmf::RectF& src, const wmf::RectF& dst,
                                          double& fx, double& fy) = 0;
    virtual cairo_extend_t imageEdge() const = 0;
    // Whether solid cosmetic lines are set pixel by pixel, as GDI sets them, rather than stroked.
    virtual bool pixelLines() const = 0;
    // Glyphs above this many pixels per em are filled as outlines.
    virtual double outlineEm() const = 0;
    virtual void showGlyphs(cairo_t* c, const std::vector<cairo_glyph_t>& glyphs, const std::string& utf8,
                            const std::vector<cairo_text_cluster_t>& clusters) = 0;
    virtual void applyClip(cairo_t* c) const;

    cairo_t* cr_;
    int width_, height_;
    std::optional<wmf::Region> clip_;

  private:
    struct Resolved; // a font's faces and scales
    struct Glyph {
        int face; // 0 the stand-in, 1 the fallback
        unsigned long index;
        size_t character;
    };

    template <class F> void draw(wmf::Rop2 rop, double x0, double y0, double x1, double y1, F&& paint);
    void setSource(cairo_t* c, const wmf::Brush& brush, const wmf::Background& bk);
    void fillOn(cairo_t* c, const wmf::Path& path, wmf::FillRule rule, const wmf::Brush& brush,
                const wmf::Background& bk);
    void strokeOn(cairo_t* c, const wmf::Path& path, const wmf::Pen& pen, const wmf::Background& bk);
    void imageOn(cairo_t* c, const Image& image, const wmf::RectF& src, const wmf::RectF& dst);
    double penWidth(const wmf::Pen& pen) const;

    Resolved& resolve(const wmf::Font& font);
    const LoadedFace* fallback(Resolved& r);
    cairo_scaled_font_t* measuring(Resolved& r, int face);
    void shape(const wmf::TextRun& run, Resolved& r, std::vector<Glyph>& out);

    cairo_font_options_t* fontOptions_ = nullptr;
    std::map<std::string, std::unique_ptr<Resolved>> fonts_;
};

// Draws directly, or through the target's layer.
template <class F>
void CairoCanvas::draw(wmf::Rop2 rop, double x0, double y0, double x1, double y1, F&& paint) {
    if (direct(rop)) {
        cairo_save(cr_);
        paint(cr_);
        cairo_restore(cr_);
        return;
    }
    using Drawing = std::remove_reference_t<F>;
    drawInLayer(rop, x0, y0, x1, y1,
                Paint{&paint, [](void* d, cairo_t* c) { (*static_cast<Drawing*>(d))(c); }});
}

} // namespace orvane::pictures::render
