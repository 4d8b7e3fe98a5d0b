#include "pictures/render/cairo_canvas.h"

#include "pictures/limits.h"
#include "pictures/render/embedded.h"
#include "pictures/render/font_substitution.h"
#include "pictures/render/fonts.h"
#include "pictures/render/geometry.h"
#include "pictures/wmf/charset.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace orvane::pictures::render {

using namespace orvane::pictures::wmf;

namespace {

// FreeType sizes a face up to 65535 pixels per em; larger glyphs are drawn from their outlines in font units.
constexpr double kGlyphSizeLimit = 30000;

void setRgb(cairo_t* c, Rgb rgb) {
    cairo_set_source_rgb(c, double(rgb >> 16 & 0xFF) / 255, double(rgb >> 8 & 0xFF) / 255,
                         double(rgb & 0xFF) / 255);
}

// Cairo keeps coordinates in 24.8 fixed point (about +-8 million): geometry reaches it cut to a box around
// the canvas.
struct CairoPath {
    cairo_t* c;
    void moveTo(PointF p) { cairo_move_to(c, p.x, p.y); }
    void lineTo(PointF p) { cairo_line_to(c, p.x, p.y); }
    void close() { cairo_close_path(c); }
    void pixel(double x, double y) { cairo_rectangle(c, x, y, 1, 1); }
};

void fillGeometry(cairo_t* c, const Path& path, const BoxF& box) {
    CairoPath sink{c};
    fillOutline(path, box, sink);
}

// A solid cosmetic line as GDI draws it: one pixel in each column of an x-major segment (each row of a
// y-major one), the pixel its centre line is nearest, and not the segment's last pixel. Each segment is the
// parallelogram one pixel tall (or wide) around that centre line, all wound the same way so that they unite.
void addCosmeticSegment(cairo_t* c, PointF a, PointF b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0) return;
    PointF q[4];
    if (std::abs(dx) >= std::abs(dy)) {
        const double s = dy / dx;
        // Columns from a's to the one before b's: their centres lie in [lo, hi].
        const double lo = dx > 0 ? a.x : b.x + 1, hi = dx > 0 ? b.x : a.x + 1;
        auto yc = [&](double x) { return a.y + 0.5 + (x - a.x - 0.5) * s; };
        q[0] = {lo, yc(lo) - 0.5}, q[1] = {hi, yc(hi) - 0.5}, q[2] = {hi, yc(hi) + 0.5},
        q[3] = {lo, yc(lo) + 0.5};
    } else {
        const double s = dx / dy;
        const double lo = dy > 0 ? a.y : b.y + 1, hi = dy > 0 ? b.y : a.y + 1;
        auto xc = [&](double y) { return a.x + 0.5 + (y - a.y - 0.5) * s; };
        q[0] = {xc(lo) + 0.5, lo}, q[1] = {xc(hi) + 0.5, hi}, q[2] = {xc(hi) - 0.5, hi},
        q[3] = {xc(lo) - 0.5, lo};
    }
    cairo_move_to(c, q[0].x, q[0].y);
    for (int k = 1; k < 4; ++k)
        cairo_line_to(c, q[k].x, q[k].y);
    cairo_close_path(c);
}

void cosmeticGeometry(cairo_t* c, const Path& path, const BoxF& box) {
    const bool inside = allInside(path, box);
    uint32_t begin = 0;
    for (const Path::Sub& sub : path.subs) {
        const uint32_t end = std::min<uint32_t>(sub.end, uint32_t(path.points.size()));
        if (end == begin + 1) {
            const PointF p = path.points[begin];
            if (box.holds(p)) cairo_rectangle(c, std::floor(p.x), std::floor(p.y), 1, 1);
        } else if (end > begin) {
            const uint32_t count = end - begin + (sub.closed ? 1 : 0);
            for (uint32_t k = 1; k < count; ++k) {
                PointF a = path.points[begin + k - 1];
                PointF b = path.points[begin + (k < end - begin ? k : 0)];
                if (inside || clipSegment(a, b, box)) addCosmeticSegment(c, a, b);
            }
        }
        begin = std::max(begin, end);
    }
}

