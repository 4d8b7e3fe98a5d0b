#pragma once
// The metafile player's canvas on Cairo, for image surfaces and for the SVG and PDF surfaces alike. Cosmetic
// pens are drawn aliased, one pixel wide, as GDI draws them; fills, wide pens and text are antialiased. On an
// image, raster operations other than a plain copy work on the image's own pixels (an unpainted, transparent
// pixel counts as white, the paper a metafile is drawn on, and stays transparent where the result is white).

#include "pictures/render/embedded.h"
#include "pictures/wmf/canvas.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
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

class CairoCanvas : public wmf::Canvas {
  public:
    // Draws with cr, whose user space is the canvas's pixels (width x height). image: the image surface cr
    // draws on, whose pixels raster operations and flood fills read and write; nullptr for a vector surface,
    // which draws raster operations as plain copies (the vector writer gives them to an image canvas).
    CairoCanvas(cairo_t* cr, int width, int height, cairo_surface_t* image);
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
    bool pixel(int x, int y, wmf::Rgb& out) override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    // On a vector surface: the images and patterns it embedded, and (roughly) the bytes it will write.
    uint64_t takeWork() override;

    // On an image: while a patch is given, every drawing goes through a layer and the pixels it changed are
    // put into the patch (the last drawing's only).
    void capture(Patch* patch) { capture_ = patch; }
    // Paints the pixels a patch holds over what is drawn.
    void paintPatch(const Patch& patch);
    TextLook look(const wmf::Font& font);

  private:
    struct Resolved; // a font's faces and scales
    struct Glyph {
        int face; // 0 the stand-in, 1 the fallback
        unsigned long index;
        size_t character;
    };

    bool raster() const { return image_ != nullptr; }
    // A drawing's layer over the pixels it may change, for a raster operation on an image or a capture.
    struct Layer {
        cairo_surface_t* surface = nullptr;
        cairo_t* cr = nullptr; // nullptr: nothing of the drawing can show
        int x0 = 0, y0 = 0, width = 0, height = 0;
    };
    template <class F> void draw(wmf::Rop2 rop, double x0, double y0, double x1, double y1, F&& paint);
    bool direct(wmf::Rop2 rop) const {
        return !raster() || (rop == wmf::Rop2::CopyPen && !capture_ && !spanClip_);
    }
    // The layer over a drawing's bounds, cut to the image and the clip.
    Layer openLayer(double x0, double y0, double x1, double y1);
    // Combines what the layer holds with the image's pixels through rop, and frees it.
    void composite(const Layer& layer, wmf::Rop2 rop);
    void applyClip(cairo_t* c) const;
    void setSource(cairo_t* c, const wmf::Brush& brush, const wmf::Background& bk);
    void fillOn(cairo_t* c, const wmf::Path& path, wmf::FillRule rule, const wmf::Brush& brush,
                const wmf::Background& bk);
    void strokeOn(cairo_t* c, const wmf::Path& path, const wmf::Pen& pen, const wmf::Background& bk);
    void imageOn(cairo_t* c, const Image& image, const wmf::RectF& src, const wmf::RectF& dst);
    double penWidth(const wmf::Pen& pen) const;
    cairo_surface_t* cachedTile(const Image& tile);
    cairo_surface_t* cachedImage(const Image& image, EmbeddedSize size);

    Resolved& resolve(const wmf::Font& font);
    const LoadedFace* fallback(Resolved& r);
    cairo_scaled_font_t* measuring(Resolved& r, int face);
    void shape(const wmf::TextRun& run, Resolved& r, std::vector<Glyph>& out);

    cairo_t* cr_;
    int width_, height_;
    cairo_surface_t* image_;
    std::optional<wmf::Region> clip_;
    bool spanClip_ = false; // the clip is applied by copying layers through its spans
    bool unflushed_ = true; // Cairo may hold drawing not yet in the image's pixels
    Patch* capture_ = nullptr;
    cairo_font_options_t* fontOptions_ = nullptr;
    std::map<std::string, std::unique_ptr<Resolved>> fonts_;
    // On a vector surface, kept until the canvas goes, which is after the page is written.
    EmbeddedCache<cairo_surface_t*> tiles_, images_;
    uint64_t vectorWork_ = 0;
};

// Draws directly, or, for a raster operation on an image (or while capturing), into a layer over the
// drawing's bounds that is then combined with the image's pixels.
template <class F>
void CairoCanvas::draw(wmf::Rop2 rop, double x0, double y0, double x1, double y1, F&& paint) {
    if (direct(rop)) {
        unflushed_ = true;
        cairo_save(cr_);
        paint(cr_);
        cairo_restore(cr_);
        return;
    }
    const Layer layer = openLayer(x0, y0, x1, y1);
    if (!layer.cr) return;
    paint(layer.cr);
    composite(layer, rop);
}

} // namespace orvane::pictures::render
