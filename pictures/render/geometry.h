#pragma once
// A player's paths as outlines for an output: cut to a box around the canvas (so that a hostile coordinate
// can neither wrap round in a rasteriser's fixed point nor cost work where nothing shows) and handed to a
// sink piece by piece. The raster canvas's sink is Cairo's path; the SVG writer's is a path's data.
//
// A sink has moveTo(PointF), lineTo(PointF), close() and pixel(x, y) (one whole pixel: a cosmetic dot).

#include "pictures/wmf/canvas.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace orvane::pictures::render {

inline wmf::BoxF marginBox(int width, int height, double margin = wmf::kCanvasMargin) {
    return {-margin, -margin, width + margin, height + margin};
}

inline bool pixelAligned(const wmf::Path& path) {
    for (const wmf::PointF& pt : path.points)
        if (pt.x != std::floor(pt.x) || pt.y != std::floor(pt.y)) return false;
    return true;
}

inline bool allInside(const wmf::Path& path, const wmf::BoxF& box) {
    for (const wmf::PointF& p : path.points)
        if (!box.holds(p)) return false;
    return true;
}

// Sutherland-Hodgman against the box's four edges. For points inside the box the winding number is kept, so
// both fill rules give the same pixels there.
void clipPolygon(std::vector<wmf::PointF>& poly, const wmf::BoxF& box);

// The outline of a fill, every subpath closed.
template <class Sink> void fillOutline(const wmf::Path& path, const wmf::BoxF& box, Sink& sink) {
    const bool inside = allInside(path, box);
    std::vector<wmf::PointF> poly;
    uint32_t begin = 0;
    for (const wmf::Path::Sub& sub : path.subs) {
        const uint32_t end = std::min<uint32_t>(sub.end, uint32_t(path.points.size()));
        if (end > begin + 1) {
            if (inside) {
                sink.moveTo(path.points[begin]);
                for (uint32_t k = begin + 1; k < end; ++k)
                    sink.lineTo(path.points[k]);
                sink.close();
            } else {
                poly.assign(path.points.begin() + begin, path.points.begin() + end);
                clipPolygon(poly, box);
                if (poly.size() > 2) {
                    sink.moveTo(poly[0]);
                    for (size_t k = 1; k < poly.size(); ++k)
                        sink.lineTo(poly[k]);
                    sink.close();
                }
            }
        }
        begin = std::max(begin, end);
    }
}

// The centre line of a stroke, shifted by offset; a subpath of one point is a dot of a wide pen, a line of no
// length (a cosmetic pen's dots are whole pixels, given by cosmeticDots).
template <class Sink>
void strokeOutline(const wmf::Path& path, const wmf::BoxF& box, double offset, bool cosmetic, Sink& sink) {
    const bool inside = allInside(path, box);
    auto at = [offset](wmf::PointF p) { return wmf::PointF{p.x + offset, p.y + offset}; };
    uint32_t begin = 0;
    for (const wmf::Path::Sub& sub : path.subs) {
        const uint32_t end = std::min<uint32_t>(sub.end, uint32_t(path.points.size()));
        if (end == begin + 1) {
            const wmf::PointF p = path.points[begin];
            if (!cosmetic && box.holds(p)) {
                sink.moveTo(at(p));
                sink.lineTo(at(p));
            }
        } else if (end > begin) {
            if (inside) {
                sink.moveTo(at(path.points[begin]));
                for (uint32_t k = begin + 1; k < end; ++k)
                    sink.lineTo(at(path.points[k]));
                if (sub.closed) sink.close();
            } else {
                // Segment by segment, starting afresh where one comes back into the box.
                const uint32_t count = end - begin + (sub.closed ? 1 : 0);
                bool open = false;
                wmf::PointF last{};
                for (uint32_t k = 1; k < count; ++k) {
                    wmf::PointF a = path.points[begin + k - 1];
                    wmf::PointF b = path.points[begin + (k < end - begin ? k : 0)];
                    if (!wmf::clipSegment(a, b, box)) {
                        open = false;
                        continue;
                    }
                    if (!open || a.x != last.x || a.y != last.y) sink.moveTo(at(a));
                    sink.lineTo(at(b));
                    last = b;
                    open = true;
                }
            }
        }
        begin = std::max(begin, end);
    }
}

// The dots of a cosmetic pen's one-point subpaths: GDI sets the pixel.
template <class Sink> void cosmeticDots(const wmf::Path& path, const wmf::BoxF& box, Sink& sink) {
    uint32_t begin = 0;
    for (const wmf::Path::Sub& sub : path.subs) {
        if (sub.end == begin + 1 && sub.end <= path.points.size() && box.holds(path.points[begin]))
            sink.pixel(std::floor(path.points[begin].x), std::floor(path.points[begin].y));
        begin = std::max(begin, sub.end);
    }
}

// GDI's dash patterns for a one-pixel pen (a wider pen's are these times its width); empty for a solid pen.
inline std::span<const double> dashPattern(wmf::Pen::Style style) {
    static const double dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6},
                        dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case wmf::Pen::Style::Dash:
        return dash;
    case wmf::Pen::Style::Dot:
        return dot;
    case wmf::Pen::Style::DashDot:
        return dashDot;
    case wmf::Pen::Style::DashDotDot:
        return dashDotDot;
    default:
        return {};
    }
}

} // namespace orvane::pictures::render
