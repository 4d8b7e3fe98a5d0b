// Drawing: the selected pen and brush as the canvas takes them, paths and shapes in canvas pixels, and flood
// fills.

#include "pictures/wmf/player_impl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::pictures::wmf::play {

// The Nop operation leaves the destination as it is, so a pen used with it counts as invisible,
// just like a null pen.
bool Player::penVisible() const {
    return pen().style != Pen::Style::Null && dc_.rop != Rop2::Nop;
}

Pen Player::canvasPen() const {
    const PenObject& p = pen();
    Pen out;
    const double width = scaleX(p.width);
    // Decided from the unclamped width: a pen that scales to 0.75 is cosmetic and is then raised
    // to 1 pixel, while one that scales to 2.5 keeps its width. The dash test below depends on
    // this flag and on the order of the Pen::Style values from Dash to DashDotDot.
    out.cosmetic = p.width == 0 || width <= 1;
    out.width = std::clamp(width, 1.0, kCoordLimit / 64); // wider still would cover any canvas
    out.color = resolveColor(p.color);
    out.style = p.style;
    // Windows 3.x draws only one-pixel pens dashed; wider ones are solid.
    if (!out.cosmetic && out.style >= Pen::Style::Dash && out.style <= Pen::Style::DashDotDot)
        out.style = Pen::Style::Solid;
    out.cap = p.cap;
    out.join = p.join;
    return out;
}

Brush Player::canvasBrush(const BrushObject& b) const {
    Brush out;
    out.kind = b.kind;
    out.hatch = b.hatch;
    // A monochrome pattern has no colours of its own. It takes the device context's text and
    // background colours at the time of drawing, so the result must not be stored back in the
    // brush object.
    if (b.kind == Brush::Kind::Pattern) out.pattern = b.monoPattern ? resolveMono(b.pattern) : b.pattern;
    out.color = resolveColor(b.color);
    return out;
}

Brush Player::canvasBrush() const {
    return canvasBrush(brushObject());
}

Image Player::resolveMono(const Image& mono) const {
    const Rgb zero = resolveColor(dc_.textColor), one = resolveColor(dc_.bkColor);
    ResolvedMono& last = lastMono_;
    // One remembered result serves repeated fills with the same brush. Both colours are part of
    // the key, since a change of either gives different pixels.
    if (last.source == mono.pixels && last.zero == zero && last.one == one) return last.resolved;
    Image out = mono;
    const size_t count = size_t(mono.width) * size_t(mono.height);
    // The copy gets its own pixels before any are written, so the source pattern stays monochrome
    // and can be resolved again with other colours.
    out.pixels = allocatePixels(count);
    // Alpha is left out of the test: 0xFF000000 counts as zero and takes the text colour,
    // 0xFFFFFFFF takes the background colour. The result is always opaque.
    for (size_t k = 0; k < count; ++k)
        out.pixels[k] = 0xFF000000u | ((mono.pixels[k] & 0xFFFFFF) ? one : zero);
    last = {mono.pixels, zero, one, out};
    return out;
}

Background Player::background() const {
    return {dc_.bkOpaque, resolveColor(dc_.bkColor)};
}

// Common end of the shape records: the path must be complete and in canvas pixels. A shape with
// neither visible pen nor brush still counts as drawn, because reachCanvas runs before that test.
void Player::fillAndStroke(Path& path, bool fill) {
    if (path.empty() || !reachCanvas()) return;
    const bool filled = fill && brushObject().kind != Brush::Kind::Null && dc_.rop != Rop2::Nop;
    const bool stroked = penVisible();
    if (!filled && !stroked) return;
    const Pen pen = stroked ? canvasPen() : Pen{};
    // Fill and outline are paid for together before either is painted, so running out of budget
    // cannot leave a shape filled but without its outline.
    if (!spend(path.points.size() + (filled ? fillWork(path) : 0) + (stroked ? strokeWork(path, pen) : 0) +
               ropWork(path, dc_.rop)))
        return;
    applyClip();
    if (filled) canvas_.fillPath(path, dc_.fillRule, canvasBrush(), background(), dc_.rop);
    // The outline goes on after the fill, which would otherwise cover its inner half.
    if (stroked) canvas_.strokePath(path, pen, background(), dc_.rop);
}

// Appends one figure to path_ without clearing it, so polyPolygon can gather several; callers
// clear the path first.
bool Player::readPoints(ByteCursor& c, size_t count, bool closed) {
    // A point takes four bytes, so 3 points need 12. The cap is tested first, which also keeps the
    // multiplication small.
    if (count > kMaxPointsPerRecord || count * 4 > c.remaining()) {
        skip("its point count runs past the record");
        return false;
    }
    for (size_t k = 0; k < count; ++k) {
        const double x = c.i16(), y = c.i16();
        path_.points.push_back(toCanvas(x, y));
    }
    path_.close(closed);
    return c.ok();
}

