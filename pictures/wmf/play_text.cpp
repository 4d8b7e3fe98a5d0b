// Text: the selected font as the canvas takes it, and TextOut and ExtTextOut laid out glyph by glyph.

#include "pictures/wmf/charset.h"
#include "pictures/wmf/player_impl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::pictures::wmf::play {

namespace {
// A noncharacter, which no face draws: it holds the place of a glyph index that cannot be read.
constexpr char32_t kUnreadGlyph = 0xFFFF;
} // namespace

Font Player::canvasFont() const {
    const FontObject& f = fontObject();
    Font out;
    out.face = f.face;
    if (f.height == 0) {
        out.height = 16 * std::abs(ky_); // the system font's cell at a fresh device context
        out.cellHeight = true;
    } else {
        out.height = std::max(0.5, scaleY(std::abs(f.height)));
        out.cellHeight = f.height > 0;
    }
    out.height = std::min(out.height, kCoordLimit / 16);
    out.width = std::min(scaleX(std::abs(f.width)), kCoordLimit / 16);
    out.weight = f.weight == 0 ? 400 : std::clamp<int>(f.weight, 1, 1000);
    out.italic = f.italic;
    out.underline = f.underline;
    out.strikeOut = f.strikeOut;
    out.charset = f.charset;
    out.pitchAndFamily = f.pitchAndFamily;
    return out;
}

void Player::text(double x, double y, std::span<const uint8_t> chars, uint16_t options, const IRect* rect,
                  std::span<const uint8_t> dx) {
    const FontObject& fo = fontObject();
    TextRun run;
    run.font = canvasFont();
    // How many of the widths each character takes: one per byte, so two for most Far East characters.
    std::vector<uint8_t> units;
    // Characters to measure and place but not to draw: glyph indices that cannot be read.
    std::vector<bool> unread;
    if (options & gdi::kEtoGlyphIndex) {
        // Indices into the Windows face's own glyphs: read where that face's order is known, else left out.
        ByteReader r(chars);
        for (size_t k = 0; k + 1 < chars.size(); k += 2) {
            const char32_t c = glyphIndexCharacter(fo.face, r.u16(k));
            run.text.push_back(c ? c : kUnreadGlyph);
            unread.push_back(c == 0);
        }
        units.assign(run.text.size(), 1);
        if (std::find(unread.begin(), unread.end(), true) != unread.end())
            skip(glyphIndexCharacter(fo.face, 36) ? "glyph indices past the standard Macintosh order"
                                                  : "glyph indices of a face whose glyph order is unknown");
    } else {
        run.text = decodeText(chars, fo.charset, fo.face, &units);
        // A Symbol stand-in may be indexed by the byte codes rather than by Unicode; the canvas tells per
        // face, and the text keeps the characters' meaning.
        if (keepsByteCodes(encodingFor(fo.charset, fo.face))) {
            run.codes.assign(chars.begin(), chars.end());
            run.lookup = TextRun::Lookup::ByteCodes;
        }
    }
    run.color = resolveColor(dc_.textColor);
    run.angle = fo.escapement / 10.0;
    if (!spend(run.text.size())) return;

    // Each character's advance along the baseline, and (ETO_PDY) how far the next one is raised. A widths
    // array holds one entry per byte: a double-byte character advances by the sum of its two.
    std::vector<double> advances, rises;
    const size_t n = run.text.size();
    const bool pairs = options & gdi::kEtoPdy;
    size_t entries = 0;
    for (uint8_t u : units)
        entries += u;
    if (n > 0 && dx.size() >= entries * (pairs ? 4 : 2)) {
        ByteReader r(dx);
        size_t e = 0;
        for (size_t k = 0; k < n; ++k) {
            double along = 0, up = 0;
            for (uint8_t u = 0; u < units[k]; ++u, ++e) {
                along += r.i16(e * (pairs ? 4 : 2));
                if (pairs) up += r.i16(e * 4 + 2);
            }
            advances.push_back(scaleX(along));
            if (pairs) rises.push_back(scaleY(up));
        }
    } else if (n > 0) {
        canvas_.advances(run, advances);
        advances.resize(n, 0);
        const double extra = scaleX(dc_.charExtra);
        // SetTextJustification spreads its extra space over the break characters it counted.
        const double justify = dc_.breakCount > 0 ? scaleX(dc_.breakExtra) / dc_.breakCount : 0;
        int breaks = 0;
        for (size_t k = 0; k < n; ++k) {
            const bool isBreak = run.text[k] == U' ' && breaks < dc_.breakCount;
            breaks += isBreak;
            advances[k] += extra + (isBreak ? justify : 0);
        }
    }
    rises.resize(n, 0);
    double total = 0, totalRise = 0;
    for (size_t k = 0; k < n; ++k)
        total += advances[k], totalRise += rises[k];

    const FontMetrics m = canvas_.metrics(run.font);
    const double rad = run.angle * std::numbers::pi / 180;
    const PointF dir{std::cos(rad), -std::sin(rad)}, down{std::sin(rad), std::cos(rad)};

    const bool updateCp = dc_.textAlign & gdi::kTaUpdateCp;
    const PointF ref = updateCp ? toCanvas(dc_.curX, dc_.curY) : toCanvas(x, y);
    double along = 0;
    switch (dc_.textAlign & gdi::kTaHorizontal) {
    case gdi::kTaRight:
        along = -total;
        break;
    case gdi::kTaCenter:
        along = -total / 2;
        break;
    default:
        break;
    }
    double across = 0;
    switch (dc_.textAlign & gdi::kTaVertical) {
    case gdi::kTaBaseline:
        break;
    case gdi::kTaBottom:
        across = -m.descent;
        break;
    default:
        across = m.ascent;
        break; // TA_TOP
    }
    const PointF start{ref.x + dir.x * along + down.x * across, ref.y + dir.y * along + down.y * across};
    double pos = 0, rise = 0;
    for (size_t k = 0; k < n; ++k) {
        run.origins.push_back({clampCoord(start.x + dir.x * pos - down.x * rise),
                               clampCoord(start.y + dir.y * pos - down.y * rise)});
        pos += advances[k];
        rise += rises[k]; // a positive dy raises the next glyph, as GDI subtracts it from the device y
    }
    run.extent = total;
    if (!unread.empty()) {
        // What cannot be read takes its place in the line but draws nothing.
        size_t kept = 0;
        for (size_t k = 0; k < n; ++k)
            if (!unread[k]) run.text[kept] = run.text[k], run.origins[kept++] = run.origins[k];
        run.text.resize(kept);
        run.origins.resize(kept);
    }

    if (updateCp) {
        // The current position moves past the text (left alignment) or to its start (right alignment), by
        // both sums of a (dx, dy) widths array.
        double move = 0, lift = 0;
        if ((dc_.textAlign & gdi::kTaHorizontal) == 0)
            move = total, lift = totalRise;
        else if ((dc_.textAlign & gdi::kTaHorizontal) == gdi::kTaRight)
            move = -total, lift = -totalRise;
        if (xf_.ax != 0) dc_.curX += (dir.x * move - down.x * lift) / xf_.ax;
        if (xf_.ay != 0) dc_.curY += (dir.y * move - down.y * lift) / xf_.ay;
    }

    const bool opaqueRect = rect && (options & gdi::kEtoOpaque);
    if ((n == 0 && !opaqueRect) || !reachCanvas()) return;
    std::shared_ptr<Region> savedClip;
    const bool clipped = rect && (options & gdi::kEtoClipped);
    if (clipped) {
        savedClip = dc_.clip;
        mutableClip().intersect(*rect);
    }
    applyClip();
    const Rgb bk = resolveColor(dc_.bkColor);
    if (opaqueRect) {
        Brush solid;
        solid.color = bk;
        fillRectDirect(
            {double(rect->x0), double(rect->y0), double(rect->x1 - rect->x0), double(rect->y1 - rect->y0)},
            solid);
    } else if (dc_.bkOpaque && n > 0) {
        // An opaque background fills each character cell behind the text.
        const PointF top{start.x - down.x * m.ascent, start.y - down.y * m.ascent};
        path_.clear();
        const double h = m.ascent + m.descent;
        path_.points.push_back(top);
        path_.points.push_back({top.x + dir.x * total, top.y + dir.y * total});
        path_.points.push_back({top.x + dir.x * total + down.x * h, top.y + dir.y * total + down.y * h});
        path_.points.push_back({top.x + down.x * h, top.y + down.y * h});
        path_.close(true);
        Brush solid;
        solid.color = bk;
        if (spend(fillWork(path_)))
            canvas_.fillPath(path_, FillRule::Winding, solid, background(), Rop2::CopyPen);
    }
    if (!run.text.empty() && !stopped_ && spend(textWork(run))) canvas_.drawText(run);
    if (clipped) {
        dc_.clip = std::move(savedClip);
        ++clipSerial_;
    }
}

