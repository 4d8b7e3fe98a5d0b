// What drawing costs the rasteriser, charged from the geometry the player hands the canvas. The raster
// canvas cuts geometry to a box around itself before rasterising, so a shape costs what lies inside that
// box (and inside the clip): each edge the scan lines it crosses there, and each pixel it covers, however
// far its points reach outside. The weights are nanoseconds of the Cairo canvas on a desktop machine.

#include "pictures/wmf/player_impl.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orvane::pictures::wmf::play {

namespace {

// A filled shape's edge crossing one scan line costs more the more edges each line crosses (the rasteriser
// keeps them sorted along the line): about 12 + sqrt(n) for n edges a line, measured from 62 to 32,767.
constexpr double kEdgeRowWork = 12;
constexpr double kEdgeRowWorkPerRootEdge = 1.0;
// Each place where two edges of a filled shape cross: the rasteriser swaps them in its sorted list, within
// the pixel's sample lines too (measured on stars of 400 to 8,000 points, whose edges all cross each other).
constexpr double kEdgeCrossingWork = 25;
constexpr double kFillPixelWork = 1; // one pixel of a filled shape's box
constexpr double kStrokeRowWork = 6; // one edge of a one-pixel (aliased) pen's outline crossing one scan line
// One edge of a wide (antialiased) pen's outline crossing one scan line: its edges are short, one a segment
// and its join, so most rows hold an edge's end and are sampled line by line within the pixel.
constexpr double kWideStrokeRowWork = 64;
constexpr double kWidePenPixelWork = 5;  // one pixel a wide (antialiased) pen covers
constexpr double kThinPenPixelWork = 80; // one pixel along a one-pixel (aliased) pen, set one by one
constexpr double kImagePixelWork = 1.5;  // one destination pixel of a scaled bitmap
constexpr double kBitmapPixelWork = 1;   // one pixel of a bitmap decoded from a record's bits
// One pixel of a PNG or JPEG a bitmap embeds, inflated and converted: 12 for a PNG of noise, 3 for a flat
// one.
constexpr double kEmbeddedPixelWork = 12;
constexpr double kRopPixelWork = 9;       // one pixel of a raster operation other than a plain copy
constexpr double kGlyphWork = 50;         // one glyph, from the cache
constexpr double kOutlinePixelWork = 0.1; // one pixel of a glyph too large for the cache
constexpr double kDashWork = 3;           // a dashed one-pixel pen, dash by dash, over its gaps too
constexpr double kClipRectWork = 16;      // one band of a clip region, each time it is set
// Each drawing under a clip of many rectangles meets each of them, and composites its pixels through it.
constexpr double kClipRectDrawWork = 40;
constexpr double kClippedPixelFactor = 2;
// A flood fill reads each pixel through the canvas, one call at a time.
constexpr double kFloodPixelWork = 64;

double clamp(double v, double lo, double hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

uint64_t units(double work) {
    if (!(work > 0)) return 0;
    return work < 1e18 ? uint64_t(work) : uint64_t(1e18);
}

} // namespace

BoxF Player::workBox(double grow) const {
    BoxF box{-kCanvasMargin - grow, -kCanvasMargin - grow, canvas_.width() + kCanvasMargin + grow,
             canvas_.height() + kCanvasMargin + grow};
    if (dc_.clip) {
        const IRect b = dc_.clip->bounds();
        box.x0 = std::max(box.x0, b.x0 - grow), box.y0 = std::max(box.y0, b.y0 - grow);
        box.x1 = std::min(box.x1, b.x1 + grow), box.y1 = std::min(box.y1, b.y1 + grow);
    }
    return box;
}

// Pixels are only filled on the canvas (and within the clip); its margin has none.
uint64_t Player::areaWork(double x0, double y0, double x1, double y1, double perPixel) const {
    BoxF box{0, 0, double(canvas_.width()), double(canvas_.height())};
    if (dc_.clip) {
        const IRect b = dc_.clip->bounds();
        box = {std::max(box.x0, double(b.x0)), std::max(box.y0, double(b.y0)), std::min(box.x1, double(b.x1)),
               std::min(box.y1, double(b.y1))};
    }
    const double w = clamp(x1, box.x0, box.x1) - clamp(x0, box.x0, box.x1);
    const double h = clamp(y1, box.y0, box.y1) - clamp(y0, box.y0, box.y1);
    const double factor = clipRects() > 1 ? kClippedPixelFactor : 1;
    return w > 0 && h > 0 ? units((w + 1) * (h + 1) * perPixel * factor) : 0;
}

uint64_t Player::fillWork(const Path& path) const {
    const BoxF box = workBox(0);
    double lines = 0, travel = 0;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    uint32_t begin = 0;
    for (const Path::Sub& sub : path.subs) {
        const uint32_t end = std::min<uint32_t>(sub.end, uint32_t(path.points.size()));
        for (uint32_t k = begin; k < end; ++k) {
            const PointF& a = path.points[k];
            const PointF& b = path.points[k + 1 < end ? k + 1 : begin]; // a fill closes every subpath
            const double rowsIn = std::abs(clamp(b.y, box.y0, box.y1) - clamp(a.y, box.y0, box.y1));
            lines += rowsIn + 1;
            // How far along the line the edge moves from one scan line to the next, over the rows it spans.
            const double dy = std::abs(b.y - a.y);
            if (rowsIn > 0) travel += rowsIn * std::min(std::abs(b.x - a.x) / dy, box.x1 - box.x0);
            x0 = std::min(x0, a.x), x1 = std::max(x1, a.x), y0 = std::min(y0, a.y), y1 = std::max(y1, a.y);
        }
        begin = std::max(begin, end);
    }
    // The edges a scan line crosses, on average over the rows the shape spans there.
    const double rows = clamp(y1, box.y0, box.y1) - clamp(y0, box.y0, box.y1) + 1;
    const double perRow = lines / rows;
    // Where edges cross: n edges spread along a scan line, each moving its mean travel to the next line,
    // cross about n^2 x travel / width times there; at most every pair of them does.
    const double perRowCrossings =
        std::min(perRow * perRow / 2, perRow * perRow * (travel / lines) / std::max(1.0, box.x1 - box.x0));
    return units(path.points.size() + lines * (kEdgeRowWork + kEdgeRowWorkPerRootEdge * std::sqrt(perRow)) +
                 rows * perRowCrossings * kEdgeCrossingWork) +
           areaWork(x0, y0, x1, y1, kFillPixelWork);
}

uint64_t Player::strokeWork(const Path& path, const Pen& pen) const {
    const double width = heldPenWidth(pen, canvas_.width(), canvas_.height());
    const BoxF box = workBox(width);
    double lines = 0, pixels = 0;
    uint32_t begin = 0;
    for (const Path::Sub& sub : path.subs) {
        const uint32_t end = std::min<uint32_t>(sub.end, uint32_t(path.points.size()));
        const uint32_t last = sub.closed ? end : (end > begin ? end - 1 : begin);
        for (uint32_t k = begin; k < last; ++k) {
            PointF a = path.points[k], b = path.points[k + 1 < end ? k + 1 : begin];
            if (!clipSegment(a, b, box)) continue;
            const double length = std::hypot(b.x - a.x, b.y - a.y), rows = std::abs(b.y - a.y);
            // A segment is stroked as an outline of four edges, whose joins and caps reach a width more.
            lines += 4 * (rows + width);
            pixels += (length + width) * width;
        }
        begin = std::max(begin, end);
    }
    const bool dashed = pen.style >= Pen::Style::Dash && pen.style <= Pen::Style::DashDotDot;
    const double perPixel = (pen.cosmetic ? kThinPenPixelWork : kWidePenPixelWork) * (dashed ? kDashWork : 1);
    const double perRow = pen.cosmetic ? kStrokeRowWork : kWideStrokeRowWork;
    return units(path.points.size() + lines * perRow + pixels * perPixel);
}

uint64_t Player::ropWork(const Path& path, Rop2 rop) const {
    if (rop == Rop2::CopyPen || path.points.empty()) return 0;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const PointF& p : path.points)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    return areaWork(x0, y0, x1, y1, kRopPixelWork);
}

