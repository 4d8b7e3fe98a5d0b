#pragma once
// What the metafile player draws on. Everything arrives in the canvas's own pixels (the player has applied
// the mapping mode, the window and viewport, and the target box), so a canvas only fills, strokes, writes
// glyphs and copies bitmaps. A pixel covers [x, x + 1) x [y, y + 1), as in GDI.

#include "pictures/picture.h"
#include "pictures/wmf/region.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::pictures::wmf {

struct PointF {
    double x = 0, y = 0;
};

// A box in canvas pixels, edges included.
struct BoxF {
    double x0, y0, x1, y1;
    bool holds(const PointF& p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// Liang-Barsky: cuts segment a-b to the part inside the box; false when no part of it is.
inline bool clipSegment(PointF& a, PointF& b, const BoxF& box) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = t > t0 ? t : t0;
        else
            t1 = t < t1 ? t : t1;
        if (t0 > t1) return false;
    }
    const PointF start{a.x + t0 * dx, a.y + t0 * dy}, end{a.x + t1 * dx, a.y + t1 * dy};
    a = start, b = end;
    return true;
}

struct RectF {
    double x = 0, y = 0, width = 0, height = 0; // width/height negative: mirrored
};

// Colours are 0x00RRGGBB.
using Rgb = uint32_t;

// GDI's binary raster operations (R2_BLACK = 1 ... R2_WHITE = 16): the low four bits of (code - 1) are the
// result for pen P and destination D as bit (P << 1 | D).
enum class Rop2 : uint8_t {
    Black = 1,
    NotMergePen,
    MaskNotPen,
    NotCopyPen,
    MaskPenNot,
    Not,
    XorPen,
    NotMaskPen,
    MaskPen,
    NotXorPen,
    Nop,
    MergeNotPen,
    CopyPen,
    MergePenNot,
    MergePen,
    White,
};

// The operation applied to each bit of two colours (p the pen or source, d the destination).
inline Rgb applyRop(Rop2 rop, Rgb p, Rgb d) {
    const unsigned code = unsigned(rop) - 1;
    Rgb out = 0;
    // Each of the four truth-table rows chooses the bits where (p, d) take its values.
    if (code & 1) out |= ~p & ~d;
    if (code & 2) out |= ~p & d;
    if (code & 4) out |= p & ~d;
    if (code & 8) out |= p & d;
    return out & 0xFFFFFF;
}

struct Pen {
    enum class Style : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Null, InsideFrame };
    enum class Cap : uint8_t { Round, Square, Flat };
    enum class Join : uint8_t { Round, Bevel, Miter };
    Style style = Style::Solid;
    Cap cap = Cap::Round;
    Join join = Join::Round;
    Rgb color = 0;
    double width = 1;     // in canvas pixels, at least 1
    bool cosmetic = true; // one pixel wide whatever the scale (drawn without antialiasing, as GDI draws)
};

// The width a canvas of width x height draws a pen at, in its pixels: a cosmetic pen one pixel; a wider pen
// than four times the canvas's size only covers it from points farther out than any frame reaches, so it
// is held there, keeping the stroker's round joins from costing without bound.
inline double heldPenWidth(const Pen& pen, int canvasWidth, int canvasHeight) {
    if (pen.cosmetic) return 1;
    const double most = 4.0 * (double(canvasWidth) + canvasHeight) + 1024;
    return pen.width < 1 ? 1 : pen.width > most ? most : pen.width;
}

struct Brush {
    enum class Kind : uint8_t { Null, Solid, Hatched, Pattern };
    // HS_HORIZONTAL ... HS_DIAGCROSS
    enum class Hatch : uint8_t {
        Horizontal,
        Vertical,
        ForwardDiagonal,
        BackwardDiagonal,
        Cross,
        DiagonalCross
    };
    Kind kind = Kind::Solid;
    Rgb color = 0xFFFFFF;
    Hatch hatch = Hatch::Horizontal;
    Image pattern; // Kind::Pattern: the tile, opaque, colours resolved; tiled from the canvas origin
};

