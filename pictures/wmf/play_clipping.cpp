// Clipping and regions: the clip the device context holds (in canvas pixels), the region objects, and the
// records that fill, frame and invert them.

#include "pictures/wmf/player_impl.h"
#include "pictures/wmf/records.h"

#include <algorithm>
#include <cstdlib>

namespace orvane::pictures::wmf::play {

// Gives callers a clip they may edit in place. A null clip means no restriction, so the first edit
// starts from a rectangle spanning the clip limits, which an intersect or subtract can then cut
// down. The serial goes up because the edit leaves the pointer unchanged, and applyClip would
// otherwise take the clip as already set.
Region& Player::mutableClip() {
    if (!dc_.clip) {
        dc_.clip = std::make_shared<Region>(IRect{-kClipLimit, -kClipLimit, kClipLimit, kClipLimit});
    } else if (dc_.clip.use_count() > 1) {
        dc_.clip = std::make_shared<Region>(*dc_.clip); // a saved state shares it
    }
    ++clipSerial_;
    return *dc_.clip;
}

// A null region removes the clip, while a region without rectangles gives an empty clip that hides
// all drawing. clipEmpty relies on this difference.
void Player::selectClip(const RegionObject* region) {
    ++clipSerial_;
    if (!region) {
        dc_.clip.reset();
        return;
    }
    auto clip = std::make_shared<Region>();
    for (const IRect& r : region->rects)
        clip->unite(toCanvasRect(r.x0, r.y0, r.x1, r.y1));
    dc_.clip = std::move(clip);
}

// Both tests are needed: the pointer shows that another clip object is in place, the serial that
// the same object was edited.
void Player::applyClip() {
    if (appliedClip_ == dc_.clip.get() && appliedSerial_ == clipSerial_) return;
    spend(clipWork());
    canvas_.setClip(dc_.clip.get());
    appliedClip_ = dc_.clip.get();
    appliedSerial_ = clipSerial_;
}

// Gate passed once per drawing. The drawing is counted before the clip is tested, so one that is
// wholly clipped away still shows in the report. Setting stopped_ does not cancel the drawing in
// hand.
bool Player::reachCanvas() {
    ++report_.drawn;
    if (options_.stopAtFirstDrawing) stopped_ = true;
    return !clipEmpty() && spend(clipDrawWork());
}

bool Player::clipEmpty() const {
    return dc_.clip && dc_.clip->empty();
}

void Player::regionPath(const RegionObject& region) {
    path_.clear();
    for (const IRect& r : region.rects) {
        const IRect d = toCanvasRect(r.x0, r.y0, r.x1, r.y1);
        path_.points.push_back({double(d.x0), double(d.y0)});
        path_.points.push_back({double(d.x1), double(d.y0)});
        path_.points.push_back({double(d.x1), double(d.y1)});
        path_.points.push_back({double(d.x0), double(d.y1)});
        // Each rectangle becomes its own closed figure; filled with the winding rule, they make up
        // the region in a single fill.
        path_.close(true);
    }
}

void Player::fillRegionWith(const RegionObject& region, const Brush& brush, Rop2 rop) {
    // The empty test comes first, so a region without rectangles is not counted as drawn.
    if (region.rects.empty() || !reachCanvas()) return;
    regionPath(region);
    if (path_.empty() || !spend(fillWork(path_) + ropWork(path_, rop))) return;
    applyClip();
    canvas_.fillPath(path_, FillRule::Winding, brush, background(), rop);
}

// ---- the records ------------------------------------------------------------------------------------------

// The Region object of CREATEREGION: a header, then scans of (count, top, bottom, left/right pairs, count).
void Player::createRegion(ByteCursor& c) {
    c.skip(10); // nextInChain, objectType, objectCount, regionSize, scanCount (counted below instead)
    const uint16_t scans = c.u16();
    c.skip(2 + 8); // maxScan, bounding box
    RegionObject region;
    for (uint16_t s = 0; s < scans && c.ok(); ++s) {
        // This counts coordinates, not pairs: a count of 4 gives two rectangles between the same
        // top and bottom.
        const uint16_t count = c.u16();
        const int top = c.i16(), bottom = c.i16();
        // Each coordinate takes two bytes, so a count larger than half the remaining bytes cannot
        // be genuine. Reading stops there, but the rectangles gathered so far are kept.
        if (!c.ok() || count > c.remaining() / 2) break;
        for (uint16_t k = 0; k + 1 < count; k += 2) {
            const int left = c.i16(), right = c.i16();
            if (region.rects.size() >= kMaxRegionRects) break;
            if (left < right && top < bottom) region.rects.push_back({left, top, right, bottom});
        }
        // The pair loop leaves the last coordinate of an odd count unread; it is consumed here so
        // that the next scan starts in the right place.
        if (count & 1) c.u16();
        c.u16(); // count again
    }
    spend(region.rects.size() * 4);
    addObject(std::move(region));
}

void Player::intersectClipRect(ByteCursor& c) {
    // The record holds its parameters last to first: bottom, right, top, left. Declarators are
    // initialised from left to right, so their order here is the reading order and must not be
    // changed.
    const double b = c.i16(), r = c.i16(), t = c.i16(), l = c.i16();
    if (c.ok()) mutableClip().intersect(toCanvasRect(l, t, r, b));
}

void Player::excludeClipRect(ByteCursor& c) {
    const double b = c.i16(), r = c.i16(), t = c.i16(), l = c.i16();
    if (c.ok()) mutableClip().subtract(toCanvasRect(l, t, r, b));
}

void Player::offsetClipRgn(ByteCursor& c) {
    const double y = c.i16(), x = c.i16();
    if (!c.ok() || !dc_.clip) return;
    // An offset is a distance, so only the scale applies, not the origin: x = 10 at a scale of 0.5
    // moves the clip 5 pixels.
    mutableClip().offset(roundClip(x * xf_.ax), roundClip(y * xf_.ay));
    // Cutting back to the limits keeps repeated offsets from pushing the coordinates ever further
    // out.
    mutableClip().intersect(IRect{-kClipLimit, -kClipLimit, kClipLimit, kClipLimit});
}

void Player::selectClipRegion(ByteCursor& c) {
    const uint16_t index = c.u16();
    if (c.ok()) selectClip(objectAt<RegionObject>(index));
}

void Player::fillRegion(ByteCursor& c) {
    const uint16_t region = c.u16(), brush = c.u16();
    const auto* rgn = objectAt<RegionObject>(region);
    const auto* br = objectAt<BrushObject>(brush);
    // Copies the brush whatever the current raster operation is, unlike frameRegion and
    // paintRegion, which use dc_.rop.
    if (c.ok() && rgn && br) fillRegionWith(*rgn, canvasBrush(*br), Rop2::CopyPen);
}

// The frame of a region: each of its rectangles' edges, w by h logical units thick (the frame of a region
// made of several rectangles also shows their inner edges).
void Player::frameRegion(ByteCursor& c) {
    const uint16_t region = c.u16(), brush = c.u16();
    const double h = std::abs(c.i16()), w = std::abs(c.i16());
    const auto* rgn = objectAt<RegionObject>(region);
    const auto* br = objectAt<BrushObject>(brush);
    if (!c.ok() || !rgn || !br) return;
    RegionObject frame;
    for (const IRect& r : rgn->rects) {
        const int fw = int(std::min<double>(w, (r.x1 - r.x0 + 1) / 2));
        const int fh = int(std::min<double>(h, (r.y1 - r.y0 + 1) / 2));
        // Top and bottom bands take the full width, and the side bands fit between them. For a
        // rectangle 0,0 to 100,50 with w = 3 and h = 2, the bands are y 0 to 2 and y 48 to 50,
        // then x 0 to 3 and x 97 to 100 for y 2 to 48.
        frame.rects.push_back({r.x0, r.y0, r.x1, r.y0 + fh});
        frame.rects.push_back({r.x0, r.y1 - fh, r.x1, r.y1});
        frame.rects.push_back({r.x0, r.y0 + fh, r.x0 + fw, r.y1 - fh});
        frame.rects.push_back({r.x1 - fw, r.y0 + fh, r.x1, r.y1 - fh});
    }
    fillRegionWith(frame, canvasBrush(*br), dc_.rop);
}

void Player::invertRegion(ByteCursor& c) {
    const auto* rgn = objectAt<RegionObject>(c.u16());
    // Not depends on the destination pixels alone, so a default brush will do.
    if (c.ok() && rgn) fillRegionWith(*rgn, Brush{}, Rop2::Not);
}

void Player::paintRegion(ByteCursor& c) {
    const auto* rgn = objectAt<RegionObject>(c.u16());
    if (c.ok() && rgn) fillRegionWith(*rgn, canvasBrush(), dc_.rop);
}

} // namespace orvane::pictures::wmf::play