uint64_t Player::imageWork(const RectF& dst, Rop2 rop) const {
    const double x0 = std::min(dst.x, dst.x + dst.width), x1 = std::max(dst.x, dst.x + dst.width);
    const double y0 = std::min(dst.y, dst.y + dst.height), y1 = std::max(dst.y, dst.y + dst.height);
    return areaWork(x0, y0, x1, y1, kImagePixelWork + (rop == Rop2::CopyPen ? 0 : kRopPixelWork));
}

uint64_t Player::bitmapWork(uint64_t pixels, bool embedded) {
    return units(double(pixels) * (embedded ? kEmbeddedPixelWork : kBitmapPixelWork));
}

uint64_t Player::textWork(const TextRun& run) const {
    // Each glyph is drawn from a cached bitmap, or (large ones) filled as an outline: its box's pixels and
    // about thirty edges down its height.
    const double h = run.font.height + run.font.width;
    const BoxF box = workBox(h);
    double work = 0;
    for (const PointF& o : run.origins) {
        work += kGlyphWork;
        if (o.x < box.x0 || o.x > box.x1 || o.y < box.y0 || o.y > box.y1) continue;
        const double rows = std::min(h, box.y1 - box.y0), cols = std::min(h, box.x1 - box.x0);
        if (h > kGlyphOutlineSize)
            work += rows * cols * kOutlinePixelWork + 30 * rows * kEdgeRowWork;
        else
            work += rows * cols * kFillPixelWork;
    }
    return units(work);
}

size_t Player::clipRects() const {
    if (!dc_.clip) return 0;
    if (countedClip_ != dc_.clip.get() || countedSerial_ != clipSerial_) {
        size_t count = 0;
        dc_.clip->forEachSpan(INT_MIN, INT_MAX, [&](int, int, int, int) { ++count; });
        countedClip_ = dc_.clip.get(), countedSerial_ = clipSerial_, countedRects_ = count;
    }
    return countedRects_;
}

uint64_t Player::clipWork() const {
    return units(double(clipRects()) * kClipRectWork);
}

uint64_t Player::clipDrawWork() const {
    const size_t rects = clipRects();
    return rects > 1 ? units(double(rects) * kClipRectDrawWork) : 0;
}

uint64_t Player::floodWork() const {
    return units(double(canvas_.width()) * double(canvas_.height()) * kFloodPixelWork);
}

} // namespace orvane::pictures::wmf::play
