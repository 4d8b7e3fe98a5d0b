#pragma once
// The player's inside, shared by its files: the object table's typed objects, the device context, and the
// Player class whose members are defined by topic (mapping and state, objects, clipping and regions,
// drawing, bitmaps and raster operations, text, and the record dispatch in player.cpp).

#include "pictures/dib_info.h"
#include "pictures/reader.h"
#include "pictures/wmf/canvas.h"
#include "pictures/wmf/gdi.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/player.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <queue>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace orvane::pictures::wmf::play {

// Canvas coordinates are kept within this (rasterisers and GDI alike misdraw far beyond it), and so are
// clips.
inline constexpr double kCoordLimit = double(1 << 24);
inline constexpr int kClipLimit = 1 << 24;

// ---- the object table: a file's objects, their styles read into typed values when they are made ----------

struct PenObject {
    Pen::Style style = Pen::Style::Solid;
    Pen::Cap cap = Pen::Cap::Round;
    Pen::Join join = Pen::Join::Round;
    double width = 0;   // logical units; 0 is one pixel whatever the scale
    uint32_t color = 0; // COLORREF
};
struct BrushObject {
    Brush::Kind kind = Brush::Kind::Solid;
    Brush::Hatch hatch = Brush::Hatch::Horizontal;
    uint32_t color = 0;       // COLORREF
    Image pattern;            // Kind::Pattern
    bool monoPattern = false; // a 1-bpp device bitmap: 0 bits take the text colour, 1 bits the background
};
struct FontObject {
    int16_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    uint8_t charset = 0, pitchAndFamily = 0;
    std::string face;
};
struct PaletteObject {
    std::vector<Rgb> colors;
};
struct RegionObject {
    std::vector<IRect> rects; // logical units
};
using Object = std::variant<PenObject, BrushObject, FontObject, PaletteObject, RegionObject>;

// The device context's state (what SaveDC saves).
struct Dc {
    int mapMode = gdi::MmAnisotropic;
    double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
    double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
    double curX = 0, curY = 0;
    uint32_t bkColor = 0xFFFFFF, textColor = 0; // COLORREFs
    bool bkOpaque = true;
    Rop2 rop = Rop2::CopyPen;
    FillRule fillRule = FillRule::Alternate;
    uint16_t textAlign = 0;
    double charExtra = 0;
    double breakExtra = 0;
    int breakCount = 0;
    std::shared_ptr<const Object> pen, brush, font, palette;
    std::shared_ptr<Region> clip; // canvas pixels; null: none
};

struct Affine {
    double ax = 1, bx = 0, ay = 1, by = 0;
};

Rgb colorRefToRgb(uint32_t ref);

// How a play differs from a plain one.
struct PlayOptions {
    bool ownsViewport = false; // a placeable file: the frame is mapped by the player, not the file's viewport
    Codecs codecs;             // for PNG and JPEG bitmaps
    bool stopAtFirstDrawing = false;
    bool measureBlits = false; // a blit's bitmap is measured, not decoded: a survey needs only where it lands
};

class Player {
  public:
    Player(Canvas& canvas, const Metafile* metafile, const std::vector<Record>& records, uint16_t objectCount,
           const LogicalRect& frame, double naturalW, double naturalH, const RectF& target,
           const PlayOptions& options = {});
    PlayReport run();

  private:
    // ---- the record dispatch (player.cpp) ----
    void play(const Record& rec);

    // ---- what drawing costs (play_work.cpp) ----
    // The box, in canvas pixels, inside which the rasteriser works: the canvas with a margin, within the
    // clip's bounds, grown by a pen's reach.
    BoxF workBox(double grow) const;
    uint64_t areaWork(double x0, double y0, double x1, double y1, double perPixel) const;
    uint64_t fillWork(const Path& path) const;
    uint64_t strokeWork(const Path& path, const Pen& pen) const;
    uint64_t ropWork(const Path& path, Rop2 rop) const;
    uint64_t imageWork(const RectF& dst, Rop2 rop) const;
    static uint64_t bitmapWork(uint64_t pixels, bool embedded); // decoding a bitmap (or its PNG or JPEG)
    uint64_t textWork(const TextRun& run) const;
    size_t clipRects() const; // of the clip in force (counted once a change)
    uint64_t clipWork() const;
    uint64_t clipDrawWork() const;
    uint64_t floodWork() const;