// A rectangle's corners in canvas pixels, the right and bottom edges excluded as GDI excludes them.
RectF Player::boxOf(double l, double t, double r, double b, bool insideFrame) const {
    PointF a = toCanvas(l, t), c = toCanvas(r, b);
    // The corners may come in either order, or be swapped by a mirrored mapping; the minimum and
    // the absolute difference give a box with sides of zero or more.
    RectF box{std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
    if (insideFrame && penVisible() && pen().style == Pen::Style::InsideFrame) {
        const double w = canvasPen().width;
        // Moving the edges in by half the pen width keeps the outline within the box. The cap at
        // half the shorter side stops the box turning inside out: a 10 by 4 box with a pen 6 wide
        // is inset by 2, not 3, leaving 6 by 0.
        const double inset = std::min(w / 2, std::min(box.width, box.height) / 2);
        box = {box.x + inset, box.y + inset, box.width - 2 * inset, box.height - 2 * inset};
    }
    // A box from x 10 to 20 becomes 9 wide, so its right edge lies on 19. Boxes narrower than a
    // pixel end at zero.
    box.width = std::max(0.0, box.width - 1);
    box.height = std::max(0.0, box.height - 1);
    return box;
}

size_t Player::segmentsFor(double rx, double ry) const {
    const double r = std::max(std::abs(rx), std::abs(ry));
    // With the square root, the gap between chord and curve stays near 0.3 pixel as the radius
    // grows. Radius 100 gives 40 segments, radius 1 is raised from 4 to 8, and the cap of 1024 is
    // reached at radius 65536.
    return std::clamp<size_t>(size_t(std::ceil(std::sqrt(r) * 4)), 8, 1024);
}

// Points of the ellipse inscribed in box from angle a0 to a1 (radians, counter-clockwise on the canvas).
void Player::addEllipseArc(const RectF& box, double a0, double a1, bool withStart) {
    const double cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    const double rx = box.width / 2, ry = box.height / 2;
    // The arc gets its share of a full turn's segments: a quarter turn at radius 100 takes about
    // 10 of the 40. At least two keep a short arc from becoming a single chord.
    const size_t n =
        std::max<size_t>(2, size_t(std::ceil(segmentsFor(rx, ry) * (a1 - a0) / (2 * std::numbers::pi))));
    for (size_t k = withStart ? 0 : 1; k <= n; ++k) {
        const double a = a0 + (a1 - a0) * double(k) / double(n);
        // Canvas y grows downward, so the sine is subtracted to make rising angles run
        // counter-clockwise.
        path_.points.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
    }
}

// The angle (counter-clockwise on the canvas) where the ray from the box's centre to p meets its ellipse.
double Player::angleOn(const RectF& box, PointF p) {
    const double cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    // The tiny floor avoids dividing by zero when the box has no width or height.
    const double rx = std::max(box.width / 2, 1e-9), ry = std::max(box.height / 2, 1e-9);
    // Dividing by the radii gives the parameter addEllipseArc works with, not the plain geometric
    // angle. With radii 20 and 10, a point 20 right of and 10 above the centre gives 45 degrees,
    // and the ellipse point at that parameter lies on the same ray.
    return std::atan2(-(p.y - cy) / ry, (p.x - cx) / rx);
}

void Player::arc(ByteCursor& c, ArcKind kind) {
    const double ye = c.i16(), xe = c.i16(), ys = c.i16(), xs = c.i16();
    const double b = c.i16(), r = c.i16(), t = c.i16(), l = c.i16();
    if (!c.ok()) return;
    const RectF box = boxOf(l, t, r, b, kind != ArcKind::Arc);
    const double a0 = angleOn(box, toCanvas(xs, ys));
    // atan2 returns values from -pi to pi, so the end can come out below the start: from 90 to 0
    // degrees, the end becomes 360 and the arc sweeps 270.
    double a1 = angleOn(box, toCanvas(xe, ye));
    // GDI goes counter-clockwise from the start radial to the end radial; equal radials: a whole turn.
    while (a1 <= a0)
        a1 += 2 * std::numbers::pi;
    path_.clear();
    addEllipseArc(box, a0, a1, true);
    // The centre joins both ends of a pie; without it, closing the path draws the straight line of
    // a chord.
    if (kind == ArcKind::Pie) path_.points.push_back({box.x + box.width / 2, box.y + box.height / 2});
    path_.close(kind != ArcKind::Arc);
    fillAndStroke(path_, kind != ArcKind::Arc);
}

void Player::rectanglePath(const RectF& box) {
    path_.clear();
    path_.points.push_back({box.x, box.y});
    path_.points.push_back({box.x + box.width, box.y});
    path_.points.push_back({box.x + box.width, box.y + box.height});
    path_.points.push_back({box.x, box.y + box.height});
    path_.close(true);
}

void Player::fillRect(const RectF& r, const Brush& brush, Rop2 rop) {
    if (!reachCanvas()) return;
    rectanglePath(r);
    if (!spend(fillWork(path_) + ropWork(path_, rop))) return;
    applyClip();
    canvas_.fillPath(path_, FillRule::Winding, brush, background(), rop);
}

// Flood fills read the canvas's pixels: from the point, every 4-connected pixel that is not the border colour
// (FLOODFILLBORDER) or that is the surface colour (FLOODFILLSURFACE) takes the brush.
void Player::floodFill(double x, double y, uint32_t colorRef, bool surface) {
    const PointF p = toCanvas(x, y);
    const int w = canvas_.width(), h = canvas_.height();
    const int sx = int(std::floor(p.x)), sy = int(std::floor(p.y));
    // A start outside the canvas, or one that does not match below, ends the record before it
    // counts as drawn.
    if (sx < 0 || sy < 0 || sx >= w || sy >= h) return;
    const Rgb color = resolveColor(colorRef);
    Rgb start;
    if (!canvas_.pixel(sx, sy, start)) return;
    auto fills = [&](Rgb c) { return surface ? c == color : c != color; };
    if (!fills(start) || !reachCanvas()) return;
    // The search is charged before the canvas-sized map is allocated; painting the result is
    // charged separately further down.
    if (!spend(floodWork())) return;
    std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
    std::vector<std::pair<int, int>> stack{{sx, sy}};
    // Spans are collected here and painted only after the search, so the brush's pixels cannot
    // affect the colours being tested.
    Region filled;
    while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        stack.pop_back();
        // A pixel can be pushed from several spans before it is visited; later copies are dropped
        // here.
        if (seen[size_t(cy) * size_t(w) + size_t(cx)]) continue;
        int x0 = cx, x1 = cx;
        Rgb c;
        while (x0 > 0 && !seen[size_t(cy) * size_t(w) + size_t(x0 - 1)] && canvas_.pixel(x0 - 1, cy, c) &&
               fills(c))
            --x0;
        while (x1 + 1 < w && !seen[size_t(cy) * size_t(w) + size_t(x1 + 1)] && canvas_.pixel(x1 + 1, cy, c) &&
               fills(c))
            ++x1;
        for (int k = x0; k <= x1; ++k)
            seen[size_t(cy) * size_t(w) + size_t(k)] = 1;
        // Right and bottom are exclusive: a span from x 3 to 7 on row 2 becomes {3, 2, 8, 3}.
        filled.unite({x0, cy, x1 + 1, cy + 1});
        for (int ny : {cy - 1, cy + 1}) {
            if (ny < 0 || ny >= h) continue;
            for (int k = x0; k <= x1; ++k)
                if (!seen[size_t(ny) * size_t(w) + size_t(k)] && canvas_.pixel(k, ny, c) && fills(c))
                    stack.push_back({k, ny});
        }
    }
    path_.clear();
    for (const IRect& r : filled.rects()) {
        path_.points.push_back({double(r.x0), double(r.y0)});
        path_.points.push_back({double(r.x1), double(r.y0)});
        path_.points.push_back({double(r.x1), double(r.y1)});
        path_.points.push_back({double(r.x0), double(r.y1)});
        path_.close(true);
    }
    if (path_.empty() || !spend(fillWork(path_) + ropWork(path_, dc_.rop))) return;
    applyClip();
    canvas_.fillPath(path_, FillRule::Winding, canvasBrush(), background(), dc_.rop);
}

