// The record dispatch: one call per record, so that this switch reads as the index of the records the
// player draws. The members it calls are defined by topic in the play_*.cpp files.

#include "pictures/wmf/player.h"

#include "pictures/wmf/player_impl.h"
#include "pictures/wmf/records.h"

#include <algorithm>

namespace orvane::pictures::wmf {

namespace play {

void Player::play(const Record& rec) {
    ByteCursor c(rec.params);
    // One line a record.
    // clang-format off
    switch (rec.function) {
    // device context state
    case rec::SaveDc: saveDc(c); break;
    case rec::RestoreDc: restoreDc(c); break;
    case rec::SetMapMode: setMapMode(c); break;
    case rec::SetWindowOrg: setWindowOrg(c); break;
    case rec::SetWindowExt: setWindowExt(c); break;
    case rec::SetViewportOrg: setViewportOrg(c); break;
    case rec::SetViewportExt: setViewportExt(c); break;
    case rec::OffsetWindowOrg: offsetWindowOrg(c); break;
    case rec::OffsetViewportOrg: offsetViewportOrg(c); break;
    case rec::ScaleWindowExt: scaleWindowExt(c); break;
    case rec::ScaleViewportExt: scaleViewportExt(c); break;
    case rec::SetBkColor: setBkColor(c); break;
    case rec::SetTextColor: setTextColor(c); break;
    case rec::SetBkMode: setBkMode(c); break;
    case rec::SetRop2: setRop2(c); break;
    case rec::SetPolyFillMode: setPolyFillMode(c); break;
    case rec::SetTextAlign: setTextAlign(c); break;
    case rec::SetTextCharExtra: setTextCharExtra(c); break;
    case rec::SetTextJustification: setTextJustification(c); break;
    case rec::SetStretchBltMode: ignore(c); break; // drawing scales smoothly whatever the mode asks
    case rec::SetMapperFlags: ignore(c); break;    // fonts are matched by name, not aspect
    case rec::SetRelAbs: ignore(c); break;         // no record here is relative
    case rec::SetLayout: ignore(c); break;         // right-to-left layout is not drawn mirrored
    case rec::Escape: ignore(c); break;            // nothing in a metafile runs, prints or calls back
    case rec::RealizePalette: ignore(c); break;    // colours are resolved when drawn

    // the object table
    case rec::CreatePenIndirect: createPenIndirect(c); break;
    case rec::CreateBrushIndirect: createBrushIndirect(c); break;
    case rec::CreatePatternBrush: createPatternBrush(c); break;
    case rec::DibCreatePatternBrush: dibCreatePatternBrush(c); break;
    case rec::CreateFontIndirect: createFontIndirect(c); break;
    case rec::CreatePalette: createPalette(c); break;
    case rec::CreateRegion: createRegion(c); break;
    case rec::SelectObject: selectObject(c); break;
    case rec::SelectPalette: selectPalette(c); break;
    case rec::DeleteObject: deleteObject(c); break;
    case rec::SetPalEntries: setPalEntries(c); break;
    case rec::AnimatePalette: setPalEntries(c); break; // the colours change at once, as if animated
    case rec::ResizePalette: resizePalette(c); break;

    // clipping and regions
    case rec::IntersectClipRect: intersectClipRect(c); break;
    case rec::ExcludeClipRect: excludeClipRect(c); break;
    case rec::OffsetClipRgn: offsetClipRgn(c); break;
    case rec::SelectClipRegion: selectClipRegion(c); break;
    case rec::FillRegion: fillRegion(c); break;
    case rec::FrameRegion: frameRegion(c); break;
    case rec::InvertRegion: invertRegion(c); break;
    case rec::PaintRegion: paintRegion(c); break;

    // drawing
    case rec::MoveTo: moveTo(c); break;
    case rec::LineTo: lineTo(c); break;
    case rec::Polyline: polyline(c); break;
    case rec::Polygon: polygon(c); break;
    case rec::PolyPolygon: polyPolygon(c); break;
    case rec::Rectangle: rectangle(c); break;
    case rec::RoundRect: roundRect(c); break;
    case rec::Ellipse: ellipse(c); break;
    case rec::Arc: arc(c, ArcKind::Arc); break;
    case rec::Chord: arc(c, ArcKind::Chord); break;
    case rec::Pie: arc(c, ArcKind::Pie); break;
    case rec::SetPixel: setPixel(c); break;
    case rec::FloodFill: floodFill(c); break;
    case rec::ExtFloodFill: extFloodFill(c); break;

    // text
    case rec::TextOut: textOut(c); break;
    case rec::ExtTextOut: extTextOut(c); break;

    // bitmaps and raster operations
    case rec::PatBlt: patBlt(c); break;
    case rec::StretchDib: stretchDib(c); break;
    case rec::DibStretchBlt: dibStretchBlt(c); break;
    case rec::DibBitBlt: dibBitBlt(c); break;
    case rec::SetDibToDev: setDibToDevice(c); break;
    case rec::BitBlt: bitBlt(c); break;
    case rec::StretchBlt: stretchBlt(c); break;

    default:
        skip("not a record the player knows"); // skipped by its size
        return;
    }
    // clang-format on
    if (!c.ok()) skip("the record is shorter than its fields");
}

namespace {

// Collects the bounds of everything drawn, with rough text metrics.
class BoundsCanvas final : public Canvas {
  public:
    void setClip(const Region*) override {}
    void fillPath(const Path& path, FillRule, const Brush&, const Background&, Rop2) override { add(path); }
    void strokePath(const Path& path, const Pen& pen, const Background&, Rop2) override {
        // A pen's pixel at x covers [x, x + 1), and a wide pen reaches half its width beyond the path.
        const double grow = pen.cosmetic ? 0 : pen.width / 2;
        for (const PointF& p : path.points) {
            addPoint(p.x - grow, p.y - grow);
            addPoint(p.x + grow + 1, p.y + grow + 1);
        }
    }
    FontMetrics metrics(const Font& font) override { return {font.height * 0.8, font.height * 0.2}; }
    void advances(const TextRun& run, std::vector<double>& out) override {
        out.assign(run.text.size(), run.font.height * 0.5);
    }
    void drawText(const TextRun& run) override {
        for (const PointF& p : run.origins) {
            addPoint(p.x, p.y - run.font.height * 0.8);
            addPoint(p.x, p.y + run.font.height * 0.2);
        }
        if (!run.origins.empty())
            addPoint(run.origins.back().x + run.font.height * 0.5, run.origins.back().y);
    }
    void drawImage(const Image&, const RectF&, const RectF& dst, BlitOp) override {
        addPoint(dst.x, dst.y);
        addPoint(dst.x + dst.width, dst.y + dst.height);
    }
    // No pixels: the drawing is charged for its records and points only, never for a canvas it would cover.
    int width() const override { return 0; }
    int height() const override { return 0; }

    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  private:
    void add(const Path& path) {
        for (const PointF& p : path.points)
            addPoint(p.x, p.y);
    }
    void addPoint(double x, double y) {
        if (!any) {
            x0 = x1 = x, y0 = y1 = y, any = true;
            return;
        }
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
};

} // namespace

} // namespace play

uint64_t workBudget(int canvasWidth, int canvasHeight) {
    const uint64_t pixels = uint64_t(std::max(canvasWidth, 0)) * uint64_t(std::max(canvasHeight, 0));
    return std::min(kMaxWork + pixels * kWorkPerCanvasPixel, kMaxWorkOfAnyCanvas);
}

PlayReport playMetafile(const Metafile& metafile, Canvas& canvas, const RectF& target) {
    play::PlayOptions options;
    options.ownsViewport = metafile.placeableFrame();
    options.codecs = metafile.codecs();
    play::Player player(canvas, &metafile, metafile.records(), metafile.headerObjectCount(), metafile.frame(),
                        metafile.width(), metafile.height(), target, options);
    return player.run();
}

DrawingSurvey surveyDrawing(const std::vector<Record>& records, uint16_t objectCount, bool wantBounds,
                            const Codecs& codecs) {
    play::BoundsCanvas bounds;
    play::PlayOptions options;
    options.stopAtFirstDrawing = !wantBounds;
    options.measureBlits = true;
    options.codecs = codecs;
    // One logical unit per pixel: a frame of 1 x 1 shown at 1 x 1.
    play::Player player(bounds, nullptr, records, objectCount, {0, 0, 1, 1}, 1, 1, {0, 0, 1, 1}, options);
    DrawingSurvey survey;
    survey.draws = player.run().drawn > 0;
    if (wantBounds && bounds.any && bounds.x1 > bounds.x0 && bounds.y1 > bounds.y0)
        survey.bounds = LogicalRect{bounds.x0, bounds.y0, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
    return survey;
}

} // namespace orvane::pictures::wmf
