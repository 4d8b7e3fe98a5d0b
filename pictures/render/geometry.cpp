/*
 * Cuts a polygon to a box in place, one edge at a time: each pass reads the ring the pass before
 * it wrote, so the two vectors swap roles and the fourth result lands back in the caller's.
 */
#include "pictures/render/geometry.h"

namespace orvane::pictures::render {

using wmf::BoxF;
using wmf::PointF;

namespace {

template <class Inside, class Cross>
void clipEdge(const std::vector<PointF>& in, std::vector<PointF>& out, Inside inside, Cross cross) {
    out.clear();
    for (size_t k = 0; k < in.size(); ++k) {
        const PointF& a = in[k];
        // The last point pairs with the first, so the ring is cut as closed.
        const PointF& b = in[(k + 1) % in.size()];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        // The ends lie on different sides here, so the divisor in cross is not zero: from x = -10
        // to 30 at x0 = 0, t = 10 / 40 = 0.25.
        if (ia != ib) out.push_back(cross(a, b));
    }
}

} // namespace

void clipPolygon(std::vector<PointF>& poly, const BoxF& box) {
    std::vector<PointF> tmp;
    auto atX = [](const PointF& a, const PointF& b, double x) {
        const double t = (x - a.x) / (b.x - a.x);
        return PointF{x, a.y + (b.y - a.y) * t};
    };
    auto atY = [](const PointF& a, const PointF& b, double y) {
        const double t = (y - a.y) / (b.y - a.y);
        return PointF{a.x + (b.x - a.x) * t, y};
    };
    clipEdge(
        poly, tmp, [&](const PointF& p) { return p.x >= box.x0; },
        [&](const PointF& a, const PointF& b) { return atX(a, b, box.x0); });
    clipEdge(
        tmp, poly, [&](const PointF& p) { return p.x <= box.x1; },
        [&](const PointF& a, const PointF& b) { return atX(a, b, box.x1); });
    clipEdge(
        poly, tmp, [&](const PointF& p) { return p.y >= box.y0; },
        [&](const PointF& a, const PointF& b) { return atY(a, b, box.y0); });
    clipEdge(
        tmp, poly, [&](const PointF& p) { return p.y <= box.y1; },
        [&](const PointF& a, const PointF& b) { return atY(a, b, box.y1); });
}

} // namespace orvane::pictures::render
