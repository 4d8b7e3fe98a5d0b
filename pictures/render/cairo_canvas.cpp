// The Cairo canvas's core: its state, the clip, fills and strokes, and bitmaps. Text is in cairo_text.cpp,
// and combining a drawing with an image's pixels through a raster operation in cairo_compositing.cpp.

#include "pictures/render/cairo_canvas.h"

#include "pictures/render/cairo_canvas_parts.h"
#include "pictures/render/embedded.h"
#include "pictures/render/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane::pictures::render {

using namespace orvane::pictures::wmf;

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

namespace {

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

CairoCanvas::CairoCanvas(cairo_t* cr, int width, int height) : cr_(cr), width_(width), height_(height) {}

CairoCanvas::~CairoCanvas() {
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
    cairo_reset_clip(cr_);
    applyClip(cr_);
}

void CairoCanvas::applyClip(cairo_t* c) const {
    if (!clip_) return;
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

// ---- fills and strokes
// ----------------------------------------------------------------------------------------

void CairoCanvas::setSource(cairo_t* c, const Brush& brush, const Background& bk) {
    cairo_surface_t* tile = nullptr;
    if (brush.kind == Brush::Kind::Hatched)
        tile = hatchTile(brush.hatch, brush.color, bk);
    else if (brush.kind == Brush::Kind::Pattern && brush.pattern.pixels && brush.pattern.width > 0 &&
             brush.pattern.height > 0)
        tile = patternTile(brush.pattern);
    if (!tile) {
        setRgb(c, brush.color);
        return;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_set_source(c, pattern);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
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
    charge(path.points.size() * kVectorPointWork);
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
    if (pen.cosmetic && !dashed && pixelLines()) {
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
    charge(path.points.size() * kVectorPointWork);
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
    double fx = 1, fy = 1;
    cairo_surface_t* surface = imageSurface(image, src, dst, fx, fy);
    if (!surface) return;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx * fx, 0, 0, sy * fy, (src.x - dst.x * sx) * fx, (src.y - dst.y * sy) * fy);
    cairo_pattern_set_matrix(pattern, &m);
    const bool enlarging = std::abs(sx * fx) <= 1 && std::abs(sy * fy) <= 1;
    cairo_pattern_set_filter(pattern, enlarging ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, imageEdge());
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

} // namespace orvane::pictures::render