// ---- the records ------------------------------------------------------------------------------------------

void Player::moveTo(ByteCursor& c) {
    const double y = c.i16(), x = c.i16();
    // The position is kept in logical units, so lineTo maps it with the transform in force when
    // the line is drawn.
    if (c.ok()) dc_.curX = x, dc_.curY = y;
}

void Player::lineTo(ByteCursor& c) {
    const double y = c.i16(), x = c.i16();
    if (!c.ok()) return;
    path_.clear();
    path_.points.push_back(toCanvas(dc_.curX, dc_.curY));
    path_.points.push_back(toCanvas(x, y));
    path_.close(false);
    // The position moves on even if the stroke is clipped away or refused for cost.
    dc_.curX = x, dc_.curY = y;
    fillAndStroke(path_, false);
}

void Player::polyline(ByteCursor& c) {
    const uint16_t count = c.u16();
    path_.clear();
    if (c.ok() && readPoints(c, count, false)) fillAndStroke(path_, false);
}

void Player::polygon(ByteCursor& c) {
    const uint16_t count = c.u16();
    path_.clear();
    if (c.ok() && readPoints(c, count, true)) fillAndStroke(path_, true);
}

void Player::polyPolygon(ByteCursor& c) {
    const uint16_t polys = c.u16();
    // Each count takes two bytes; checking this first keeps the vector's size within what the
    // record can hold.
    if (!c.ok() || size_t(polys) * 2 > c.remaining()) {
        skip("its polygon count runs past the record");
        return;
    }
    std::vector<uint16_t> counts(polys);
    size_t total = 0;
    for (auto& n : counts)
        total += n = c.u16();
    path_.clear();
    // readPoints checks only one polygon at a time, so the sum needs its own limit. Counts of 3
    // and 4 need 28 bytes of points.
    if (total > kMaxPointsPerRecord || total * 4 > c.remaining()) {
        skip("its point counts run past the record");
        return;
    }
    bool ok = true;
    for (uint16_t n : counts)
        ok = ok && readPoints(c, n, true);
    // All polygons go into one path, so the fill rule works across them and an inner one can leave
    // a hole. If any failed to read, none is drawn.
    if (ok) fillAndStroke(path_, true);
}

