#pragma once
// Plays a metafile's records onto a canvas, as GDI plays them into a device context whose viewport is the
// target box.

#include "pictures/result.h"
#include "pictures/wmf/canvas.h"
#include "pictures/wmf/metafile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::pictures::wmf {

// Bounds that keep a small hostile file from costing memory or time.
inline constexpr size_t kMaxObjectSlots = 65535;       // an object index is 16 bits
inline constexpr size_t kMaxSavedStates = 4096;        // SaveDC depth
inline constexpr size_t kMaxPointsPerRecord = 1 << 20; // poly records, region scans, flattened curves
inline constexpr size_t kMaxRegionRects = 1 << 16;
inline constexpr uint64_t kMaxBitmapPixels = uint64_t(1) << 23; // one bitmap or pattern, decoded
// The drawing work of one render, in units of roughly a nanosecond: a record costs 1, a point 1, a glyph 50,
// a decoded pixel 1, and sixteen canvas pixels covered 1.
inline constexpr uint64_t kMaxWork = 400'000'000;

struct PlayReport {
    bool complete = true;       // false: stopped at a bound (error says which) or the file was cut short
    std::optional<Error> error; // WorkLimit when a bound stopped it; Truncated when the file was cut short
    size_t records = 0;         // records played
    uint64_t work = 0;          // work units spent
    // Records (or parts of them) that were not drawn: damaged, unknown, or holding what the player cannot
    // decode. The count, and why the first of them was skipped ("record 12, StretchDIBits: ...").
    size_t skipped = 0;
    std::string firstSkip;
};

// Draws the metafile's frame onto the target rectangle of the canvas (in canvas pixels).
PlayReport playMetafile(const Metafile& metafile, Canvas& canvas, const RectF& target);

// The bounds, in logical units, of what the records draw when played at one unit per pixel; nothing when
// they draw nothing.
std::optional<LogicalRect> drawingBounds(const std::vector<Record>& records, uint16_t objectCount);

} // namespace orvane::pictures::wmf