    // ---- work, mapping and DC state (play_state.cpp) ----
    bool spend(uint64_t units);
    // Notes a record, or part of one, that is not drawn: the first reason is kept, the rest counted.
    void skip(const std::string& reason);
    void updateTransform();
    static double clampCoord(double v);
    PointF toCanvas(double x, double y) const;
    double scaleX(double v) const;
    double scaleY(double v) const;
    static int roundClip(double v);
    IRect toCanvasRect(double l, double t, double r, double b) const;
    Rgb resolveColor(uint32_t ref) const;
    const std::vector<Rgb>& currentPalette() const;
    void setExtent(double& extX, double& extY, ByteCursor& c);
    void scaleExtent(double& extX, double& extY, ByteCursor& c);

    void saveDc(ByteCursor& c);
    void restoreDc(ByteCursor& c);
    void setMapMode(ByteCursor& c);
    void setWindowOrg(ByteCursor& c);
    void setWindowExt(ByteCursor& c);
    void setViewportOrg(ByteCursor& c);
    void setViewportExt(ByteCursor& c);
    void offsetWindowOrg(ByteCursor& c);
    void offsetViewportOrg(ByteCursor& c);
    void scaleWindowExt(ByteCursor& c);
    void scaleViewportExt(ByteCursor& c);
    void setBkColor(ByteCursor& c);
    void setTextColor(ByteCursor& c);
    void setBkMode(ByteCursor& c);
    void setRop2(ByteCursor& c);
    void setPolyFillMode(ByteCursor& c);
    void setTextAlign(ByteCursor& c);
    void setTextCharExtra(ByteCursor& c);
    void setTextJustification(ByteCursor& c);
    void ignore(ByteCursor& c);

    // ---- the object table and its records (play_objects.cpp) ----
    void addObject(Object object);
    const Object* objectAt(uint16_t index) const;
    template <class T> const T* objectAt(uint16_t index) const {
        const Object* o = objectAt(index);
        return o ? std::get_if<T>(o) : nullptr;
    }
    const PenObject& pen() const;
    const BrushObject& brushObject() const;
    const FontObject& fontObject() const;

    void createPenIndirect(ByteCursor& c);
    void createBrushIndirect(ByteCursor& c);
    void createPatternBrush(ByteCursor& c);
    void dibCreatePatternBrush(ByteCursor& c);
    void createFontIndirect(ByteCursor& c);
    void createPalette(ByteCursor& c);
    void selectObject(ByteCursor& c);
    void selectPalette(ByteCursor& c);
    void deleteObject(ByteCursor& c);
    void setPalEntries(ByteCursor& c);
    void resizePalette(ByteCursor& c);

    // ---- clipping and regions (play_clipping.cpp) ----
    // Counts a drawing that reaches the canvas; false when the clip leaves nothing of it to draw.
    bool reachCanvas();
    Region& mutableClip();
    void selectClip(const RegionObject* region);
    void applyClip();
    bool clipEmpty() const;
    void regionPath(const RegionObject& region);
    void fillRegionWith(const RegionObject& region, const Brush& brush, Rop2 rop);

    void createRegion(ByteCursor& c);
    void intersectClipRect(ByteCursor& c);
    void excludeClipRect(ByteCursor& c);
    void offsetClipRgn(ByteCursor& c);
    void selectClipRegion(ByteCursor& c);
    void fillRegion(ByteCursor& c);
    void frameRegion(ByteCursor& c);
    void invertRegion(ByteCursor& c);
    void paintRegion(ByteCursor& c);

    // ---- drawing: pens, brushes, paths and shapes (play_drawing.cpp) ----
    bool penVisible() const;
    Pen canvasPen() const;
    Brush canvasBrush(const BrushObject& b) const;
    Brush canvasBrush() const;
    Image resolveMono(const Image& mono) const;
    Background background() const;
    void fillAndStroke(Path& path, bool fill);
    bool readPoints(ByteCursor& c, size_t count, bool closed);
    RectF boxOf(double l, double t, double r, double b, bool insideFrame) const;
    size_t segmentsFor(double rx, double ry) const;
    void addEllipseArc(const RectF& box, double a0, double a1, bool withStart);
    static double angleOn(const RectF& box, PointF p);
    enum class ArcKind { Arc, Chord, Pie };
    void arc(ByteCursor& c, ArcKind kind);
    void rectanglePath(const RectF& box);
    void fillRect(const RectF& r, const Brush& brush, Rop2 rop);
    void floodFill(double x, double y, uint32_t colorRef, bool surface);