void Player::fillRectDirect(const RectF& r, const Brush& brush) {
    rectanglePath(r);
    if (!spend(fillWork(path_))) return;
    canvas_.fillPath(path_, FillRule::Winding, brush, background(), Rop2::CopyPen);
}

// ---- the records ------------------------------------------------------------------------------------------

void Player::textOut(ByteCursor& c) {
    const uint16_t count = c.u16();
    auto bytes = c.bytes(count);
    c.skip(count & 1);
    const double y = c.i16(), x = c.i16();
    if (!c.ok()) return;
    text(x, y, bytes, 0, nullptr, {});
}

void Player::extTextOut(ByteCursor& c) {
    const double y = c.i16(), x = c.i16();
    const uint16_t count = c.u16(), options = c.u16();
    IRect rect;
    bool haveRect = false;
    if (options & (gdi::kEtoOpaque | gdi::kEtoClipped)) {
        const double l = c.i16(), t = c.i16(), r = c.i16(), b = c.i16();
        rect = toCanvasRect(l, t, r, b);
        haveRect = true;
    }
    // Glyph indices are 16 bits each; writers count them as glyphs (most) or as bytes.
    const size_t length =
        (options & gdi::kEtoGlyphIndex) && c.remaining() >= size_t(count) * 2 ? size_t(count) * 2 : count;
    auto chars = c.bytes(length);
    c.skip(length & 1);
    if (!c.ok()) return;
    text(x, y, chars, options, haveRect ? &rect : nullptr, c.rest());
}

} // namespace orvane::pictures::wmf::play
