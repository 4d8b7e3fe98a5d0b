/*
 * Drawing calls become SVG elements in the order they arrive. Fills, strokes, images, text and
 * patches first pass through begin(), which writes the clip's group if the clip has changed and
 * tells whether anything can show; setClip() itself writes nothing. placePicture() goes straight
 * to the page without a clip. Patterns and bitmaps are defined under a number at first use and
 * referred to by it later, and clips take their numbers from the same counter. finish() must come
 * last, as it closes the open group and the document; takeWork() reports the cost added since it
 * was last asked.
 */
#include "pictures/render/svg_canvas.h"

#include "pictures/render/geometry.h"
#include "pictures/wmf/charset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace orvane::pictures::render {

using namespace orvane::pictures::wmf;

namespace {

// A bitmap shown larger than itself keeps its pixels square, as GDI stretches it: SVG 1.1's value, and the
// newer one that overrides it where it is known.
constexpr const char* kPixels = " image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\"";

// A path's data: "M x y x y ... Z", the points after a move being lines.
struct PathData {
    std::string& d;
    bool afterMove = false;
    // An op of 0 writes the numbers alone, which SVG reads as a line when they follow a move.
    // After a Z no space is needed: a move to 1,2, a line to 3,4 and a close give "M1 2 3 4Z".
    void point(char op, PointF p) {
        if (!d.empty() && d.back() != 'Z') d += ' ';
        if (op) d += op;
        appendNumber(d, p.x);
        d += ' ';
        appendNumber(d, p.y);
    }
    void moveTo(PointF p) { point('M', p); }
    void lineTo(PointF p) { point(0, p); }
    void close() { d += 'Z'; }
    // A closed unit square with its top left corner at x, y, so neighbouring ink pixels meet
    // without a gap.
    void pixel(double x, double y) {
        point('M', {x, y});
        d += "h1v1h-1Z";
    }
};

// Which pixels of GDI's 8 x 8 hatch tiles are ink.
bool hatchInk(Brush::Hatch hatch, int x, int y) {
    switch (hatch) {
    case Brush::Hatch::Horizontal:
        return y == 7;
    case Brush::Hatch::Vertical:
        return x == 7;
    case Brush::Hatch::ForwardDiagonal:
        return x == y;
    case Brush::Hatch::BackwardDiagonal:
        return x == 7 - y;
    case Brush::Hatch::Cross:
        return x == 7 || y == 7;
    case Brush::Hatch::DiagonalCross:
        return x == y || x == 7 - y;
    }
    return false;
}

// A face name (UTF-8) inside a quoted font-family list: its own quotes and backslashes cannot stand there.
std::u32string familyName(const std::string& name) {
    std::u32string out;
    // Control characters go too. A name made of nothing else comes back empty, and drawText then
    // leaves the face out of its list.
    for (char32_t c : wmf::decodeUtf8(name))
        if (c != U'\'' && c != U'\\' && c >= 0x20) out += c;
    return out;
}

// The cast matters: the bytes of a UTF-8 name above 127 may be negative as char, and std::tolower
// is undefined for those.
bool sameFamily(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

SvgCanvas::SvgCanvas(SvgWriter& out, int width, int height, CairoCanvas& text)
    : out_(out), width_(width), height_(height), text_(text) {
    // The viewBox has the page's own size, so one SVG unit is one page pixel and coordinates go
    // out unscaled.
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
         << width << "px\" height=\"" << height << "px\" viewBox=\"0 0 " << width << ' ' << height << "\">\n";
}

void SvgCanvas::finish() {
    // The clip's group is still open if anything was drawn under a clip, and the document would
    // not be well formed without its end tag.
    if (groupOpen_) out_ << "</g>\n";
    groupOpen_ = false;
    out_ << "</svg>\n";
    // Sends the last partial piece now, so that the writer's failed() is final once this returns.
    out_.flush();
}

uint64_t SvgCanvas::takeWork() {
    // The counters only grow, so the cost is taken as a running total and the part already
    // reported is subtracted: totals of 500 and then 800 return 500 and then 300.
    const uint64_t total =
        out_.written() * kOutputByteWork + embeddedPixels_ * kEmbeddedPixelWork + resources_ * kResourceWork;
    const uint64_t spent = total - charged_;
    charged_ = total;
    return spent;
}

// ---- clip
// ---------------------------------------------------------------------------------------------------

void SvgCanvas::setClip(const Region* clip) {
    // Keeps a copy and leaves the writing to begin(), so clips that are replaced before anything
    // is drawn cost no output.
    if (clip)
        clip_ = *clip;
    else
        clip_.reset();
    clipChanged_ = true;
}

// Must run before an element that the clip should bound is written. With an unchanged clip it just
// repeats its last answer.
bool SvgCanvas::begin() {
    if (!clipChanged_) return !clipEmpty_;
    clipChanged_ = false;
    clipEmpty_ = false;
    std::vector<IRect> rects;
    if (clip_) {
        for (const IRect& r : clip_->rects()) {
            // Cut to one pixel beyond the page, which keeps the numbers small without moving an
            // edge that shows. On a page 100 wide, a rectangle from -5000 to 40 becomes -1 to 40,
            // and one wholly outside is dropped.
            const IRect cut{std::max(r.x0, -1), std::max(r.y0, -1), std::min(r.x1, width_ + 1),
                            std::min(r.y1, height_ + 1)};
            if (cut.x0 < cut.x1 && cut.y0 < cut.y1) rects.push_back(cut);
        }
        // A clip with no rectangle left hides everything, unlike having no clip at all, which
        // leaves this false.
        clipEmpty_ = rects.empty();
    }
    // The cut rectangles are compared, so clips that differ only off the page share a group.
    // lastClip_ describes the open group and means nothing when none is open.
    const bool same = clip_ && groupOpen_ && rects == lastClip_;
    // With an empty clip the earlier group stays open. If the next clip equals that group's,
    // drawing goes on inside it.
    if (same || clipEmpty_) return !clipEmpty_;
    // Groups must not nest: a clip inside another would show only where the two overlap, whereas a
    // new clip replaces the old one.
    if (groupOpen_) out_ << "</g>\n";
    groupOpen_ = false;
    if (!clip_) return true;
    ++resources_;
    const int id = nextId_++;
    out_ << "<clipPath id=\"c" << id << "\"><path d=\"";
    for (const IRect& r : rects) {
        // One closed subpath per rectangle: 0,0 to 10,5 gives "M0 0H10V5H0Z".
        out_ << 'M' << r.x0 << ' ' << r.y0 << 'H' << r.x1 << 'V' << r.y1 << 'H' << r.x0 << 'Z';
    }
    out_ << "\"/></clipPath>\n<g clip-path=\"url(#c" << id << ")\">\n";
    groupOpen_ = true;
    lastClip_ = std::move(rects);
    return true;
}

// ---- fills and strokes
// ----------------------------------------------------------------------------------------

int SvgCanvas::hatchPattern(Brush::Hatch hatch, Rgb color, const Background& bk) {
    // The paper colour counts only for an opaque background. Transparent hatches of the same shape
    // and ink share a pattern whatever the background colour is.
    for (const Hatch& h : hatches_)
        if (h.hatch == hatch && h.color == color && h.opaque == bk.opaque &&
            (!bk.opaque || h.paper == bk.color))
            return h.id;
    const int id = nextId_++;
    ++resources_;
    hatches_.push_back({hatch, color, bk.color, bk.opaque, id});
    // GDI's hatches are 8 x 8 tiles from the canvas origin.
    out_ << "<defs><pattern id=\"p" << id
         << "\" patternUnits=\"userSpaceOnUse\" width=\"8\" height=\"8\" shape-rendering=\"crispEdges\">";
    // Without this rectangle the pixels between the ink stay transparent and show what lies
    // beneath.
    if (bk.opaque) {
        out_ << "<rect width=\"8\" height=\"8\" fill=\"";
        out_.color(bk.color) << "\"/>";
    }
    data_.clear();
    PathData d{data_};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (hatchInk(hatch, x, y)) d.pixel(x, y);
    out_ << "<path d=\"" << data_ << "\" fill=\"";
    out_.color(color) << "\"/></pattern></defs>\n";
    return id;
}

int SvgCanvas::tilePattern(const Image& tile) {
    // Tiles lie from the canvas origin: of a tile larger than the page only the page's part ever shows.
    const EmbeddedSize shown{std::min(tile.width, width_), std::min(tile.height, height_)};
    // The key includes the cut size as well as the tile.
    if (int* id = tiles_.find(tile, shown)) return *id;
    Image part = tile;
    // Copies the top left part row by row, since the rows of the tile and of the part differ in
    // length. The pattern keeps the tile's full size as its period: on a 100 x 80 page a 300 x 50
    // tile embeds 100 x 50 pixels and still repeats every 300.
    if (shown.width != tile.width || shown.height != tile.height) {
        part.width = shown.width, part.height = shown.height;
        part.pixels = allocatePixels(size_t(shown.width) * size_t(shown.height));
        for (int y = 0; y < shown.height; ++y)
            std::memcpy(part.pixels.get() + size_t(y) * size_t(shown.width),
                        tile.pixels.get() + size_t(y) * size_t(tile.width), size_t(shown.width) * 4);
    }
    // The fourth byte of a tile is not transparency, so the PNG is written opaque.
    part.hasAlpha = false;
    const int id = nextId_++;
    ++resources_;
    embeddedPixels_ += uint64_t(shown.width) * uint64_t(shown.height);
    out_ << "<defs><pattern id=\"p" << id << "\" patternUnits=\"userSpaceOnUse\" width=\"" << tile.width
         << "\" height=\"" << tile.height << "\"><image width=\"" << shown.width << "\" height=\""
         << shown.height << "\"" << kPixels << " xlink:href=\"";
    out_.png(part);
    out_ << "\"/></pattern></defs>\n";
    return tiles_.add(tile, shown, id);
}

void SvgCanvas::fillPath(const Path& path, FillRule rule, const Brush& brush, const Background& bk,
                         Rop2 rop) {
    // begin() stands last because it may write a new clip group, which a fill that draws nothing
    // should not cause.
    if (brush.kind == Brush::Kind::Null || rop == Rop2::Nop || path.empty() || !begin()) return;
    data_.clear();
    PathData d{data_};
    fillOutline(path, marginBox(width_, height_), d);
    if (data_.empty()) return;
    // A pattern new to the page is defined before the path that refers to it.
    int pattern = -1;
    if (brush.kind == Brush::Kind::Hatched)
        pattern = hatchPattern(brush.hatch, brush.color, bk);
    else if (brush.kind == Brush::Kind::Pattern && brush.pattern.pixels && brush.pattern.width > 0 &&
             brush.pattern.height > 0)
        pattern = tilePattern(brush.pattern);
    out_ << "<path d=\"" << data_ << "\" fill=\"";
    if (pattern >= 0)
        out_ << "url(#p" << pattern << ')';
    else
        out_.color(brush.color);
    out_ << (rule == FillRule::Alternate ? "\" fill-rule=\"evenodd\"/>\n" : "\"/>\n");
}

void SvgCanvas::strokePath(const Path& path, const Pen& pen, const Background& bk, Rop2 rop) {
    if (pen.style == Pen::Style::Null || rop == Rop2::Nop || path.empty() || !begin()) return;
    const double width = heldPenWidth(pen, width_, height_);
    // The box grows with the pen, as a wide line whose centre lies off the page can still reach
    // into it.
    const BoxF box = marginBox(width_, height_, kCanvasMargin + 2 * width);
    data_.clear();
    PathData d{data_};
    // A one-pixel line runs along the pixels' centres; GDI leaves out its last pixel, which a flat end does.
    strokeOutline(path, box, pen.cosmetic ? 0.5 : 0, pen.cosmetic, d);
    const std::span<const double> dashes = dashPattern(pen.style);
    if (!data_.empty()) {
        std::string look = " fill=\"none\" stroke-width=\"";
        appendNumber(look, width);
        look += '"';
        // SVG's default limit is 4, which would cut off sharp corners sooner than 10 does.
        if (pen.cosmetic || pen.join == Pen::Join::Miter)
            look += " stroke-miterlimit=\"10\"";
        else
            look +=
                pen.join == Pen::Join::Bevel ? " stroke-linejoin=\"bevel\"" : " stroke-linejoin=\"round\"";
        // Dashed lines keep SVG's flat ends, because a cap on each dash would reach into the gaps.
        if (!pen.cosmetic && dashes.empty() && pen.cap != Pen::Cap::Flat)
            look += pen.cap == Pen::Cap::Square ? " stroke-linecap=\"square\"" : " stroke-linecap=\"round\"";
        // A solid line in the background colour goes first and the dashes are drawn over it, so
        // the order of the two paths matters.
        if (!dashes.empty() && bk.opaque) {
            // The gaps take the background colour.
            out_ << "<path d=\"" << data_ << '"' << look << " stroke=\"";
            out_.color(bk.color) << "\"/>\n";
        }
        out_ << "<path d=\"" << data_ << '"' << look << " stroke=\"";
        out_.color(pen.color) << '"';
        if (!dashes.empty()) {
            out_ << " stroke-dasharray=\"";
            // Dash lengths are in pen widths: a dash of 3 with a pen 2 wide is written as 6.
            for (size_t k = 0; k < dashes.size(); ++k)
                (k ? out_ << ' ' : out_).num(dashes[k] * width);
            out_ << '"';
        }
        out_ << "/>\n";
    }
    // Stands outside the check above, so the dots are drawn even when the outline left no data.
    // They are filled shapes, not strokes.
    if (pen.cosmetic) {
        data_.clear();
        cosmeticDots(path, box, d);
        if (!data_.empty()) {
            out_ << "<path d=\"" << data_ << "\" fill=\"";
            out_.color(pen.color) << "\"/>\n";
        }
    }
}

// ---- bitmaps
// ---------------------------------------------------------------------------------------------------

int SvgCanvas::imageResource(const Image& image, EmbeddedSize size, bool smooth) {
    // A bitmap drawn again at the same embedded size reuses its definition.
    if (int* id = images_.find(image, size)) return *id;
    Image shown = embedded(image, size);
    // -1 tells drawImage that there is nothing to refer to.
    if (!shown.pixels) return -1;
    shown.hasAlpha = false; // Windows ignores a bitmap's fourth byte
    const int id = nextId_++;
    ++resources_;
    embeddedPixels_ += uint64_t(image.width) * uint64_t(image.height);
    // In the bitmap's own pixels, whatever its embedded resolution.
    out_ << "<defs><image id=\"i" << id << "\" width=\"" << image.width << "\" height=\"" << image.height
         << "\" preserveAspectRatio=\"none\"" << (smooth ? "" : kPixels) << " xlink:href=\"";
    out_.png(shown);
    out_ << "\"/></defs>\n";
    return images_.add(image, size, id);
}

void SvgCanvas::drawImage(const Image& image, const RectF& src, const RectF& dst, BlitOp op) {
    if (!image.pixels || image.width <= 0 || image.height <= 0 || op == Rop2::Nop) return;
    // Zero sizes would divide by zero below. Negative ones pass and mean a mirrored image.
    if (dst.width == 0 || dst.height == 0 || src.width == 0 || src.height == 0) return;
    const double sx = dst.width / src.width, sy = dst.height / src.height;
    // Past this a bitmap shrinks to less than a pixel per 32768 of its own, as the raster canvas leaves it.
    if (std::abs(1 / sx) > 16384 || std::abs(1 / sy) > 16384) return;
    // Puts a mirrored target's edges in order: x 50 with width -20 covers 30 to 50.
    const double x0 = std::min(dst.x, dst.x + dst.width), x1 = std::max(dst.x, dst.x + dst.width);
    const double y0 = std::min(dst.y, dst.y + dst.height), y1 = std::max(dst.y, dst.y + dst.height);
    const double vx0 = std::max(x0, -2.0), vx1 = std::min(x1, width_ + 2.0);
    const double vy0 = std::max(y0, -2.0), vy1 = std::min(y1, height_ + 2.0);
    // Written as a negated "less than" so that a NaN edge is rejected too. The bounds come before
    // begin(), so an image off the page opens no clip group.
    if (!(vx0 < vx1 && vy0 < vy1) || !begin()) return;
    // Shrinking in either direction is smoothed; at its own size or larger the bitmap keeps square
    // pixels.
    const bool smooth = std::abs(sx) < 1 || std::abs(sy) < 1;
    const int id = imageResource(image, embeddedSize(image, src, dst), smooth);
    if (id < 0) return;
    // The bitmap's part src lands on dst; the visible part of dst bounds it.
    ++resources_;
    const int clip = nextId_++;
    out_ << "<clipPath id=\"c" << clip << "\"><rect x=\"";
    out_.num(vx0) << "\" y=\"";
    out_.num(vy0) << "\" width=\"";
    out_.num(vx1 - vx0) << "\" height=\"";
    // The clip sits on a group around the use, since on the use itself its rectangle would go
    // through the image's matrix as well.
    out_.num(vy1 - vy0) << "\"/></clipPath>\n<g clip-path=\"url(#c" << clip << ")\"><use xlink:href=\"#i"
                        << id << "\" transform=\"matrix(";
    out_.num(sx) << " 0 0 ";
    out_.num(sy) << ' ';
    // The offset takes src's corner to dst's. With src x 10 and width 20, and dst x 100 and width
    // 40, the scale is 2 and the offset 80, so bitmap column 10 lands at 100 and column 30 at 140.
    out_.num(dst.x - src.x * sx) << ' ';
    out_.num(dst.y - src.y * sy) << ")\"/></g>\n";
}

void SvgCanvas::paintPatch(const Patch& patch) {
    if (patch.width <= 0 || patch.height <= 0 ||
        patch.pixels.size() < size_t(patch.width) * size_t(patch.height) || !begin())
        return;
    Image image;
    image.width = patch.width, image.height = patch.height, image.hasAlpha = true;
    image.pixels = allocatePixels(patch.pixels.size());
    // PNG stores colours not multiplied by alpha, while the patch holds them multiplied.
    for (size_t k = 0; k < patch.pixels.size(); ++k)
        image.pixels[k] = unpremultiplied(patch.pixels[k]);
    embeddedPixels_ += patch.pixels.size();
    // Written in place without a number, as a patch belongs to one spot and is not referred to
    // again.
    out_ << "<image x=\"" << patch.x << "\" y=\"" << patch.y << "\" width=\"" << patch.width << "\" height=\""
         << patch.height << "\"" << kPixels << " xlink:href=\"";
    out_.png(image);
    out_ << "\"/>\n";
}

void SvgCanvas::placePicture(const Image& image) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) return;
    const EmbeddedSize size = embeddedSize(image, {0, 0, double(image.width), double(image.height)},
                                           {0, 0, double(width_), double(height_)});
    const Image shown = embedded(image, size);
    if (!shown.pixels) return;
    // Unlike drawImage, one shrinking direction is enough to lose the square pixels here, and
    // hasAlpha is left as embedded() gave it.
    const bool enlarging = width_ >= image.width && height_ >= image.height;
    out_ << "<image width=\"" << width_ << "\" height=\"" << height_ << "\" preserveAspectRatio=\"none\""
         << (enlarging ? kPixels : "") << " xlink:href=\"";
    out_.png(shown);
    out_ << "\"/>\n";
}