// A glyph's outline as a path: font units (y up) scaled to the em, rotated and laid at its origin.
void outlinePath(cairo_t* c, FT_Face face, const cairo_glyph_t& glyph, double rad, double emX, double emY) {
    if (FT_Load_Glyph(face, FT_UInt(glyph.index),
                      FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    const double upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    struct Sink {
        cairo_t* c;
        cairo_matrix_t m;
        double x = 0, y = 0; // the last point, in font units
        void to(const FT_Vector* v, double& ox, double& oy) const {
            ox = double(v->x), oy = double(v->y);
            cairo_matrix_transform_point(&m, &ox, &oy);
        }
    } sink{c, {}};
    cairo_matrix_init_translate(&sink.m, glyph.x, glyph.y);
    cairo_matrix_rotate(&sink.m, -rad);
    cairo_matrix_scale(&sink.m, emX / upem, -emY / upem);
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* s = static_cast<Sink*>(user);
        double x, y;
        s->to(to, x, y);
        cairo_close_path(s->c);
        cairo_move_to(s->c, x, y);
        s->x = double(to->x), s->y = double(to->y);
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        auto* s = static_cast<Sink*>(user);
        double x, y;
        s->to(to, x, y);
        cairo_line_to(s->c, x, y);
        s->x = double(to->x), s->y = double(to->y);
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* s = static_cast<Sink*>(user);
        // A quadratic as the cubic that traces it.
        const FT_Vector c1{FT_Pos(s->x + 2.0 / 3 * (double(control->x) - s->x)),
                           FT_Pos(s->y + 2.0 / 3 * (double(control->y) - s->y))};
        const FT_Vector c2{FT_Pos(double(to->x) + 2.0 / 3 * (double(control->x) - double(to->x))),
                           FT_Pos(double(to->y) + 2.0 / 3 * (double(control->y) - double(to->y)))};
        double x1, y1, x2, y2, x3, y3;
        s->to(&c1, x1, y1), s->to(&c2, x2, y2), s->to(to, x3, y3);
        cairo_curve_to(s->c, x1, y1, x2, y2, x3, y3);
        s->x = double(to->x), s->y = double(to->y);
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
        auto* s = static_cast<Sink*>(user);
        double x1, y1, x2, y2, x3, y3;
        s->to(a, x1, y1), s->to(b, x2, y2), s->to(to, x3, y3);
        cairo_curve_to(s->c, x1, y1, x2, y2, x3, y3);
        s->x = double(to->x), s->y = double(to->y);
        return 0;
    };
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
    cairo_close_path(c);
}

// GDI's hatches: 8 x 8 tiles from the canvas origin.
cairo_surface_t* hatchTile(Brush::Hatch hatch, Rgb color, const Background& bk) {
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) return tile;
    cairo_surface_flush(tile);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(tile));
    const int stride = cairo_image_surface_get_stride(tile) / 4;
    const uint32_t paper = bk.opaque ? 0xFF000000u | bk.color : 0, ink = 0xFF000000u | color;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (hatch) {
            case Brush::Hatch::Horizontal:
                on = y == 7;
                break;
            case Brush::Hatch::Vertical:
                on = x == 7;
                break;
            case Brush::Hatch::ForwardDiagonal:
                on = x == y;
                break;
            case Brush::Hatch::BackwardDiagonal:
                on = x == 7 - y;
                break;
            case Brush::Hatch::Cross:
                on = x == 7 || y == 7;
                break;
            case Brush::Hatch::DiagonalCross:
                on = x == y || x == 7 - y;
                break;
            }
            data[y * stride + x] = on ? ink : paper;
        }
    cairo_surface_mark_dirty(tile);
    return tile;
}

const cairo_user_data_key_t kKeepPixels{};

} // namespace

cairo_surface_t* opaqueSurface(const Image& image, int top, int rows, int columns) {
    auto* keep = new std::shared_ptr<uint32_t[]>(image.pixels);
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(keep->get() + size_t(top) * size_t(image.width)), CAIRO_FORMAT_RGB24,
        columns, rows, image.width * 4);
    if (cairo_surface_set_user_data(s, &kKeepPixels, keep, [](void* p) {
            delete static_cast<std::shared_ptr<uint32_t[]>*>(p);
        }) != CAIRO_STATUS_SUCCESS)
        delete keep;
    return s;
}

namespace {

// A premultiplied pixel scaled by a / 255.
uint32_t scaled(uint32_t p, uint32_t a) {
    const uint32_t rb = ((p & 0x00FF00FFu) * a + 0x00800080u) >> 8 & 0x00FF00FFu;
    const uint32_t ag = ((p >> 8 & 0x00FF00FFu) * a + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}

// The colour of a premultiplied pixel, without its alpha.
Rgb colorOf(uint32_t p) {
    return unpremultiplied(p) & 0xFFFFFF;
}

// A face file as the font asks for it: what the file lacks of bold and italic is synthesised.
const LoadedFace* loadFaceFile(const FaceFile& file, int weight, bool italic) {
    if (file.path.empty()) return nullptr;
    return loadFace(file.path, file.index, wantsBold(weight) && !file.bold, italic && !file.italic);
}

} // namespace

struct CairoCanvas::Resolved {
    const LoadedFace* faces[2] = {nullptr, nullptr};
    bool triedFallback = false;
    std::string face; // what the fallback is chosen by
    uint8_t charset = 0, pitchAndFamily = 0;
    int weight = 400;
    bool italic = false;
    double emX = 12, emY = 12;          // pixels per em across and along... across the baseline and up it
    double ascent = 0.8, descent = 0.2; // per em: the Windows face's own where known, else the stand-in's
    // FreeType takes sizes up to 65535 pixels per em: larger faces are made this many times smaller and drawn
    // scaled up.
    double unit = 1;
    cairo_scaled_font_t* measure[2] = {nullptr, nullptr};