    void moveTo(ByteCursor& c);
    void lineTo(ByteCursor& c);
    void polyline(ByteCursor& c);
    void polygon(ByteCursor& c);
    void polyPolygon(ByteCursor& c);
    void rectangle(ByteCursor& c);
    void roundRect(ByteCursor& c);
    void ellipse(ByteCursor& c);
    void setPixel(ByteCursor& c);
    void floodFill(ByteCursor& c);
    void extFloodFill(ByteCursor& c);

    // ---- bitmaps and raster operations (play_bitmaps.cpp) ----
    void blit(const Image& image, RectF src, RectF dst, uint32_t rop);
    // A bitmap as its record holds it, under the player's cap and charged before decoding; or, when decode
    // is false, only its size (an image without pixels).
    std::optional<Image> decodeDib(std::span<const uint8_t> dib, uint16_t usage, DibInfo& info,
                                   bool decode = true);
    // The same, for a bitmap that lies in a record (whose bytes last the play): decoded once however many
    // records carry it.
    std::optional<Image> sharedDib(std::span<const uint8_t> dib, uint16_t usage, DibInfo& info);
    RectF destRect(double x, double y, double w, double h) const;
    struct BltHeader {
        uint32_t rop = 0;
        RectF source; // in the bitmap's own coordinates, as the record gives them
        RectF dest;   // on the canvas
        bool noBitmap = false;
    };
    std::optional<BltHeader> readBltHeader(ByteCursor& c, bool stretch);
    bool patternBlit(const BltHeader& h);
    void dibBlt(ByteCursor& c, bool stretch);
    void ddbBlt(ByteCursor& c, bool stretch);

    void stretchDib(ByteCursor& c);
    void dibStretchBlt(ByteCursor& c);
    void dibBitBlt(ByteCursor& c);
    void setDibToDevice(ByteCursor& c);
    void bitBlt(ByteCursor& c);
    void stretchBlt(ByteCursor& c);
    void patBlt(ByteCursor& c);

    // ---- text (play_text.cpp) ----
    Font canvasFont() const;
    // The characters (bytes, or 16-bit glyph indices under ETO_GLYPH_INDEX), and the widths array (dx, or
    // dx and dy pairs under ETO_PDY) as the record holds them.
    void text(double x, double y, std::span<const uint8_t> chars, uint16_t options, const IRect* rect,
              std::span<const uint8_t> dx);
    void fillRectDirect(const RectF& r, const Brush& brush);

    void textOut(ByteCursor& c);
    void extTextOut(ByteCursor& c);

    Canvas& canvas_;
    const Metafile* metafile_;
    PlayOptions options_;
    const std::vector<Record>& records_;
    Dc dc_;
    std::vector<Dc> saved_;
    std::vector<std::shared_ptr<Object>> slots_; // DC states hold them as const
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> free_;
    Affine xf_;
    double kx_ = 1, ky_ = 1, tx_ = 0, ty_ = 0;
    Path path_;
    const Region* appliedClip_ = nullptr;
    uint64_t clipSerial_ = 0, appliedSerial_ = 0;
    mutable const Region* countedClip_ = nullptr;
    mutable uint64_t countedSerial_ = 0;
    mutable size_t countedRects_ = 0;
    // The last monochrome pattern in the colours it was drawn in: a brush fills many shapes, and each would
    // otherwise colour the whole pattern again. The source is held so that its address stays its own.
    struct ResolvedMono {
        std::shared_ptr<uint32_t[]> source;
        Rgb zero = 0, one = 0;
        Image resolved;
    };
    mutable ResolvedMono lastMono_;
    struct DecodedDib {
        std::span<const uint8_t> bytes; // in a record
        size_t hash;
        DibInfo info;
        Image image;
    };
    // The most recent first, found by a hash of their bytes: a file may carry many thousands of bitmaps.
    std::list<DecodedDib> decoded_;
    std::unordered_multimap<size_t, std::list<DecodedDib>::iterator> decodedByHash_;
    uint64_t decodedPixels_ = 0;
    uint64_t work_ = 0, budget_ = kMaxWork;
    bool stopped_ = false;
    bool askedToStop_ = false;        // stopped by a StopScope (pictures/stop.h), not by the budget
    const Record* current_ = nullptr; // the record being played, for the skip report
    size_t currentIndex_ = 0;
    PlayReport report_;
};

} // namespace orvane::pictures::wmf::play