// ---- text
// ------------------------------------------------------------------------------------------------------

void SvgCanvas::drawText(const TextRun& run) {
    const size_t n = run.text.size();
    // Every character needs its own origin; a run without them is not drawn.
    if (n == 0 || run.origins.size() != n || !begin()) return;
    const TextLook look = text_.look(run.font);
    // The text's own frame: from the first origin along the baseline, its characters made narrower or wider
    // where the font asks for a width.
    const PointF o = run.origins[0];
    const double rad = run.angle * std::numbers::pi / 180, c = std::cos(rad), s = std::sin(rad);
    // The font size carries the height and this factor the width. It falls back to 1 for an em
    // height that is not positive, which could not be divided by.
    const double stretch = look.emY > 0 ? std::clamp(look.emX / look.emY, 0.01, 100.0) : 1;
    const bool framed = run.angle != 0 || std::abs(stretch - 1) > 1e-6;
    // Characters go in chunks that the face's own advances lay out within a quarter pixel of the player's
    // origins, each chunk placed at its first origin: one chunk for plain text, more where a widths array,
    // extra spacing or ETO_PDY moves glyphs (a list of positions per character is not read by every program).
    std::vector<double> natural;
    text_.advances(run, natural);
    // Characters without a measured advance count as zero wide, so the loop below can index all n.
    natural.resize(n, 0);
    struct Chunk {
        size_t first;
        PointF at;
    };
    std::vector<Chunk> chunks;
    double expected = 0;
    for (size_t k = 0; k < n; ++k) {
        const double vx = run.origins[k].x - o.x, vy = run.origins[k].y - o.y;
        // Turns the offset back by the angle and undoes the stretch, the reverse of the transform
        // written below. At 90 degrees and stretch 1, an origin 10 pixels above the first becomes
        // 10,0: further along the baseline.
        const PointF q = framed ? PointF{(c * vx - s * vy) / stretch, s * vx + c * vy} : run.origins[k];
        // Compared with the laid-out position, not the previous origin, so small differences
        // cannot add up unseen. With advances of 5 and origins 0, 5 and 12, the third is expected
        // at 10 and starts a chunk at 12.
        if (chunks.empty() || std::abs(q.x - expected) > 0.25 || std::abs(q.y - chunks.back().at.y) > 1e-3) {
            chunks.push_back({k, q});
            expected = q.x;
        }
        expected += natural[k] / stretch;
    }
    auto place = [&](const PointF& at) {
        out_ << " x=\"";
        out_.num(at.x) << "\" y=\"";
        out_.num(at.y) << '"';
    };
    // Without preserve, runs of spaces would collapse. It also means that no line break may be
    // written between the tspans, as it would show as a space.
    out_ << "<text xml:space=\"preserve\"";
    if (chunks.size() == 1) place(chunks[0].at);
    if (framed) {
        // SVG applies these from right to left: stretch, then turn, then move. The angle is
        // negated because SVG turns clockwise for positive values.
        out_ << " transform=\"translate(";
        out_.num(o.x) << ' ';
        out_.num(o.y) << ')';
        if (run.angle != 0) {
            out_ << " rotate(";
            out_.num(-run.angle) << ')';
        }
        if (std::abs(stretch - 1) > 1e-6) {
            out_ << " scale(";
            out_.num(stretch) << " 1)";
        }
        out_ << '"';
    }
    // The Windows face first, then the face the raster canvas drew it with, then a generic family.
    out_ << " font-family=\"";
    const std::string& face = run.font.face;
    // Single quotes, because the attribute itself stands in double ones.
    if (!familyName(face).empty()) out_ << '\'', out_.text(familyName(face)) << "', ";
    if (!look.standIn.empty() && !sameFamily(look.standIn, face))
        out_ << '\'', out_.text(familyName(look.standIn)) << "', ";
    out_ << look.generic << "\" font-size=\"";
    out_.num(look.emY) << '"';
    // Rounds to the nearest hundred: 650 gives 700. 400 is SVG's default and is left out.
    const int weight = std::clamp((run.font.weight + 50) / 100 * 100, 100, 900);
    if (weight != 400) out_ << " font-weight=\"" << weight << '"';
    if (run.font.italic) out_ << " font-style=\"italic\"";
    if (run.font.underline || run.font.strikeOut)
        out_ << " text-decoration=\""
             << (run.font.underline && run.font.strikeOut ? "underline line-through"
                 : run.font.underline                     ? "underline"
                                                          : "line-through")
             << '"';
    out_ << " fill=\"";
    out_.color(run.color) << "\">";
    // A glyph index the player could not read keeps its place and draws nothing.
    std::u32string shown = run.text;
    // Must come before text(), which would write U+FFFF as a visible U+FFFD. One character
    // replaces one, so the chunks' indexes still fit.
    std::replace(shown.begin(), shown.end(), U'\uFFFF', U' ');
    const std::u32string_view chars(shown);
    if (chunks.size() == 1) {
        out_.text(chars);
    } else {
        for (size_t k = 0; k < chunks.size(); ++k) {
            // A chunk runs up to the first character of the next, the last one to the end of the
            // run.
            const size_t end = k + 1 < chunks.size() ? chunks[k + 1].first : n;
            out_ << "<tspan";
            place(chunks[k].at);
            out_ << '>';
            out_.text(chars.substr(chunks[k].first, end - chunks[k].first)) << "</tspan>";
        }
    }
    out_ << "</text>\n";
}

} // namespace orvane::pictures::render
