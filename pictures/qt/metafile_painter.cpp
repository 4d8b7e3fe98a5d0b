// The metafile player's production canvas: QPainter. Cosmetic pens are drawn without antialiasing, as GDI
// draws them; fills, wide pens and text are antialiased. Raster operations other than a plain copy are done
// pixel by pixel when the painter draws on an image (an unpainted, transparent pixel counts as white, the
// paper a metafile is drawn on, and stays transparent where the result is white); on other devices they go
// to Qt's raster operations.

#include "pictures/limits.h"
#include "pictures/qt/qt_pictures.h"
#include "pictures/wmf/canvas.h"
#include "pictures/wmf/player.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace orvane::pictures::qt {

namespace {

using namespace orvane::pictures::wmf;

// An Rgb carries no alpha in its top byte, so full opacity is put in here; 0x0000FF becomes
// 0xFF0000FF, opaque blue.
QColor toQColor(Rgb rgb) {
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

// The pen is Qt's source and the canvas its destination, so De Morgan gives the negated pairs:
// NotMaskPen, not (pen and canvas), is NotSourceOrNotDestination. Nop has no case because the
// drawing methods return on it before they reach draw().
QPainter::CompositionMode qtRasterOp(Rop2 rop) {
    switch (rop) {
    case Rop2::NotCopyPen:
        return QPainter::RasterOp_NotSource;
    case Rop2::XorPen:
        return QPainter::RasterOp_SourceXorDestination;
    case Rop2::NotXorPen:
        return QPainter::RasterOp_NotSourceXorDestination;
    case Rop2::MaskPen:
        return QPainter::RasterOp_SourceAndDestination;
    case Rop2::MergePen:
        return QPainter::RasterOp_SourceOrDestination;
    case Rop2::NotMaskPen:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case Rop2::NotMergePen:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case Rop2::MaskPenNot:
        return QPainter::RasterOp_SourceAndNotDestination;
    case Rop2::MaskNotPen:
        return QPainter::RasterOp_NotSourceAndDestination;
    case Rop2::MergePenNot:
        return QPainter::RasterOp_SourceOrNotDestination;
    case Rop2::MergeNotPen:
        return QPainter::RasterOp_NotSourceOrDestination;
    case Rop2::Not:
        return QPainter::RasterOp_NotDestination;
    case Rop2::Black:
        return QPainter::RasterOp_ClearDestination;
    case Rop2::White:
        return QPainter::RasterOp_SetDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// GDI's hatches: 8 x 8 tiles from the canvas origin.
QImage hatchTile(Brush::Hatch hatch, Rgb color, const Background& bk) {
    // Premultiplied storage needs no conversion here, since a tile pixel is either fully opaque or
    // fully transparent.
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    tile.fill(bk.opaque ? toQColor(bk.color) : QColor(Qt::transparent));
    const QRgb ink = 0xFF000000u | color;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Lines sit on row or column 7, the last of the tile, so repeated tiles show one line
            // every 8 pixels. The diagonals run corner to corner and so continue across tile
            // borders.
            bool on = false;
            switch (hatch) {
            case Brush::Hatch::Horizontal:
                on = y == 7;
                break;
            case Brush::Hatch::Vertical:
                on = x == 7;
                break;
            case Brush::Hatch::ForwardDiagonal:
                on = x == y;
                break;
            case Brush::Hatch::BackwardDiagonal:
                on = x == 7 - y;
                break;
            case Brush::Hatch::Cross:
                on = x == 7 || y == 7;
                break;
            case Brush::Hatch::DiagonalCross:
                on = x == y || x == 7 - y;
                break;
            }
            if (on) tile.setPixel(x, y, ink);
        }
    return tile;
}

// Turns the flat point array into a QPainterPath. Each subpath stores just its end index,
// exclusive, and starts where the one before ended: ends of 4 and 7 mean points 0 to 3 and 4 to 6.
QPainterPath toQPath(const Path& path, FillRule rule, bool forStroke) {
    QPainterPath out;
    out.setFillRule(rule == FillRule::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    uint32_t begin = 0;
    for (const Path::Sub& sub : path.subs) {
        // A subpath without points adds nothing; begin still moves on below, so the next one
        // starts at the right index.
        if (sub.end > begin) {
            out.moveTo(path.points[begin].x, path.points[begin].y);
            for (uint32_t k = begin + 1; k < sub.end; ++k)
                out.lineTo(path.points[k].x, path.points[k].y);
            if (sub.closed)
                out.closeSubpath();
            else if (forStroke && sub.end - begin == 1)
                out.lineTo(path.points[begin].x, path.points[begin].y);
        }
        begin = sub.end;
    }
    return out;
}

// Windows faces by the metric-compatible faces Debian ships (fonts-urw-base35), else as named.
QString substituteFace(const std::string& face, uint8_t pitchAndFamily) {
    // Lookup is by the trimmed, lower-cased name, so the table's keys must be lower case. A name
    // not in the table is passed on with its own capitals.
    const QString name = QString::fromLatin1(face.data(), qsizetype(face.size())).trimmed();
    static const QHash<QString, QString> known = {
        {"arial", "Nimbus Sans"},
        {"helvetica", "Nimbus Sans"},
        {"ms sans serif", "Nimbus Sans"},
        {"swiss", "Nimbus Sans"},
        {"arial narrow", "Nimbus Sans Narrow"},
        {"impact", "Nimbus Sans Narrow"},
        {"times new roman", "Nimbus Roman"},
        {"times", "Nimbus Roman"},
        {"ms serif", "Nimbus Roman"},
        {"roman", "Nimbus Roman"},
        {"courier new", "Nimbus Mono PS"},
        {"courier", "Nimbus Mono PS"},
        {"modern", "Nimbus Mono PS"},
        {"symbol", "Standard Symbols PS"},
        {"bookman old style", "URW Bookman"},
        {"garamond", "C059"},
        {"century schoolbook", "C059"},
        {"palatino", "P052"},
        {"book antiqua", "P052"},
        {"avant garde", "URW Gothic"},
        {"century gothic", "URW Gothic"},
        {"zapf chancery", "Z003"},
        {"comic sans ms", "DejaVu Sans"},
        {"system", "DejaVu Sans"},
        {"small fonts", "DejaVu Sans"},
        {"mt extra", "DejaVu Sans"},
        {"wingdings", "DejaVu Sans"},
    };
    if (auto it = known.find(name.toLower()); it != known.end()) return *it;
    if (!name.isEmpty()) return name;
    // Only a font without a name gets this far. The high four bits hold the family and the low
    // ones the pitch, so 0x11 and 0x12 both select the roman face.
    switch (pitchAndFamily & 0xF0) {
    case 0x10:
        return "Nimbus Roman"; // FF_ROMAN
    case 0x30:
        return "Nimbus Mono PS"; // FF_MODERN
    default:
        return "Nimbus Sans";
    }
}

// Carries out the player's drawing calls on a QPainter. Each drawing method wraps its painting in
// a lambda and hands it to draw(), which picks between the painter itself and a temporary layer.
class QtCanvas final : public Canvas {
  public:
    QtCanvas(QPainter& painter, int width, int height) : p_(painter), width_(width), height_(height) {
        // image_ is left null for a device that is not a QImage. It is also dropped when the
        // painter has a transform or the format is not one of these 32-bit ones, because draw()
        // and pixel() address the image's pixels directly by canvas coordinates.
        image_ = dynamic_cast<QImage*>(painter.device());
        if (image_ &&
            (!painter.transform().isIdentity() ||
             (image_->format() != QImage::Format_ARGB32_Premultiplied &&
              image_->format() != QImage::Format_ARGB32 && image_->format() != QImage::Format_RGB32)))
            image_ = nullptr;
        // The caller's clip is taken before setClip() replaces it, so that later clips can be cut
        // to it and a null clip can bring it back.
        if (painter.hasClipping()) baseClip_ = painter.clipRegion();
        hadClipping_ = painter.hasClipping();
        base_ = painter.transform();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // Replaces the current clip rather than narrowing it; null means no clip beyond the caller's
    // own. Afterwards at most one of clip_ and complexRegion_ is set, which draw() relies on.
    void setClip(const Region* clip) override {
        complexRegion_.reset();
        if (!clip) {
            clip_.reset();
            if (hadClipping_)
                p_.setClipRegion(baseClip_);
            else
                p_.setClipping(false);
            return;
        }
        // A clip of many rectangles (thousands of ExcludeClipRect) is not given to the painter, which would
        // rebuild and test it at every drawing: each drawing goes to a layer that is then copied through
        // the clip's spans (on an image; other devices take Qt's clip).
        if (image_ && !hadClipping_ && clip->bandCount() > 8) {
            complexRegion_ = *clip;
            clip_.reset();
            // The painter's clip goes off because draw() now sends every operation, plain copies
            // included, through a layer and applies the region there.
            p_.setClipping(false);
            return;
        }
        const auto rects = clip->rects();
        std::vector<QRect> qrects;
        qrects.reserve(rects.size());
        for (const IRect& r : rects) {
            // Rectangles are cut to one pixel beyond the canvas, and those left empty are dropped.
            // On a canvas 100 wide, a span from -5000 to 50 becomes -1 to 50.
            const int x0 = std::max(r.x0, -1), y0 = std::max(r.y0, -1);
            const int x1 = std::min(r.x1, width_ + 1), y1 = std::min(r.y1, height_ + 1);
            if (x0 < x1 && y0 < y1) qrects.emplace_back(x0, y0, x1 - x0, y1 - y0);
        }
        QRegion region;
        // QRegion::setRects takes the rectangles as given: they must be disjoint and ordered by y,
        // then x, in bands of equal top and height. Cutting all of them to the same box keeps that
        // order.
        if (!qrects.empty()) region.setRects(qrects.data(), int(qrects.size()));
        if (hadClipping_) region &= baseClip_;
        clip_ = region;
        // clip_ keeps the empty region here, so draw() finds an empty area and stops early on the
        // layer route as well.
        if (region.isEmpty())
            p_.setClipRect(QRect(-10, -10, 1, 1)); // nothing shows
        else
            p_.setClipRegion(region);
    }

    void fillPath(const Path& path, FillRule rule, const Brush& brush, const Background& bk,
                  Rop2 rop) override {
        if (brush.kind == Brush::Kind::Null || rop == Rop2::Nop) return;
        const QPainterPath qpath = toQPath(path, rule, false);
        QBrush qbrush = toQBrush(brush, bk);
        draw(rop, qpath.boundingRect(), [&](QPainter& p) {
            // The hint is set at every drawing, because the painter keeps the state of the last
            // one while a layer's painter starts with defaults.
            p.setRenderHint(QPainter::Antialiasing, !pixelAligned(path));
            p.setPen(Qt::NoPen);
            p.setBrush(qbrush);
            // Hatches and patterns are anchored at the canvas origin and not at the shape, so
            // neighbouring shapes with the same brush join without a step.
            p.setBrushOrigin(0, 0);
            p.drawPath(qpath);
        });
    }

    void strokePath(const Path& path, const Pen& pen, const Background& bk, Rop2 rop) override {
        if (pen.style == Pen::Style::Null || rop == Rop2::Nop) return;
        const QPainterPath qpath = toQPath(path, FillRule::Winding, true);
        QPen qpen(toQColor(pen.color));
        if (pen.cosmetic) {
            // A cosmetic pen stays one pixel wide whatever the painter's transform is.
            qpen.setWidth(1);
            qpen.setCosmetic(true);
        } else {
            qpen.setWidthF(std::min(pen.width, 32767.0)); // the widest pen Qt takes
        }
        qpen.setCapStyle(pen.cap == Pen::Cap::Flat     ? Qt::FlatCap
                         : pen.cap == Pen::Cap::Square ? Qt::SquareCap
                                                       : Qt::RoundCap);
        qpen.setJoinStyle(pen.join == Pen::Join::Bevel   ? Qt::BevelJoin
                          : pen.join == Pen::Join::Miter ? Qt::MiterJoin
                                                         : Qt::RoundJoin);
        // This range test depends on the dash styles standing together in the enum, from Dash to
        // DashDotDot.
        const bool dashed = pen.style >= Pen::Style::Dash && pen.style <= Pen::Style::DashDotDot;
        if (dashed) {
            // GDI's one-pixel dash patterns.
            QList<qreal> pattern;
            // Qt counts dash lengths in pen widths, so the patterns grow with the pen: the dots of
            // a pen 4 wide are 12 long with gaps of 12.
            switch (pen.style) {
            case Pen::Style::Dash:
                pattern = {18, 6};
                break;
            case Pen::Style::Dot:
                pattern = {3, 3};
                break;
            case Pen::Style::DashDot:
                pattern = {9, 6, 3, 6};
                break;
            default:
                pattern = {9, 3, 3, 3, 3, 3};
                break;
            }
            qpen.setDashPattern(pattern);
            // Overrides the pen's own cap, since any other would lengthen each dash into its gaps:
            // square caps add half a width at both ends, making a dot of 3 into 4 and leaving a
            // gap of 2.
            qpen.setCapStyle(Qt::FlatCap);
        }
        // A path's bounds do not include the pen's width, and a level line's bounds have no height
        // at all. Without this margin a layer could cut the line off.
        const double grow = pen.cosmetic ? 2 : pen.width;
        const QRectF bounds = qpath.boundingRect().adjusted(-grow, -grow, grow, grow);
        draw(rop, bounds, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing, !pen.cosmetic);
            p.setBrush(Qt::NoBrush);
            if (dashed && bk.opaque) {
                // The gaps of a dashed line take the background colour.
                QPen gaps(qpen);
                // The copy keeps the width, cap and joins but loses the dash pattern. It has to be
                // drawn first, so that the dashes cover it and the background colour shows only
                // between them.
                gaps.setStyle(Qt::SolidLine);
                gaps.setColor(toQColor(bk.color));
                p.setPen(gaps);
                p.drawPath(qpath);
            }
            p.setPen(qpen);
            p.drawPath(qpath);
        });
    }

    FontMetrics metrics(const Font& font) override {
        // The raw font is at 100 pixels, so its measures are scaled to the wanted size: an ascent
        // of 90 at a scaleY of 0.12 gives 10.8.
        const Face& face = faceFor(font);
        return {face.raw.ascent() * face.scaleY, face.raw.descent() * face.scaleY};
    }

    void advances(const TextRun& run, std::vector<double>& out) override {
        const std::u32string& text = run.text;
        const Face& face = faceFor(run.font);
        out.clear();
        out.reserve(text.size());
        // Gives one advance per character, in the order of the text. A character neither face has
        // still gets the advance of glyph 0, though drawText() leaves it out, so the text after it
        // keeps its place.
        for (char32_t ch : text) {
            const QRawFont& raw = rawFor(face, ch);
            const quint32 glyph = glyphOf(raw, ch);
            const auto adv = raw.advancesForGlyphIndexes(QList<quint32>{glyph});
            // The vertical scale applies to widths too, as it sets the font's size; stretch then
            // widens or narrows on top of it.
            out.push_back((adv.isEmpty() ? 0 : adv[0].x()) * face.scaleY * face.stretch);
        }
    }

    void drawText(const TextRun& run) override {
        // The origins are matched to the characters by index, so a run with differing counts is
        // not drawn.
        if (run.text.empty() || run.origins.size() != run.text.size()) return;
        const Face& face = faceFor(run.font);
        const PointF o = run.origins[0];
        const double rad = run.angle * std::numbers::pi / 180;
        // The unit vector along the baseline. Angles turn counterclockwise while y grows
        // downwards, hence the minus: 90 degrees gives (0, -1), straight up.
        const double dx = std::cos(rad), dy = -std::sin(rad);
        // Glyphs go where the player put them; characters the face lacks come from a fallback face.
        QList<quint32> glyphs[2];
        QList<QPointF> positions[2];
        const double sx = face.scaleY * face.stretch, sy = face.scaleY;
        QRectF bounds(o.x, o.y, 0, 0);
        // A generous distance around each origin that its glyph should stay within, whatever the
        // rotation. Text is always a plain copy, so the bounds built from it matter only when a
        // complex clip sends it through a layer.
        const double reach = (face.raw.ascent() + face.raw.descent()) * sy * 1.5 + run.font.width;
        for (size_t k = 0; k < run.text.size(); ++k) {
            const int which = hasGlyph(face.raw, run.text[k]) ? 0 : 1;
            const QRawFont& raw = which ? fallback(face) : face.raw;
            // A character neither face has is left out rather than drawn as a box.
            if (which && !hasGlyph(raw, run.text[k])) continue;
            // The offset from the first origin is split into a part along the baseline and one
            // across it, undoing the rotation that the painter's transform applies again below.
            const double along = (run.origins[k].x - o.x) * dx + (run.origins[k].y - o.y) * dy;
            const double across = -(run.origins[k].x - o.x) * dy + (run.origins[k].y - o.y) * dx;
            glyphs[which].push_back(glyphOf(raw, run.text[k]));
            // Dividing by the scales cancels the transform's scaling: with sx at 0.2, an offset of
            // 30 is stored as 150 and drawn at 30.
            positions[which].push_back(QPointF(along / sx, across / sy));
            bounds |= QRectF(run.origins[k].x - reach, run.origins[k].y - reach, 2 * reach, 2 * reach);
        }
        // Underline and strike-out run to the end of the extent, which can lie past the last
        // glyph's origin.
        const QPointF end(o.x + dx * run.extent, o.y + dy * run.extent);
        bounds |= QRectF(end.x() - reach, end.y() - reach, 2 * reach, 2 * reach);
        draw(Rop2::CopyPen, bounds, [&](QPainter& p) {
            // Transforms, not save and restore: restoring a painter rebuilds its clip.
            const QTransform base = p.transform();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            QTransform local;
            local.translate(o.x, o.y);
            local.rotate(-run.angle);
            local.scale(sx, sy);
            // Qt applies the left factor first: glyph units are scaled, rotated and moved to the
            // first origin, and only then mapped by the painter's own transform, which on a layer
            // is its shift.
            p.setTransform(local * base);
            p.setPen(toQColor(run.color));
            for (int which = 0; which < 2; ++which) {
                if (glyphs[which].isEmpty()) continue;
                QGlyphRun g;
                g.setRawFont(which ? fallback(face) : face.raw);
                g.setGlyphIndexes(glyphs[which]);
                g.setPositions(positions[which]);
                p.drawGlyphRun(QPointF(0, 0), g);
            }
            if (run.font.underline || run.font.strikeOut) {
                // Never thinner than one pixel after scaling: at an sy of 0.1 the least thickness
                // is 10 font units. The length is divided by sx for the same reason as the glyph
                // positions.
                const double thick = std::max(face.raw.lineThickness(), 1.0 / sy);
                const double length = run.extent / sx;
                if (run.font.underline)
                    p.fillRect(QRectF(0, face.raw.underlinePosition(), length, thick), toQColor(run.color));
                if (run.font.strikeOut)
                    p.fillRect(QRectF(0, -face.raw.xHeight() / 2 - thick / 2, length, thick),
                               toQColor(run.color));
            }
            p.setTransform(base);
        });
    }

    void drawImage(const Image& image, const RectF& src, const RectF& dst, BlitOp op) override {
        if (!image.pixels || op == Rop2::Nop) return;
        // Windows ignores a bitmap's fourth byte here: the pixels are drawn opaque.
        QImage source = toQImage(image).convertToFormat(QImage::Format_RGB32);
        // A negative width or height means dst runs left or up from its corner: x 50 with width
        // -20 gives a target from 30 to 50. The sign is used again below for the mirroring.
        const QRectF target(std::min(dst.x, dst.x + dst.width), std::min(dst.y, dst.y + dst.height),
                            std::abs(dst.width), std::abs(dst.height));
        if (target.isEmpty()) return;
        const QRectF from(src.x, src.y, src.width, src.height);
        const bool enlarging =
            target.width() >= std::abs(src.width) && target.height() >= std::abs(src.height);
        draw(op, target, [&](QPainter& p) {
            // Enlarged bitmaps keep hard pixel edges; shrinking along either axis turns smoothing
            // on.
            p.setRenderHint(QPainter::SmoothPixmapTransform, !enlarging);
            // A negative width or height mirrors the bitmap.
            const QTransform base = p.transform();
            QTransform mirror;
            // The bitmap is flipped about the target's centre, so it stays in the same rectangle:
            // around a centre of 40, x 30 goes to 50 and 50 to 30.
            mirror.translate(target.center().x(), target.center().y());
            mirror.scale(dst.width < 0 ? -1 : 1, dst.height < 0 ? -1 : 1);
            mirror.translate(-target.center().x(), -target.center().y());
            p.setTransform(mirror * base);
            p.drawImage(target, source, from);
            p.setTransform(base);
        });
    }

    // Reads back a canvas pixel, with a fully transparent one given as white paper. Returns false
    // and leaves out untouched when the point is off the image or there is no image to read.
    bool pixel(int x, int y, Rgb& out) override {
        if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return false;
        const QRgb v = image_->pixel(x, y);
        out = qAlpha(v) == 0 ? 0xFFFFFF : (v & 0xFFFFFF);
        return true;
    }
    int width() const override { return width_; }
    int height() const override { return height_; }

  private:
    // A font ready for one requested size. scaleY brings the 100-pixel raw font to that size and
    // stretch changes only the widths; the fallback face is loaded at the first character that
    // needs it and shares both scales.
    struct Face {
        QRawFont raw; // at 100 pixels
        double scaleY = 1, stretch = 1;
        QRawFont fallback;
        bool haveFallback = false;
    };

    // Only the points are tested, so a slanted edge between whole-number points is also filled
    // without antialiasing.
    static bool pixelAligned(const Path& path) {
        for (const PointF& pt : path.points)
            if (pt.x != std::floor(pt.x) || pt.y != std::floor(pt.y)) return false;
        return true;
    }

    QBrush toQBrush(const Brush& brush, const Background& bk) {
        switch (brush.kind) {
        case Brush::Kind::Hatched:
            return QBrush(hatchTile(brush.hatch, brush.color, bk));
        case Brush::Kind::Pattern:
            if (brush.pattern.pixels)
                return QBrush(toQImage(brush.pattern).convertToFormat(QImage::Format_RGB32));
            [[fallthrough]];
        default:
            return QBrush(toQColor(brush.color));
        }
    }

    // Draws with the painter directly, or, for a raster operation on an image, into a layer that is then
    // combined with the image's pixels.
    template <class F> void draw(Rop2 rop, const QRectF& bounds, F&& paint) {
        // paint may run on the canvas painter or on a new one for a layer, so it must set every
        // pen, brush and hint it uses, draw in canvas coordinates and put back any transform it
        // changes.
        if (!complexRegion_ && rop == Rop2::CopyPen) {
            paint(p_);
            return;
        }
        if (!image_) {
            // The mode is put back right after the drawing, since the plain copies above count on
            // SourceOver.
            p_.setCompositionMode(qtRasterOp(rop));
            paint(p_);
            p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
            return;
        }
        // Into a layer over the drawing's bounds, then onto the image through the clip.
        QRect area = bounds.toAlignedRect().adjusted(-1, -1, 1, 1) & image_->rect();
        if (clip_) area &= clip_->boundingRect();
        if (complexRegion_) {
            const IRect b = complexRegion_->bounds();
            area &= QRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        }
        if (area.isEmpty()) return;
        QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            // The shift lets paint go on using canvas coordinates: with the area's left edge at
            // 40, canvas x 45 lands in layer column 5.
            QPainter lp(&layer);
            lp.setTransform(QTransform::fromTranslate(-area.left(), -area.top()));
            if (clip_) lp.setClipRegion(clip_->translated(-area.topLeft()));
            paint(lp);
        }
        auto combine = [&](int y, int x0, int x1) {
            // The row pointer is moved back by the area's left edge, so that s and d are both
            // indexed by canvas x.
            const QRgb* s = reinterpret_cast<const QRgb*>(layer.constScanLine(y - area.y())) - area.x();
            QRgb* d = reinterpret_cast<QRgb*>(image_->scanLine(y));
            for (int x = x0; x < x1; ++x) {
                const QRgb src = s[x];
                if (rop == Rop2::CopyPen) {
                    // Source-over on premultiplied pixels. Half-covered black, 0x80000000, on
                    // opaque white adds blend(white, 127), 0x7F7F7F7F, and gives 0xFF7F7F7F.
                    const int a = qAlpha(src);
                    if (a == 255)
                        d[x] = src;
                    else if (a)
                        d[x] = src + blend(d[x], 255 - a);
                    continue;
                }
                // A bitwise operation has no partial result, so coverage is cut at about half:
                // alpha 128 takes part, 127 does not.
                if (qAlpha(src) < 128) continue;
                const bool blank = qAlpha(d[x]) == 0;
                // Colours are combined unpremultiplied. A white XorPen on a blank pixel gives
                // white xor white, so opaque black is written; a black one gives white, and the
                // pixel stays blank.
                const Rgb dst = blank ? 0xFFFFFF : (qUnpremultiply(d[x]) & 0xFFFFFF);
                const Rgb out = applyRop(rop, qUnpremultiply(src) & 0xFFFFFF, dst);
                if (blank && out == 0xFFFFFF) continue; // white on the blank paper leaves it blank
                d[x] = 0xFF000000u | out;
            }
        };
        const int ay0 = area.y(), ay1 = area.y() + area.height(), ax0 = area.x(),
                  ax1 = area.x() + area.width();
        if (complexRegion_) {
            complexRegion_->forEachSpan(ay0, ay1, [&](int y0, int y1, int x0, int x1) {
                // Spans can reach past the layer, so they are cut to the area before any pixel is
                // touched.
                x0 = std::max(x0, ax0), x1 = std::min(x1, ax1);
                if (x0 >= x1) return;
                for (int y = std::max(y0, ay0); y < std::min(y1, ay1); ++y)
                    combine(y, x0, x1);
            });
        } else {
            for (int y = ay0; y < ay1; ++y)
                combine(y, ax0, ax1);
        }
    }

    // A premultiplied pixel scaled by a / 255.
    static QRgb blend(QRgb p, int a) {
        // Two channels are scaled in one multiplication, each with 8 spare bits above it. Dividing
        // by 256 after adding 128 never gives more than a, so adding a premultiplied source of
        // alpha 255 - a cannot carry into the next channel.
        const uint32_t rb = ((p & 0x00FF00FFu) * uint32_t(a) + 0x00800080u) >> 8 & 0x00FF00FFu;
        const uint32_t ag = ((p >> 8 & 0x00FF00FFu) * uint32_t(a) + 0x00800080u) & 0xFF00FF00u;
        return rb | ag;
    }

    static bool hasGlyph(const QRawFont& raw, char32_t ch) { return raw.supportsCharacter(uint(ch)); }
    static quint32 glyphOf(const QRawFont& raw, char32_t ch) {
        // The character goes through a QString, where one beyond U+FFFF takes two code units, and
        // comes back as a glyph index. 0 stands for no glyph.
        const char32_t one[1] = {ch};
        const auto glyphs = raw.glyphIndexesForString(QString::fromUcs4(one, 1));
        return glyphs.isEmpty() ? 0 : glyphs[0];
    }

    const QRawFont& rawFor(const Face& face, char32_t ch) {
        return hasGlyph(face.raw, ch) ? face.raw : fallback(face);
    }

    const QRawFont& fallback(const Face& face) {
        // The Face is an entry of faces_, which is not const itself; the cast only lets the
        // fallback be filled in on first use.
        Face& f = const_cast<Face&>(face);
        if (!f.haveFallback) {
            QFont q("DejaVu Sans");
            q.setPixelSize(100);
            q.setWeight(QFont::Weight(face.raw.weight()));
            q.setItalic(face.raw.style() != QFont::StyleNormal);
            f.fallback = QRawFont::fromFont(q);
            f.haveFallback = true;
        }
        return f.fallback;
    }

    // Finds or builds the scaled face for a font. The reference points into faces_, and a later
    // call may insert or clear there, so it must not be kept across another faceFor().
    const Face& faceFor(const Font& font) {
        const QString family = substituteFace(font.face, font.pitchAndFamily);
        const QString key = family + QChar('/') + QString::number(font.weight) + (font.italic ? "i" : "") +
                            QChar('/') + QString::number(font.height, 'g', 10) +
                            (font.cellHeight ? "c" : "") + QChar('/') + QString::number(font.width, 'g', 10);
        auto it = faces_.find(key);
        if (it != faces_.end()) return *it;
        // Loaded fonts are cached apart from the scaled faces, because one 100-pixel font serves
        // every height and width.
        auto base = bases_.find(family + QString::number(font.weight) + (font.italic ? "i" : ""));
        if (base == bases_.end()) {
            QFont q(family);
            q.setPixelSize(100);
            q.setWeight(QFont::Weight(std::clamp(font.weight, 1, 1000)));
            q.setItalic(font.italic);
            q.setStyleHint((font.pitchAndFamily & 0xF0) == 0x10   ? QFont::Serif
                           : (font.pitchAndFamily & 0xF0) == 0x30 ? QFont::Monospace
                                                                  : QFont::SansSerif);
            QRawFont raw = QRawFont::fromFont(q);
            if (!raw.isValid()) {
                QFont plain("DejaVu Sans");
                plain.setPixelSize(100);
                raw = QRawFont::fromFont(plain);
            }
            base = bases_.insert(family + QString::number(font.weight) + (font.italic ? "i" : ""), raw);
        }
        Face face;
        face.raw = *base;
        double cell = face.raw.ascent() + face.raw.descent();
        // A cell height means the Windows face's own cell (its OS/2 win ascent plus descent), which the
        // stand-in faces do not share.
        static const QHash<QString, double> windowsCells = {
            {"arial", 111.7},       {"helvetica", 111.7}, {"times new roman", 110.7}, {"times", 110.7},
            {"courier new", 113.3}, {"courier", 113.3},   {"symbol", 121.5},
        };
        const QString requested =
            QString::fromLatin1(font.face.data(), qsizetype(font.face.size())).trimmed().toLower();
        if (auto known = windowsCells.find(requested); known != windowsCells.end()) cell = *known;
        // Font heights are the em (character height) or the cell; the raw font is at an em of 100.
        const double em = font.cellHeight && cell > 0 ? font.height * 100 / cell : font.height;
        face.scaleY = em / 100;
        if (font.width > 0) {
            // A width asks for the average character width; "x" stands for it, as GDI's xAvgCharWidth is
            // close.
            const auto adv = face.raw.advancesForGlyphIndexes(face.raw.glyphIndexesForString("x"));
            const double natural = adv.isEmpty() ? 0 : adv[0].x() * face.scaleY;
            // If "x" is naturally 10 wide at this size and the font asks for 5, stretch is 0.5. A
            // width of 0 leaves it at 1, the face's own proportions.
            if (natural > 0) face.stretch = std::clamp(font.width / natural, 0.05, 20.0);
        }
        // Bounds the cache for metafiles with very many sizes. bases_ is kept, so faces built
        // again need not load their main font anew.
        if (faces_.size() > 512) faces_.clear();
        return *faces_.insert(key, face);
    }

    QPainter& p_;
    int width_, height_;
    QImage* image_ = nullptr;
    QTransform base_;
    QRegion baseClip_;
    bool hadClipping_ = false;
    // With neither this nor complexRegion_ set, draw() cuts a layer only to the drawing's bounds
    // and the image.
    std::optional<QRegion> clip_;
    std::optional<Region> complexRegion_;
    QHash<QString, Face> faces_;
    QHash<QString, QRawFont> bases_;
};

} // namespace

void drawMetafile(QPainter& painter, const wmf::Metafile& metafile, const QRectF& target,
                  wmf::PlayReport* report) {
    // Nothing is played for an empty target, and report is left as it was.
    if (target.isEmpty()) return;
    const QRect device = painter.device() ? QRect(0, 0, painter.device()->width(), painter.device()->height())
                                          : target.toAlignedRect();
    // Saved before the canvas is made, because its constructor already changes the composition
    // mode; the restore also undoes the clips and hints set during play.
    painter.save();
    QtCanvas canvas(painter, device.width(), device.height());
    const wmf::PlayReport played =
        wmf::playMetafile(metafile, canvas, {target.x(), target.y(), target.width(), target.height()});
    if (report) *report = played;
    painter.restore();
}

QImage renderMetafile(const wmf::Metafile& metafile, QSize size, wmf::PlayReport* report) {
    // An empty size asks for the metafile's own. If that is empty too, or the pixel count goes
    // over the limit, a null image comes back and report is not written.
    if (size.isEmpty()) size = QSize(metafile.width(), metafile.height());
    if (size.isEmpty() || !pixelCountFits(uint64_t(size.width()), uint64_t(size.height()))) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    // A new QImage's memory is not initialised, and the raster operations read transparent pixels
    // as white paper.
    image.fill(Qt::transparent);
    {
        // The painter must be gone before the image is converted, so that all its drawing has
        // reached the pixels.
        QPainter painter(&image);
        drawMetafile(painter, metafile, QRectF(0, 0, size.width(), size.height()), report);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace orvane::pictures::qt
