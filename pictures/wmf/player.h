#pragma once
// Plays a metafile's records onto a canvas, as GDI plays them into a device context whose viewport is the
// target box.

#include "pictures/limits.h"
#include "pictures/result.h"
#include "pictures/wmf/canvas.h"
#include "pictures/wmf/metafile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::pictures::wmf {

// The bounds that keep a small hostile file from costing memory or time are in pictures/limits.h; this is
// the drawing work one render onto a canvas of that size may spend.
uint64_t workBudget(int canvasWidth, int canvasHeight);

struct PlayReport {
    bool complete = true;       // false: stopped at a bound (error says which) or the file was cut short
    std::optional<Error> error; // WorkLimit when a bound stopped it; Truncated when the file was cut short
    size_t records = 0;         // records played
    size_t drawn = 0;           // drawings that reached the canvas (or were clipped away)
    uint64_t work = 0;          // work units spent
    // Records (or parts of them) that were not drawn: damaged, unknown, or holding what the player cannot
    // decode. The count, and why the first of them was skipped ("record 12, StretchDIBits: ...").
    size_t skipped = 0;
    std::string firstSkip;
};

// Draws the metafile's frame onto the target rectangle of the canvas (in canvas pixels).
PlayReport playMetafile(const Metafile& metafile, Canvas& canvas, const RectF& target);

// Whether the records draw anything, and (when asked for) the bounds in logical units of what they draw when
// played at one unit per pixel. Without the bounds the survey stops at the first drawing.
struct DrawingSurvey {
    bool draws = false;
    std::optional<LogicalRect> bounds;
};
DrawingSurvey surveyDrawing(const std::vector<Record>& records, uint16_t objectCount, bool wantBounds,
                            const Codecs& codecs = {});

} // namespace orvane::pictures::wmf