void Player::rectangle(ByteCursor& c) {
    const double b = c.i16(), r = c.i16(), t = c.i16(), l = c.i16();
    if (!c.ok()) return;
    rectanglePath(boxOf(l, t, r, b, true));
    fillAndStroke(path_, true);
}

void Player::roundRect(ByteCursor& c) {
    const double h = c.i16(), w = c.i16(), b = c.i16(), r = c.i16(), t = c.i16(), l = c.i16();
    if (!c.ok()) return;
    const RectF box = boxOf(l, t, r, b, true);
    // The record gives the full width and height of the corner ellipse, hence the halving.
    // Limiting each radius to half the box keeps neighbouring corners from overlapping.
    const double rx = std::min(scaleX(std::abs(w)) / 2, box.width / 2);
    const double ry = std::min(scaleY(std::abs(h)) / 2, box.height / 2);
    path_.clear();
    const double pi = std::numbers::pi;
    auto corner = [&](double cx, double cy, double a0) {
        addEllipseArc({cx - rx, cy - ry, 2 * rx, 2 * ry}, a0, a0 + pi / 2, true);
    };
    // The corners run counter-clockwise from the top right, each starting at the angle where the
    // last one ended. The straight sides are the lines between one arc's last point and the next
    // arc's first.
    corner(box.x + box.width - rx, box.y + ry, 0);
    corner(box.x + rx, box.y + ry, pi / 2);
    corner(box.x + rx, box.y + box.height - ry, pi);
    corner(box.x + box.width - rx, box.y + box.height - ry, 3 * pi / 2);
    path_.close(true);
    fillAndStroke(path_, true);
}

void Player::ellipse(ByteCursor& c) {
    const double b = c.i16(), r = c.i16(), t = c.i16(), l = c.i16();
    if (!c.ok()) return;
    path_.clear();
    addEllipseArc(boxOf(l, t, r, b, true), 0, 2 * std::numbers::pi, true);
    path_.points.pop_back(); // the closing point repeats the first
    path_.close(true);
    fillAndStroke(path_, true);
}

void Player::setPixel(ByteCursor& c) {
    const uint32_t color = c.u32();
    const double y = c.i16(), x = c.i16();
    if (!c.ok()) return;
    const PointF p = toCanvas(x, y);
    Brush solid;
    solid.color = resolveColor(color);
    // Rounding down picks the one whole pixel that contains the point, and CopyPen sets its colour
    // whatever the current raster operation is.
    fillRect({std::floor(p.x), std::floor(p.y), 1, 1}, solid, Rop2::CopyPen);
}

void Player::floodFill(ByteCursor& c) {
    const uint32_t color = c.u32();
    const double y = c.i16(), x = c.i16();
    if (c.ok()) floodFill(x, y, color, false);
}

void Player::extFloodFill(ByteCursor& c) {
    const uint16_t mode = c.u16();
    const uint32_t color = c.u32();
    const double y = c.i16(), x = c.i16();
    // Any mode other than FloodFillSurface is taken as a border fill, the same as the plain
    // floodFill record.
    if (c.ok()) floodFill(x, y, color, mode == gdi::FloodFillSurface);
}

} // namespace orvane::pictures::wmf::play