    Resolved() = default;
    Resolved(const Resolved&) = delete;
    Resolved& operator=(const Resolved&) = delete;
    ~Resolved() {
        for (cairo_scaled_font_t* sf : measure)
            if (sf) cairo_scaled_font_destroy(sf);
    }
};

uint32_t premultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    auto c = [&](int shift) { return ((p >> shift & 0xFF) * a + 127) / 255; };
    return a << 24 | c(16) << 16 | c(8) << 8 | c(0);
}

CairoCanvas::CairoCanvas(cairo_t* cr, int width, int height, cairo_surface_t* image)
    : cr_(cr), width_(width), height_(height), image_(image) {}

CairoCanvas::~CairoCanvas() {
    tiles_.forEach([](cairo_surface_t*& s) { cairo_surface_destroy(s); });
    images_.forEach([](cairo_surface_t*& s) { cairo_surface_destroy(s); });
    fonts_.clear(); // their scaled fonts before the options they were made with
    if (fontOptions_) cairo_font_options_destroy(fontOptions_);
}

// ---- clip
// ---------------------------------------------------------------------------------------------------

void CairoCanvas::setClip(const Region* clip) {
    if (clip)
        clip_ = *clip;
    else
        clip_.reset();
    // A clip of many rectangles (thousands of ExcludeClipRect) is not given to Cairo, which would intersect
    // every drawing with all of them: on an image each drawing goes to a layer that is then copied through
    // the clip's spans.
    spanClip_ = raster() && clip_ && clip_->bandCount() > 8;
    cairo_reset_clip(cr_);
    applyClip(cr_);
}

void CairoCanvas::applyClip(cairo_t* c) const {
    if (!clip_ || spanClip_) return;
    bool any = false;
    for (const IRect& r : clip_->rects()) {
        const int x0 = std::max(r.x0, -1), y0 = std::max(r.y0, -1);
        const int x1 = std::min(r.x1, width_ + 1), y1 = std::min(r.y1, height_ + 1);
        if (x0 < x1 && y0 < y1) {
            cairo_rectangle(c, x0, y0, x1 - x0, y1 - y0);
            any = true;
        }
    }
    if (!any) cairo_rectangle(c, -10, -10, 1, 1); // nothing shows
    cairo_fill_rule_t rule = cairo_get_fill_rule(c);
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
    cairo_clip(c);
    cairo_set_fill_rule(c, rule);
}

// ---- drawing with raster operations
// --------------------------------------------------------------------------

// Draws directly, or, for a raster operation on an image (or while capturing), into a layer over the
// drawing's bounds that is then combined with the image's pixels.
template <class F> void CairoCanvas::draw(Rop2 rop, double x0, double y0, double x1, double y1, F&& paint) {
    if (!raster() || (rop == Rop2::CopyPen && !capture_ && !spanClip_)) {
        unflushed_ = true;
        cairo_save(cr_);
        paint(cr_);
        cairo_restore(cr_);
        return;
    }
    int ax0 = int(std::clamp(std::floor(x0) - 1, 0.0, double(width_)));
    int ay0 = int(std::clamp(std::floor(y0) - 1, 0.0, double(height_)));
    int ax1 = int(std::clamp(std::ceil(x1) + 1, 0.0, double(width_)));
    int ay1 = int(std::clamp(std::ceil(y1) + 1, 0.0, double(height_)));
    if (clip_) {
        const IRect b = clip_->bounds();
        ax0 = std::max(ax0, b.x0), ay0 = std::max(ay0, b.y0);
        ax1 = std::min(ax1, b.x1), ay1 = std::min(ay1, b.y1);
    }
    if (capture_) *capture_ = Patch{};
    if (ax0 >= ax1 || ay0 >= ay1) return;
    const int aw = ax1 - ax0, ah = ay1 - ay0;
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, aw, ah);
    if (cairo_surface_status(layer) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(layer);
        return;
    }
    cairo_t* lc = cairo_create(layer);
    cairo_translate(lc, -ax0, -ay0);
    applyClip(lc);
    paint(lc);
    cairo_destroy(lc);
    cairo_surface_flush(layer);
    cairo_surface_flush(image_);

    const auto* src = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(layer));
    const int srcStride = cairo_image_surface_get_stride(layer) / 4;
    auto* dst = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image_));
    const int dstStride = cairo_image_surface_get_stride(image_) / 4;
    if (capture_) {
        capture_->x = ax0, capture_->y = ay0, capture_->width = aw, capture_->height = ah;
        capture_->pixels.assign(size_t(aw) * size_t(ah), 0);
    }
    auto combine = [&](int y, int from, int to) {
        const uint32_t* s = src + size_t(y - ay0) * size_t(srcStride) - ax0;
        uint32_t* d = dst + size_t(y) * size_t(dstStride);
        uint32_t* keep = capture_ ? capture_->pixels.data() + size_t(y - ay0) * size_t(aw) - ax0 : nullptr;
        for (int x = from; x < to; ++x) {
            const uint32_t p = s[x];
            const uint32_t a = p >> 24;
            if (rop == Rop2::CopyPen) {
                if (a == 0) continue;
                d[x] = a == 255 ? p : p + scaled(d[x], 255 - a);
            } else {
                if (a < 128) continue;
                const bool blank = (d[x] >> 24) == 0;
                const Rgb under = blank ? 0xFFFFFF : colorOf(d[x]);
                const Rgb out = applyRop(rop, colorOf(p), under);
                if (blank && out == 0xFFFFFF) continue; // white on the blank paper leaves it blank
                d[x] = 0xFF000000u | out;
            }
            if (keep) keep[x] = d[x];
        }
    };
    if (spanClip_) {
        clip_->forEachSpan(ay0, ay1, [&](int top, int bottom, int left, int right) {
            left = std::max(left, ax0), right = std::min(right, ax1);
            if (left >= right) return;
            for (int y = std::max(top, ay0); y < std::min(bottom, ay1); ++y)
                combine(y, left, right);
        });
    } else {
        for (int y = ay0; y < ay1; ++y)
            combine(y, ax0, ax1);
    }
    cairo_surface_mark_dirty_rectangle(image_, ax0, ay0, aw, ah);
    cairo_surface_destroy(layer);
}

