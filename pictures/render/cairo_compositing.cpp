// The raster canvas's own part: a raster operation's drawing, made in a layer over its bounds, combined
// with the image's own pixels (an unpainted, transparent pixel counts as white paper); and the image's
// pixels read back.

#include "pictures/render/raster_canvas.h"

#include <algorithm>
#include <cmath>

namespace orvane::pictures::render {

using namespace orvane::pictures::wmf;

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

} // namespace

uint32_t premultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    auto c = [&](int shift) { return ((p >> shift & 0xFF) * a + 127) / 255; };
    return a << 24 | c(16) << 16 | c(8) << 8 | c(0);
}

bool RasterCanvas::direct(Rop2 rop) {
    if (rop != Rop2::CopyPen || capture_ || spanClip_) return false;
    unflushed_ = true;
    return true;
}

void RasterCanvas::drawInLayer(Rop2 rop, double x0, double y0, double x1, double y1, Paint paint) {
    const Layer layer = openLayer(x0, y0, x1, y1);
    if (!layer.cr) return;
    paint(layer.cr);
    composite(layer, rop);
}

void RasterCanvas::setClip(const Region* clip) {
    // A clip of many rectangles (thousands of ExcludeClipRect) is not given to Cairo, which would intersect
    // every drawing with all of them: each drawing goes to a layer that is then copied through the clip's
    // spans.
    spanClip_ = clip && clip->bandCount() > 8;
    CairoCanvas::setClip(clip);
}

void RasterCanvas::applyClip(cairo_t* c) const {
    if (!spanClip_) CairoCanvas::applyClip(c);
}

RasterCanvas::Layer RasterCanvas::openLayer(double x0, double y0, double x1, double y1) {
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
    if (ax0 >= ax1 || ay0 >= ay1) return {};
    const int aw = ax1 - ax0, ah = ay1 - ay0;
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, aw, ah);
    if (cairo_surface_status(layer) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(layer);
        return {};
    }
    cairo_t* lc = cairo_create(layer);
    cairo_translate(lc, -ax0, -ay0);
    applyClip(lc);
    return {layer, lc, ax0, ay0, aw, ah};
}

void RasterCanvas::composite(const Layer& l, Rop2 rop) {
    const int ax0 = l.x0, ay0 = l.y0, aw = l.width, ah = l.height, ax1 = ax0 + aw, ay1 = ay0 + ah;
    cairo_surface_t* layer = l.surface;
    cairo_destroy(l.cr);
    cairo_surface_flush(layer);
    cairo_surface_flush(surface);

    const auto* src = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(layer));
    const int srcStride = cairo_image_surface_get_stride(layer) / 4;
    auto* dst = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    const int dstStride = cairo_image_surface_get_stride(surface) / 4;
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
    cairo_surface_mark_dirty_rectangle(surface, ax0, ay0, aw, ah);
    cairo_surface_destroy(layer);
}

bool RasterCanvas::pixel(int x, int y, Rgb& out) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    // A flood fill reads pixel after pixel; Cairo's pending work is done once, after the last drawing.
    if (unflushed_) {
        cairo_surface_flush(surface);
        unflushed_ = false;
    }
    const auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t v = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x];
    out = (v >> 24) == 0 ? 0xFFFFFF : colorOf(v);
    return true;
}

} // namespace orvane::pictures::render