// The background state that hatches, dashed pens and text cells use.
struct Background {
    bool opaque = true;
    Rgb color = 0xFFFFFF;
};

enum class FillRule : uint8_t { Alternate, Winding };

// Subpaths of straight segments; a closed one joins its last point to its first.
struct Path {
    std::vector<PointF> points;
    struct Sub {
        uint32_t end; // one past its last point
        bool closed;
    };
    std::vector<Sub> subs;

    void clear() {
        points.clear();
        subs.clear();
    }
    void close(bool closed) { subs.push_back({uint32_t(points.size()), closed}); }
    bool empty() const { return points.empty(); }
};

struct Font {
    std::string face;        // UTF-8, as the metafile names it; the canvas substitutes what it has
    double height = 12;      // in canvas pixels
    bool cellHeight = false; // true: height is the cell (ascent + descent), false: the character (em) height
    double width = 0;        // average character width in canvas pixels, 0 for the face's own
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    uint8_t charset = 0;
    uint8_t pitchAndFamily = 0;
};

struct FontMetrics {
    double ascent = 0, descent = 0; // in canvas pixels
};

// A line of text placed glyph by glyph: origins are on the baseline, in canvas pixels.
struct TextRun {
    Font font;
    std::u32string text; // what the characters mean (what a PDF's reader searches and copies)
    // What the face is asked for, when it is not the text: codes, one per character. Symbol faces keep the
    // file's byte codes (a stand-in may be indexed by them, not by Unicode: the canvas tells per face);
    // glyph indices name the stand-in's own glyphs (the player reads a file's indices into characters).
    enum class Lookup : uint8_t { Text, ByteCodes, GlyphIndices };
    Lookup lookup = Lookup::Text;
    std::vector<uint16_t> codes;
    std::vector<PointF> origins; // one per character
    double angle = 0;            // degrees, counter-clockwise as seen on the canvas
    double extent = 0;           // the run's whole advance (underline and strike-out span it)
    Rgb color = 0;
};

// The raster canvas cuts geometry to a box this many pixels around itself before rasterising, and the
// player's cost model charges what lies inside that box: one number, so that the two cannot drift apart.
inline constexpr double kCanvasMargin = 64;
// Glyphs larger than this many pixels are filled as outlines on a raster canvas instead of going through
// Cairo's glyph cache, which would hold a bitmap of each; the cost model charges them as outlines too.
inline constexpr double kGlyphOutlineSize = 400;

// A bitmap operation between a source S and the destination D (pattern operations are resolved by the
// player into a source). Values are GDI's: the result for S and D as bit (S << 1 | D), plus one, as Rop2.
using BlitOp = Rop2;

class Canvas {
  public:
    virtual ~Canvas() = default;

    // The clip region in canvas pixels, or none (nullptr).
    virtual void setClip(const Region* clip) = 0;
    virtual void fillPath(const Path& path, FillRule rule, const Brush& brush, const Background& background,
                          Rop2 rop) = 0;
    virtual void strokePath(const Path& path, const Pen& pen, const Background& background, Rop2 rop) = 0;

    virtual FontMetrics metrics(const Font& font) = 0;
    // The advance of each character of the run (its origins not yet placed), in canvas pixels, along the
    // baseline.
    virtual void advances(const TextRun& run, std::vector<double>& out) = 0;
    virtual void drawText(const TextRun& run) = 0;

    // Draws the part src of the image (in its pixels, top-down) into dst.
    virtual void drawImage(const Image& image, const RectF& src, const RectF& dst, BlitOp op) = 0;

    // Reads one canvas pixel (for flood fills); false where the canvas cannot read its pixels.
    virtual bool pixel(int x, int y, Rgb& out) {
        (void)x, (void)y, (void)out;
        return false;
    }
    // Work the canvas spent on its own since it was last asked, beyond the drawing the player charges for
    // (a vector writer's bytes, resources and embedded pixels), in the same units; the player spends it.
    virtual uint64_t takeWork() { return 0; }
    // The canvas's size in pixels (flood fills stay inside it).
    virtual int width() const = 0;
    virtual int height() const = 0;
};

} // namespace orvane::pictures::wmf