void CairoCanvas::paintPatch(const Patch& patch) {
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

// ---- fills and strokes
// ----------------------------------------------------------------------------------------

void CairoCanvas::setSource(cairo_t* c, const Brush& brush, const Background& bk) {
    cairo_surface_t* tile = nullptr;
    if (brush.kind == Brush::Kind::Hatched)
        tile = hatchTile(brush.hatch, brush.color, bk);
    else if (brush.kind == Brush::Kind::Pattern && brush.pattern.pixels && brush.pattern.width > 0 &&
             brush.pattern.height > 0)
        tile = raster() ? opaqueSurface(brush.pattern) : cachedTile(brush.pattern);
    if (!tile) {
        setRgb(c, brush.color);
        return;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_set_source(c, pattern);
    cairo_pattern_destroy(pattern);
    if (raster() || brush.kind != Brush::Kind::Pattern) cairo_surface_destroy(tile);
}

// A vector surface holds every image it is given until the page is written, and a new surface of the same
// pixels is another image there: a pattern or a bitmap drawn again reuses the surface made the first time.
cairo_surface_t* CairoCanvas::cachedTile(const Image& tile) {
    // Tiles lie from the canvas origin: of a tile larger than the page only the page's part ever shows.
    const EmbeddedSize shown{std::min(tile.width, width_), std::min(tile.height, height_)};
    if (cairo_surface_t** s = tiles_.find(tile, shown)) return *s;
    vectorWork_ += uint64_t(shown.width) * uint64_t(shown.height) * kEmbeddedPixelWork + kHeldImageWork;
    return tiles_.add(tile, shown, opaqueSurface(tile, 0, shown.height, shown.width));
}

cairo_surface_t* CairoCanvas::cachedImage(const Image& image, EmbeddedSize size) {
    if (cairo_surface_t** s = images_.find(image, size)) return *s;
    const Image shown = embedded(image, size);
    if (!shown.pixels) return nullptr;
    vectorWork_ += uint64_t(image.width) * uint64_t(image.height) * kEmbeddedPixelWork + kHeldImageWork;
    return images_.add(image, size, opaqueSurface(shown));
}

uint64_t CairoCanvas::takeWork() {
    const uint64_t spent = vectorWork_;
    vectorWork_ = 0;
    return spent;
}

void CairoCanvas::fillOn(cairo_t* c, const Path& path, FillRule rule, const Brush& brush,
                         const Background& bk) {
    cairo_set_antialias(c, pixelAligned(path) ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(c, rule == FillRule::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_path(c);
    fillGeometry(c, path, marginBox(width_, height_));
    setSource(c, brush, bk);
    cairo_fill(c);
}

void CairoCanvas::fillPath(const Path& path, FillRule rule, const Brush& brush, const Background& bk,
                           Rop2 rop) {
    if (brush.kind == Brush::Kind::Null || rop == Rop2::Nop || path.empty()) return;
    if (!raster()) vectorWork_ += path.points.size() * kVectorPointWork;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const PointF& p : path.points)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    draw(rop, x0, y0, x1, y1, [&](cairo_t* c) { fillOn(c, path, rule, brush, bk); });
}

double CairoCanvas::penWidth(const Pen& pen) const {
    return heldPenWidth(pen, width_, height_);
}

void CairoCanvas::strokeOn(cairo_t* c, const Path& path, const Pen& pen, const Background& bk) {
    const double width = penWidth(pen);
    cairo_set_line_width(c, width);
    if (pen.cosmetic) {
        // One pixel wide, aliased, on the pixels the line passes through: a pixel's centre is half a pixel
        // in, and GDI leaves out a line's last pixel, which a flat end does.
        cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
    } else {
        cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_line_cap(c, pen.cap == Pen::Cap::Flat     ? CAIRO_LINE_CAP_BUTT
                              : pen.cap == Pen::Cap::Square ? CAIRO_LINE_CAP_SQUARE
                                                            : CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(c, pen.join == Pen::Join::Bevel   ? CAIRO_LINE_JOIN_BEVEL
                               : pen.join == Pen::Join::Miter ? CAIRO_LINE_JOIN_MITER
                                                              : CAIRO_LINE_JOIN_ROUND);
        // Round joins of a very wide pen would be cut into thousands of pieces at the usual tolerance.
        cairo_set_tolerance(c, std::max(0.1, width / 4000));
    }
    const BoxF box = marginBox(width_, height_, kCanvasMargin + 2 * width);
    const double offset = pen.cosmetic ? 0.5 : 0;
    const bool dashed = pen.style >= Pen::Style::Dash && pen.style <= Pen::Style::DashDotDot;
    cairo_new_path(c);
    if (pen.cosmetic && !dashed && raster()) {
        cosmeticGeometry(c, path, box);
        cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
        setRgb(c, pen.color);
        cairo_fill(c);
        return;
    }
    CairoPath sink{c};
    strokeOutline(path, box, offset, pen.cosmetic, sink);
    if (dashed) {
        // The gaps take the background colour when it is opaque.
        const std::span<const double> pattern = dashPattern(pen.style);
        double scaledPattern[6];
        for (size_t k = 0; k < pattern.size(); ++k)
            scaledPattern[k] = pattern[k] * width;
        cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
        if (bk.opaque) {
            setRgb(c, bk.color);
            cairo_stroke_preserve(c);
        }
        cairo_set_dash(c, scaledPattern, int(pattern.size()), 0);
    }
    setRgb(c, pen.color);
    cairo_stroke(c);
    if (pen.cosmetic) {
        // The dots of one-point subpaths: an aliased line of no length shows nothing in Cairo; GDI sets the
        // pixel.
        cairo_new_path(c);
        cosmeticDots(path, box, sink);
        cairo_fill(c);
    }
}

void CairoCanvas::strokePath(const Path& path, const Pen& pen, const Background& bk, Rop2 rop) {
    if (pen.style == Pen::Style::Null || rop == Rop2::Nop || path.empty()) return;
    if (!raster()) vectorWork_ += path.points.size() * kVectorPointWork;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const PointF& p : path.points)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    const double grow = pen.cosmetic ? 2 : penWidth(pen);
    draw(rop, x0 - grow, y0 - grow, x1 + grow, y1 + grow, [&](cairo_t* c) { strokeOn(c, path, pen, bk); });
}

// ---- bitmaps
// ---------------------------------------------------------------------------------------------------

void CairoCanvas::imageOn(cairo_t* c, const Image& image, const RectF& src, const RectF& dst) {
    if (dst.width == 0 || dst.height == 0 || src.width == 0 || src.height == 0) return;
    const double tx0 = std::min(dst.x, dst.x + dst.width), tx1 = std::max(dst.x, dst.x + dst.width);
    const double ty0 = std::min(dst.y, dst.y + dst.height), ty1 = std::max(dst.y, dst.y + dst.height);
    // Only the part on the canvas is drawn, which keeps Cairo's numbers small.
    const double vx0 = std::max(tx0, -2.0), vx1 = std::min(tx1, width_ + 2.0);
    const double vy0 = std::max(ty0, -2.0), vy1 = std::min(ty1, height_ + 2.0);
    if (!(vx0 < vx1 && vy0 < vy1)) return;
    const double sx = src.width / dst.width, sy = src.height / dst.height;
    // Past this a bitmap shrinks to less than a pixel per 32768 of its own, beyond what pixman can map.
    if (std::abs(sx) > 16384 || std::abs(sy) > 16384) return;
    // A vector surface embeds the bitmap at the density the page shows it at.
    double fx = 1, fy = 1;
    cairo_surface_t* surface = nullptr;
    if (raster()) {
        surface = opaqueSurface(image);
    } else {
        const EmbeddedSize size = embeddedSize(image, src, dst);
        surface = cachedImage(image, size);
        if (!surface) return;
        cairo_surface_reference(surface);
        fx = double(size.width) / image.width, fy = double(size.height) / image.height;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx * fx, 0, 0, sy * fy, (src.x - dst.x * sx) * fx, (src.y - dst.y * sy) * fy);
    cairo_pattern_set_matrix(pattern, &m);
    const bool enlarging = std::abs(sx * fx) <= 1 && std::abs(sy * fy) <= 1;
    cairo_pattern_set_filter(pattern, enlarging ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    // Smoothing at the bitmap's edges would fetch the transparent outside; a PDF has no such edge.
    cairo_pattern_set_extend(pattern, raster() ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_set_source(c, pattern);
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(c);
    cairo_rectangle(c, vx0, vy0, vx1 - vx0, vy1 - vy0);
    cairo_fill(c);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

void CairoCanvas::drawImage(const Image& image, const RectF& src, const RectF& dst, BlitOp op) {
    if (!image.pixels || image.width <= 0 || image.height <= 0 || op == Rop2::Nop) return;
    const double x0 = std::min(dst.x, dst.x + dst.width), x1 = std::max(dst.x, dst.x + dst.width);
    const double y0 = std::min(dst.y, dst.y + dst.height), y1 = std::max(dst.y, dst.y + dst.height);
    draw(op, x0, y0, x1, y1, [&](cairo_t* c) { imageOn(c, image, src, dst); });
}

bool CairoCanvas::pixel(int x, int y, Rgb& out) {
    if (!raster() || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    // A flood fill reads pixel after pixel; Cairo's pending work is done once, after the last drawing.
    if (unflushed_) {
        cairo_surface_flush(image_);
        unflushed_ = false;
    }
    const auto* data = cairo_image_surface_get_data(image_);
    const int stride = cairo_image_surface_get_stride(image_);
    const uint32_t v = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x];
    out = (v >> 24) == 0 ? 0xFFFFFF : colorOf(v);
    return true;
}

// ---- text
// ------------------------------------------------------------------------------------------------------

CairoCanvas::Resolved& CairoCanvas::resolve(const Font& font) {
    const std::string key = font.face + '/' + std::to_string(font.weight) + (font.italic ? "i/" : "/") +
                            std::to_string(font.pitchAndFamily) + '/' + std::to_string(font.height) +
                            (font.cellHeight ? "c/" : "/") + std::to_string(font.width) + '/' +
                            std::to_string(font.charset);
    if (auto it = fonts_.find(key); it != fonts_.end()) return *it->second;
    if (fonts_.size() > kMaxCachedFonts) fonts_.clear();
    auto r = std::make_unique<Resolved>();
    r->face = font.face;
    r->charset = font.charset;
    r->pitchAndFamily = font.pitchAndFamily;
    r->weight = font.weight;
    r->italic = font.italic;
    r->faces[0] = loadFaceFile(standInFace(font.face, font.weight, font.italic, font.pitchAndFamily),
                               font.weight, font.italic);
    if (!r->faces[0]) {
        r->faces[0] = fallback(*r);
        r->faces[1] = nullptr;
    }
    double em = font.height;
    if (const LoadedFace* f = r->faces[0]) {
        // A cell height, and the reference point of top- and bottom-aligned text, are the Windows face's own
        // (its OS/2 win ascent and descent), which the stand-in faces do not share.
        const auto windows = windowsCell(font.face);
        r->ascent = windows ? windows->ascent : f->ascent;
        r->descent = windows ? windows->descent : f->descent;
        const double cell = r->ascent + r->descent;
        if (font.cellHeight && cell > 0) em = font.height / cell;
        r->emX = r->emY = em;
        // A width asks for the average character width; "x" stands for it, as GDI's xAvgCharWidth is close.
        const double natural = f->xAdvance * em;
        if (font.width > 0 && natural > 0) r->emX = em * std::clamp(font.width / natural, 0.05, 20.0);
    } else {
        r->emX = r->emY = em;
    }
    r->unit = std::max(1.0, std::max(r->emX, r->emY) / 1024);
    return *(fonts_[key] = std::move(r));
}

const LoadedFace* CairoCanvas::fallback(Resolved& r) {
    if (!r.triedFallback) {
        r.triedFallback = true;
        r.faces[1] = loadFaceFile(fallbackFace(r.face, r.charset, r.weight, r.italic, r.pitchAndFamily),
                                  r.weight, r.italic);
    }
    return r.faces[1];
}

cairo_scaled_font_t* CairoCanvas::measuring(Resolved& r, int face) {
    if (r.measure[face]) return r.measure[face];
    const LoadedFace* f = face == 0 ? r.faces[0] : fallback(r);
    if (!f) return nullptr;
    if (!fontOptions_) {
        fontOptions_ = cairo_font_options_create();
        cairo_font_options_set_antialias(fontOptions_, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(fontOptions_, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(fontOptions_, CAIRO_HINT_METRICS_OFF);
    }
    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, r.emX / r.unit, r.emY / r.unit);
    cairo_matrix_init_identity(&ctm);
    cairo_scaled_font_t* sf = cairo_scaled_font_create(f->face, &fm, &ctm, fontOptions_);
    if (cairo_scaled_font_status(sf) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(sf);
        return nullptr;
    }
    return r.measure[face] = sf;
}

// Which glyph of which face draws each character: by the text's characters, or by the file's own codes where
// the face is indexed by them; a character the stand-in lacks comes from the fallback face, and one neither
// has is left out.
void CairoCanvas::shape(const TextRun& run, Resolved& r, std::vector<Glyph>& out) {
    out.clear();
    const size_t n = run.text.size();
    TextRun::Lookup lookup = run.lookup;
    if (lookup != TextRun::Lookup::Text && run.codes.size() != n) lookup = TextRun::Lookup::Text;
    cairo_scaled_font_t* primary = measuring(r, 0);
    if (!primary || n == 0) return;
    std::vector<size_t> missing;
    {
        FT_Face face = cairo_ft_scaled_font_lock_face(primary);
        if (!face) return;
        const LoadedFace& f = *r.faces[0];
        const bool byCodes = lookup == TextRun::Lookup::ByteCodes && (f.symbolCmap || f.bytesAsCodePoints);
        if (byCodes && f.symbolCmap) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
        for (size_t k = 0; k < n; ++k) {
            unsigned long glyph = 0;
            if (lookup == TextRun::Lookup::GlyphIndices) {
                glyph = run.codes[k] < face->num_glyphs ? run.codes[k] : 0;
                if (glyph) out.push_back({0, glyph, k});
                continue; // glyph indices name the selected face's glyphs only
            }
            if (byCodes) {
                const unsigned code = run.codes[k] & 0xFF;
                glyph = f.symbolCmap ? FT_Get_Char_Index(face, 0xF000 | code) : 0;
                // URW's face holds glyphs where the Windows face has none (the Apple logo at 0x80): a byte
                // the text could not read (it holds the private-use code) is left blank there.
                const bool unread = run.text[k] == char32_t(0xF000 + code);
                if (!glyph && !(f.bytesAsCodePoints && unread)) glyph = FT_Get_Char_Index(face, code);
            } else {
                glyph = FT_Get_Char_Index(face, FT_ULong(run.text[k]));
            }
            if (glyph)
                out.push_back({0, glyph, k});
            else
                missing.push_back(k);
        }
        if (byCodes && f.symbolCmap) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        cairo_ft_scaled_font_unlock_face(primary);
    }
    if (missing.empty()) return;
    cairo_scaled_font_t* second = measuring(r, 1);
    if (!second || r.faces[1] == r.faces[0]) return;
    FT_Face face = cairo_ft_scaled_font_lock_face(second);
    if (!face) return;
    for (size_t k : missing)
        if (const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(run.text[k])))
            out.push_back({1, glyph, k});
    cairo_ft_scaled_font_unlock_face(second);
    std::stable_sort(out.begin(), out.end(),
                     [](const Glyph& a, const Glyph& b) { return a.character < b.character; });
}

FontMetrics CairoCanvas::metrics(const Font& font) {
    const Resolved& r = resolve(font);
    if (!r.faces[0]) return {font.height * 0.8, font.height * 0.2};
    return {r.ascent * r.emY, r.descent * r.emY};
}

void CairoCanvas::advances(const TextRun& run, std::vector<double>& out) {
    const size_t n = run.text.size();
    out.assign(n, 0);
    Resolved& r = resolve(run.font);
    std::vector<Glyph> glyphs;
    shape(run, r, glyphs);
    // A character no face has keeps the width of the stand-in's missing-glyph box.
    if (cairo_scaled_font_t* primary = measuring(r, 0)) {
        cairo_glyph_t none{0, 0, 0};
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(primary, &none, 1, &e);
        out.assign(n, e.x_advance * r.unit);
    }
    for (const Glyph& g : glyphs) {
        cairo_scaled_font_t* sf = measuring(r, g.face);
        if (!sf) continue;
        cairo_glyph_t one{g.index, 0, 0};
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(sf, &one, 1, &e);
        out[g.character] = e.x_advance * r.unit;
    }
}

void CairoCanvas::drawText(const TextRun& run) {
    const size_t n = run.text.size();
    if (n == 0 || run.origins.size() != n) return;
    if (!raster()) vectorWork_ += n * kVectorGlyphWork;
    Resolved& r = resolve(run.font);
    std::vector<Glyph> glyphs;
    shape(run, r, glyphs);
    const double rad = run.angle * std::numbers::pi / 180;
    const double dx = std::cos(rad), dy = -std::sin(rad);
    const double em = std::max(r.emX, r.emY);
    // Glyphs whose origin is farther off the canvas than any glyph reaches are left out before their
    // positions can overflow Cairo's fixed point.
    const double reach = 4 * em + 16;
    auto near = [&](const PointF& p) {
        return p.x > -reach && p.x < width_ + reach && p.y > -reach && p.y < height_ + reach;
    };

    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const PointF& p : run.origins)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    const PointF o = run.origins[0];
    const PointF end{o.x + dx * run.extent, o.y + dy * run.extent};
    x0 = std::min(x0, end.x) - reach, y0 = std::min(y0, end.y) - reach;
    x1 = std::max(x1, end.x) + reach, y1 = std::max(y1, end.y) + reach;

    draw(Rop2::CopyPen, x0, y0, x1, y1, [&](cairo_t* c) {
        setRgb(c, run.color);
        cairo_save(c);
        cairo_matrix_t fm, ctm;
        cairo_matrix_init_rotate(&fm, -rad);
        cairo_matrix_scale(&fm, r.emX, r.emY);
        cairo_set_font_matrix(c, &fm);
        if (fontOptions_) cairo_set_font_options(c, fontOptions_);
        cairo_get_matrix(c, &ctm);
        const double deviceEm = em * std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
        const bool outlines = (raster() && em > kGlyphOutlineSize) || deviceEm > kGlyphSizeLimit;
        std::vector<cairo_glyph_t> list;
        std::vector<cairo_text_cluster_t> clusters;
        std::string utf8;
        for (size_t k = 0; k < glyphs.size();) {
            const int face = glyphs[k].face;
            const LoadedFace* f = r.faces[face];
            list.clear(), clusters.clear(), utf8.clear();
            for (; k < glyphs.size() && glyphs[k].face == face; ++k) {
                const PointF& p = run.origins[glyphs[k].character];
                if (!near(p)) continue;
                list.push_back({glyphs[k].index, p.x, p.y});
                const size_t before = utf8.size();
                appendUtf8(utf8, run.text[glyphs[k].character]);
                clusters.push_back({int(utf8.size() - before), 1});
            }
            if (!f || list.empty()) continue;
            cairo_set_font_face(c, f->face);
            if (outlines) {
                cairo_new_path(c);
                cairo_scaled_font_t* sf = measuring(r, face);
                FT_Face ft = sf ? cairo_ft_scaled_font_lock_face(sf) : nullptr;
                if (!ft) continue;
                for (const cairo_glyph_t& g : list)
                    outlinePath(c, ft, g, rad, r.emX, r.emY);
                cairo_ft_scaled_font_unlock_face(sf);
                cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
                cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
                cairo_fill(c);
            } else if (raster()) {
                cairo_show_glyphs(c, list.data(), int(list.size()));
            } else {
                // Glyphs with their characters, so that a PDF's reader finds and copies the real text.
                cairo_show_text_glyphs(c, utf8.data(), int(utf8.size()), list.data(), int(list.size()),
                                       clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
            }
        }
        cairo_restore(c);
        if ((run.font.underline || run.font.strikeOut) && r.faces[0]) {
            const LoadedFace& f = *r.faces[0];
            const double thick = std::max(f.lineThickness * r.emY, 1.0);
            auto bar = [&](double top) {
                // A bar along the baseline from the first origin, as a path so that its ends are bounded.
                Path path;
                const PointF down{-dy, dx};
                const double ends[2] = {0, run.extent};
                path.points.push_back({o.x + dx * ends[0] + down.x * top, o.y + dy * ends[0] + down.y * top});
                path.points.push_back({o.x + dx * ends[1] + down.x * top, o.y + dy * ends[1] + down.y * top});
                path.points.push_back({o.x + dx * ends[1] + down.x * (top + thick),
                                       o.y + dy * ends[1] + down.y * (top + thick)});
                path.points.push_back({o.x + dx * ends[0] + down.x * (top + thick),
                                       o.y + dy * ends[0] + down.y * (top + thick)});
                path.close(true);
                cairo_new_path(c);
                cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
                fillGeometry(c, path, marginBox(width_, height_));
                cairo_fill(c);
            };
            if (run.font.underline) bar(f.underlineTop * r.emY);
            if (run.font.strikeOut) bar(-f.xHeight * r.emY / 2 - thick / 2);
        }
    });
}

TextLook CairoCanvas::look(const Font& font) {
    Resolved& r = resolve(font);
    TextLook out;
    out.emX = r.emX, out.emY = r.emY;
    // The family bits of lfPitchAndFamily, then what the stand-in says of itself.
    static const char* const byFamily[] = {nullptr, "serif", "sans-serif", "monospace", "cursive", "fantasy"};
    const int family = font.pitchAndFamily >> 4;
    const char* generic = family < 6 ? byFamily[family] : nullptr;
    cairo_scaled_font_t* sf = measuring(r, 0);
    if (FT_Face face = sf ? cairo_ft_scaled_font_lock_face(sf) : nullptr) {
        if (face->family_name) out.standIn = face->family_name;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (!generic && FT_IS_FIXED_WIDTH(face)) generic = "monospace";
        if (!generic && os2 && os2->version != 0xFFFF) {
            const int kind = os2->panose[0], serif = os2->panose[1];
            if (kind == 3)
                generic = "cursive";
            else if (kind == 4 || kind == 5)
                generic = "fantasy";
            else if (kind == 2 && serif >= 11 && serif <= 13)
                generic = "sans-serif";
            else if (kind == 2 && serif >= 2 && serif <= 10)
                generic = "serif";
        }
        cairo_ft_scaled_font_unlock_face(sf);
    }
    if (!generic) {
        const std::string& name = out.standIn;
        const bool serif = name.find("Serif") != std::string::npos && name.find("Sans") == std::string::npos;
        generic = serif || name.find("Roman") != std::string::npos ? "serif"
                  : name.find("Mono") != std::string::npos         ? "monospace"
                                                                   : "sans-serif";
    }
    out.generic = generic;
    return out;
}

} // namespace orvane::pictures::render
