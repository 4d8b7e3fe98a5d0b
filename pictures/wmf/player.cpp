#include "pictures/wmf/player.h"

#include "pictures/dib.h"
#include "pictures/reader.h"
#include "pictures/wmf/charset.h"
#include "pictures/wmf/records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <queue>
#include <variant>

namespace orvane::pictures::wmf {

namespace {

// Canvas coordinates are kept within this (QPainter and GDI alike misdraw far beyond it), and so are clips.
constexpr double kCoordLimit = double(1 << 24);
constexpr int kClipLimit = 1 << 24;

enum MapMode {
    MmText = 1,
    MmLoMetric,
    MmHiMetric,
    MmLoEnglish,
    MmHiEnglish,
    MmTwips,
    MmIsotropic,
    MmAnisotropic,
};

constexpr uint16_t kTaUpdateCp = 1;
constexpr uint16_t kTaHorizontal = 6; // TA_LEFT 0, TA_RIGHT 2, TA_CENTER 6
constexpr uint16_t kTaRight = 2;
constexpr uint16_t kTaCenter = 6;
constexpr uint16_t kTaVertical = 24; // TA_TOP 0, TA_BOTTOM 8, TA_BASELINE 24
constexpr uint16_t kTaBottom = 8;
constexpr uint16_t kTaBaseline = 24;
constexpr uint16_t kEtoOpaque = 2;
constexpr uint16_t kEtoClipped = 4;

// The default logical palette: the twenty static colours.
constexpr Rgb kDefaultPalette[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
    0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
// A device-dependent 4-bpp bitmap's colours on a VGA display.
constexpr Rgb kVgaPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

struct PenObject {
    uint16_t style = 0;
    double width = 0; // logical
    uint32_t color = 0;
};
struct BrushObject {
    uint16_t style = 0; // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2, BS_PATTERN 3, BS_DIBPATTERN(PT) 5/6
    uint32_t color = 0;
    uint16_t hatch = 0;
    Image pattern;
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

Rgb colorRefToRgb(uint32_t ref) {
    return (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF);
}

struct Dc {
    int mapMode = MmAnisotropic;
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

// Reads a packed DIB's header far enough to bound and adjust it.
struct DibInfo {
    uint32_t headerSize = 0;
    int64_t width = 0, height = 0; // height negative: top-down
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t colors = 0; // colour-table entries
    bool ok = false;
};

DibInfo readDibInfo(std::span<const uint8_t> dib) {
    ByteReader r(dib);
    DibInfo info;
    info.headerSize = r.u32(0);
    if (info.headerSize == 12) {
        info.width = r.u16(4);
        info.height = int16_t(r.u16(6));
        info.bitCount = r.u16(10);
        info.colors = info.bitCount <= 8 ? 1u << info.bitCount : 0;
    } else if (info.headerSize >= 40 && info.headerSize <= 124) {
        info.width = r.i32(4);
        info.height = r.i32(8);
        info.bitCount = r.u16(14);
        info.compression = r.u32(16);
        const uint32_t used = r.u32(32);
        info.colors = used ? used : (info.bitCount <= 8 ? 1u << info.bitCount : 0);
        if (info.bitCount <= 8) info.colors = std::min(info.colors, 1u << info.bitCount);
    } else {
        return info;
    }
    info.ok = r.ok() && info.width > 0 && info.height != 0 && info.height != INT32_MIN;
    return info;
}

// A DIB whose colour table holds palette indices (DIB_PAL_COLORS), rewritten with the palette's colours.
std::vector<uint8_t> resolvePaletteColors(std::span<const uint8_t> dib, const DibInfo& info,
                                          const std::vector<Rgb>& palette) {
    std::vector<uint8_t> out;
    if (info.headerSize == 12 || info.colors == 0) {
        out.assign(dib.begin(), dib.end());
        return out;
    }
    ByteReader r(dib);
    const size_t tableAt = info.headerSize;
    if (!r.has(tableAt, size_t(info.colors) * 2)) return {};
    out.assign(dib.begin(), dib.begin() + std::ptrdiff_t(tableAt));
    for (uint32_t k = 0; k < info.colors; ++k) {
        const uint16_t index = r.u16(tableAt + k * 2);
        const Rgb c = palette.empty() ? 0 : palette[index % palette.size()];
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c >> 16));
        out.push_back(0);
    }
    auto bits = r.rest(tableAt + size_t(info.colors) * 2);
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// An old device-dependent bitmap (BITMAP16: type, width, height, width in bytes, planes, bits per pixel,
// bits) as the packed DIB the decoder takes. Monochrome ones take the text and background colours.
std::vector<uint8_t> ddbToDib(ByteCursor& c, Rgb zeroColor, Rgb oneColor) {
    c.u16(); // type
    const int width = c.i16(), height = c.i16(), widthBytes = c.i16();
    const int planes = c.u8(), bitsPixel = c.u8();
    if (!c.ok() || width <= 0 || height <= 0 || widthBytes <= 0 || planes != 1) return {};
    if (bitsPixel != 1 && bitsPixel != 4 && bitsPixel != 8 && bitsPixel != 24 && bitsPixel != 32) return {};
    if (uint64_t(width) * bitsPixel > uint64_t(widthBytes) * 8) return {};
    if (uint64_t(width) * uint64_t(height) > kMaxBitmapPixels) return {};
    const size_t stride = (size_t(width) * bitsPixel + 31) / 32 * 4;
    auto bits = c.bytes(size_t(widthBytes) * size_t(height));
    if (!c.ok()) return {};
    const uint32_t colors = bitsPixel <= 8 ? 1u << bitsPixel : 0;
    std::vector<uint8_t> dib(40 + colors * 4 + stride * size_t(height), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            dib[at + k] = uint8_t(v >> (8 * k));
    };
    put32(0, 40);
    put32(4, uint32_t(width));
    put32(8, uint32_t(-height)); // device bitmaps are top-down
    dib[12] = 1;
    dib[14] = uint8_t(bitsPixel);
    auto putColor = [&](uint32_t k, Rgb rgb) {
        dib[40 + k * 4] = uint8_t(rgb);
        dib[40 + k * 4 + 1] = uint8_t(rgb >> 8);
        dib[40 + k * 4 + 2] = uint8_t(rgb >> 16);
    };
    if (bitsPixel == 1) {
        putColor(0, zeroColor);
        putColor(1, oneColor);
    } else if (bitsPixel == 4) {
        for (uint32_t k = 0; k < 16; ++k)
            putColor(k, kVgaPalette[k]);
    } else if (bitsPixel == 8) {
        for (uint32_t k = 0; k < 256; ++k) {
            const uint32_t g = k;
            putColor(k, k < 20 ? kDefaultPalette[k] : (g << 16 | g << 8 | g));
        }
    }
    const size_t rowBytes = std::min(stride, size_t(widthBytes));
    for (int y = 0; y < height; ++y)
        std::copy_n(bits.begin() + std::ptrdiff_t(size_t(y) * size_t(widthBytes)), rowBytes,
                    dib.begin() + std::ptrdiff_t(40 + colors * 4 + size_t(y) * stride));
    return dib;
}

struct Affine {
    double ax = 1, bx = 0, ay = 1, by = 0;
};

class Player {
  public:
    Player(Canvas& canvas, const Metafile* metafile, const std::vector<Record>& records, uint16_t objectCount,
           const LogicalRect& frame, double naturalW, double naturalH, const RectF& target)
        : canvas_(canvas), metafile_(metafile), records_(records) {
        dc_.winOrgX = frame.x;
        dc_.winOrgY = frame.y;
        dc_.winExtX = frame.width != 0 ? frame.width : 1;
        dc_.winExtY = frame.height != 0 ? frame.height : 1;
        dc_.vpExtX = naturalW;
        dc_.vpExtY = naturalH;
        kx_ = naturalW > 0 ? target.width / naturalW : 1;
        ky_ = naturalH > 0 ? target.height / naturalH : 1;
        tx_ = target.x;
        ty_ = target.y;
        slots_.resize(std::min<size_t>(objectCount, kMaxObjectSlots));
        for (size_t k = 0; k < slots_.size(); ++k)
            free_.push(uint32_t(k));
        dc_.pen = std::make_shared<Object>(PenObject{0, 0, 0});
        dc_.brush = std::make_shared<Object>(BrushObject{0, 0xFFFFFF, 0, {}, false});
        FontObject system;
        system.height = 0;
        system.weight = 700;
        system.face = "System";
        dc_.font = std::make_shared<Object>(system);
        updateTransform();
    }

    PlayReport run() {
        for (const Record& rec : records_) {
            if (!spend(1)) break;
            play(rec);
            ++report_.records;
            if (stopped_) break;
        }
        report_.work = work_;
        if (stopped_) {
            report_.complete = false;
            report_.error =
                Error{ErrorKind::WorkLimit, "the metafile's drawing is over the work bound; only its "
                                            "first part is drawn"};
        } else if (metafile_ && metafile_->truncated()) {
            report_.complete = false;
            report_.error =
                Error{ErrorKind::Truncated, "the metafile is cut short; the part before is drawn"};
        }
        return report_;
    }

  private:
    // ---- work and mapping -------------------------------------------------------------------------------

    bool spend(uint64_t units) {
        work_ += units;
        if (work_ > kMaxWork) stopped_ = true;
        return !stopped_;
    }

    void updateTransform() {
        double sx = 1, sy = 1;
        switch (dc_.mapMode) {
        case MmText:
            break;
        case MmLoMetric:
            sx = kScreenDpi / 254.0, sy = -sx;
            break;
        case MmHiMetric:
            sx = kScreenDpi / 2540.0, sy = -sx;
            break;
        case MmLoEnglish:
            sx = kScreenDpi / 100.0, sy = -sx;
            break;
        case MmHiEnglish:
            sx = kScreenDpi / 1000.0, sy = -sx;
            break;
        case MmTwips:
            sx = kScreenDpi / 1440.0, sy = -sx;
            break;
        case MmIsotropic: {
            sx = dc_.vpExtX / dc_.winExtX;
            sy = dc_.vpExtY / dc_.winExtY;
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
            break;
        }
        default:
            sx = dc_.vpExtX / dc_.winExtX;
            sy = dc_.vpExtY / dc_.winExtY;
            break;
        }
        xf_.ax = sx * kx_;
        xf_.ay = sy * ky_;
        xf_.bx = tx_ + (dc_.vpOrgX - dc_.winOrgX * sx) * kx_;
        xf_.by = ty_ + (dc_.vpOrgY - dc_.winOrgY * sy) * ky_;
        if (!std::isfinite(xf_.ax) || !std::isfinite(xf_.ay) || !std::isfinite(xf_.bx) ||
            !std::isfinite(xf_.by))
            xf_ = {kx_, tx_, ky_, ty_};
    }

    static double clampCoord(double v) {
        if (!(v > -kCoordLimit)) return -kCoordLimit; // NaN too
        return v < kCoordLimit ? v : kCoordLimit;
    }
    PointF toCanvas(double x, double y) const {
        return {clampCoord(xf_.ax * x + xf_.bx), clampCoord(xf_.ay * y + xf_.by)};
    }
    double scaleX(double v) const { return std::abs(xf_.ax) * v; }
    double scaleY(double v) const { return std::abs(xf_.ay) * v; }
    static int roundClip(double v) {
        return int(std::lround(std::clamp(v, double(-kClipLimit), double(kClipLimit))));
    }
    IRect toCanvasRect(double l, double t, double r, double b) const {
        const PointF a = toCanvas(l, t), c = toCanvas(r, b);
        IRect out{roundClip(std::min(a.x, c.x)), roundClip(std::min(a.y, c.y)), roundClip(std::max(a.x, c.x)),
                  roundClip(std::max(a.y, c.y))};
        return out;
    }

    Rgb resolveColor(uint32_t ref) const {
        if ((ref >> 24) == 1) { // PALETTEINDEX
            const auto& palette = currentPalette();
            const uint16_t index = uint16_t(ref);
            return index < palette.size() ? palette[index] : palette.front();
        }
        return colorRefToRgb(ref & 0xFFFFFF);
    }
    const std::vector<Rgb>& currentPalette() const {
        static const std::vector<Rgb> fallback(std::begin(kDefaultPalette), std::end(kDefaultPalette));
        if (dc_.palette) {
            const auto& colors = std::get<PaletteObject>(*dc_.palette).colors;
            if (!colors.empty()) return colors;
        }
        return fallback;
    }

    // ---- objects ----------------------------------------------------------------------------------------

    void addObject(Object object) {
        uint32_t slot;
        if (!free_.empty()) {
            slot = free_.top();
            free_.pop();
        } else if (slots_.size() < kMaxObjectSlots) {
            // More objects than the header announced: real files do this, and Windows draws them.
            slot = uint32_t(slots_.size());
            slots_.emplace_back();
        } else {
            return;
        }
        slots_[slot] = std::make_shared<Object>(std::move(object));
    }

    void selectObject(uint16_t index) {
        if (index >= slots_.size() || !slots_[index]) return;
        const auto& obj = slots_[index];
        switch (obj->index()) {
        case 0:
            dc_.pen = obj;
            break;
        case 1:
            dc_.brush = obj;
            break;
        case 2:
            dc_.font = obj;
            break;
        case 3:
            dc_.palette = obj;
            break;
        case 4:
            selectClipRegion(&std::get<RegionObject>(*obj));
            break;
        }
    }

    void deleteObject(uint16_t index) {
        if (index >= slots_.size() || !slots_[index]) return;
        slots_[index].reset(); // a selected object stays in use: the DC holds its own reference
        free_.push(index);
    }

    // ---- clipping ---------------------------------------------------------------------------------------

    Region& mutableClip() {
        if (!dc_.clip) {
            dc_.clip = std::make_shared<Region>(IRect{-kClipLimit, -kClipLimit, kClipLimit, kClipLimit});
        } else if (dc_.clip.use_count() > 1) {
            dc_.clip = std::make_shared<Region>(*dc_.clip); // a saved state shares it
        }
        ++clipSerial_;
        return *dc_.clip;
    }

    void selectClipRegion(const RegionObject* region) {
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

    void applyClip() {
        if (appliedClip_ == dc_.clip.get() && appliedSerial_ == clipSerial_) return;
        canvas_.setClip(dc_.clip.get());
        appliedClip_ = dc_.clip.get();
        appliedSerial_ = clipSerial_;
    }

    bool clipEmpty() const { return dc_.clip && dc_.clip->empty(); }

    // ---- pens and brushes -------------------------------------------------------------------------------

    const PenObject& pen() const { return std::get<PenObject>(*dc_.pen); }
    const BrushObject& brushObject() const { return std::get<BrushObject>(*dc_.brush); }

    bool penVisible() const { return (pen().style & 0xF) != 5 && dc_.rop != Rop2::Nop; }

    Pen canvasPen() const {
        const PenObject& p = pen();
        Pen out;
        const double width = scaleX(p.width);
        out.cosmetic = p.width == 0 || width <= 1;
        out.width = std::clamp(width, 1.0, kCoordLimit / 64); // wider still would cover any canvas
        out.color = resolveColor(p.color);
        switch (p.style & 0xF) {
        case 1:
            out.style = Pen::Style::Dash;
            break;
        case 2:
            out.style = Pen::Style::Dot;
            break;
        case 3:
            out.style = Pen::Style::DashDot;
            break;
        case 4:
            out.style = Pen::Style::DashDotDot;
            break;
        case 5:
            out.style = Pen::Style::Null;
            break;
        case 6:
            out.style = Pen::Style::InsideFrame;
            break;
        default:
            out.style = Pen::Style::Solid;
            break;
        }
        // Windows 3.x draws only one-pixel pens dashed; wider ones are solid.
        if (!out.cosmetic && out.style >= Pen::Style::Dash && out.style <= Pen::Style::DashDotDot)
            out.style = Pen::Style::Solid;
        switch (p.style & 0xF00) {
        case 0x100:
            out.cap = Pen::Cap::Square;
            break;
        case 0x200:
            out.cap = Pen::Cap::Flat;
            break;
        default:
            out.cap = Pen::Cap::Round;
            break;
        }
        switch (p.style & 0xF000) {
        case 0x1000:
            out.join = Pen::Join::Bevel;
            break;
        case 0x2000:
            out.join = Pen::Join::Miter;
            break;
        default:
            out.join = Pen::Join::Round;
            break;
        }
        return out;
    }

    Brush canvasBrush(const BrushObject& b) const {
        Brush out;
        switch (b.style) {
        case 0:
            out.kind = Brush::Kind::Solid;
            break;
        case 2:
            out.kind = Brush::Kind::Hatched;
            out.hatch = Brush::Hatch(std::min<uint16_t>(b.hatch, 5));
            break;
        case 3:
        case 5:
        case 6:
            if (b.pattern.pixels) {
                out.kind = Brush::Kind::Pattern;
                out.pattern = b.monoPattern ? resolveMono(b.pattern) : b.pattern;
            } else {
                out.kind = Brush::Kind::Solid; // an undecodable pattern: its nearest, a solid fill
            }
            break;
        default:
            out.kind = Brush::Kind::Null;
            break;
        }
        out.color = resolveColor(b.color);
        return out;
    }
    Brush canvasBrush() const { return canvasBrush(brushObject()); }

    Image resolveMono(const Image& mono) const {
        Image out = mono;
        const size_t count = size_t(mono.width) * size_t(mono.height);
        out.pixels = allocatePixels(count);
        const Rgb zero = resolveColor(dc_.textColor), one = resolveColor(dc_.bkColor);
        for (size_t k = 0; k < count; ++k)
            out.pixels[k] = 0xFF000000u | ((mono.pixels[k] & 0xFFFFFF) ? one : zero);
        return out;
    }

    Background background() const { return {dc_.bkOpaque, resolveColor(dc_.bkColor)}; }

    // ---- drawing ----------------------------------------------------------------------------------------

    uint64_t areaCost(const Path& path) const {
        if (path.points.empty()) return 0;
        double x0 = path.points[0].x, x1 = x0, y0 = path.points[0].y, y1 = y0;
        for (const PointF& p : path.points) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        x0 = std::max(x0, 0.0), y0 = std::max(y0, 0.0);
        x1 = std::min(x1, double(canvas_.width())), y1 = std::min(y1, double(canvas_.height()));
        if (x1 <= x0 || y1 <= y0) return 0;
        return uint64_t((x1 - x0 + 2) * (y1 - y0 + 2)) / 16;
    }

    void fillAndStroke(Path& path, bool fill) {
        if (path.empty() || clipEmpty()) return;
        if (!spend(path.points.size() + areaCost(path))) return;
        applyClip();
        if (fill && brushObject().style != 1)
            canvas_.fillPath(path, dc_.fillRule, canvasBrush(), background(), dc_.rop);
        if (penVisible()) canvas_.strokePath(path, canvasPen(), background(), dc_.rop);
    }

    void stroke(Path& path) { fillAndStroke(path, false); }

    bool readPoints(ByteCursor& c, size_t count, bool closed) {
        if (count > kMaxPointsPerRecord || count * 4 > c.remaining()) return false;
        for (size_t k = 0; k < count; ++k) {
            const double x = c.i16(), y = c.i16();
            path_.points.push_back(toCanvas(x, y));
        }
        path_.close(closed);
        return c.ok();
    }

    // A rectangle's corners in canvas pixels, the right and bottom edges excluded as GDI excludes them.
    RectF boxOf(double l, double t, double r, double b, bool insideFrame) const {
        PointF a = toCanvas(l, t), c = toCanvas(r, b);
        RectF box{std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
        if (insideFrame && penVisible() && (pen().style & 0xF) == 6) {
            const double w = canvasPen().width;
            const double inset = std::min(w / 2, std::min(box.width, box.height) / 2);
            box = {box.x + inset, box.y + inset, box.width - 2 * inset, box.height - 2 * inset};
        }
        box.width = std::max(0.0, box.width - 1);
        box.height = std::max(0.0, box.height - 1);
        return box;
    }

    size_t segmentsFor(double rx, double ry) const {
        const double r = std::max(std::abs(rx), std::abs(ry));
        return std::clamp<size_t>(size_t(std::ceil(std::sqrt(r) * 4)), 8, 1024);
    }

    // Points of the ellipse inscribed in box from angle a0 to a1 (radians, counter-clockwise on the canvas).
    void addEllipseArc(const RectF& box, double a0, double a1, bool withStart) {
        const double cx = box.x + box.width / 2, cy = box.y + box.height / 2;
        const double rx = box.width / 2, ry = box.height / 2;
        const size_t n =
            std::max<size_t>(2, size_t(std::ceil(segmentsFor(rx, ry) * (a1 - a0) / (2 * std::numbers::pi))));
        for (size_t k = withStart ? 0 : 1; k <= n; ++k) {
            const double a = a0 + (a1 - a0) * double(k) / double(n);
            path_.points.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
        }
    }

    // The angle (counter-clockwise on the canvas) where the ray from the box's centre to p meets its ellipse.
    static double angleOn(const RectF& box, PointF p) {
        const double cx = box.x + box.width / 2, cy = box.y + box.height / 2;
        const double rx = std::max(box.width / 2, 1e-9), ry = std::max(box.height / 2, 1e-9);
        return std::atan2(-(p.y - cy) / ry, (p.x - cx) / rx);
    }

    enum class ArcKind { Arc, Chord, Pie };
    void arc(ByteCursor& c, ArcKind kind) {
        const double ye = c.i16(), xe = c.i16(), ys = c.i16(), xs = c.i16();
        const double b = c.i16(), r = c.i16(), t = c.i16(), l = c.i16();
        if (!c.ok()) return;
        const RectF box = boxOf(l, t, r, b, kind != ArcKind::Arc);
        const double a0 = angleOn(box, toCanvas(xs, ys));
        double a1 = angleOn(box, toCanvas(xe, ye));
        // GDI goes counter-clockwise from the start radial to the end radial; equal radials: a whole turn.
        while (a1 <= a0)
            a1 += 2 * std::numbers::pi;
        path_.clear();
        addEllipseArc(box, a0, a1, true);
        if (kind == ArcKind::Pie) path_.points.push_back({box.x + box.width / 2, box.y + box.height / 2});
        path_.close(kind != ArcKind::Arc);
        fillAndStroke(path_, kind != ArcKind::Arc);
    }

    void rectanglePath(const RectF& box) {
        path_.clear();
        path_.points.push_back({box.x, box.y});
        path_.points.push_back({box.x + box.width, box.y});
        path_.points.push_back({box.x + box.width, box.y + box.height});
        path_.points.push_back({box.x, box.y + box.height});
        path_.close(true);
    }

    void fillRect(const RectF& r, const Brush& brush, Rop2 rop) {
        if (clipEmpty()) return;
        rectanglePath(r);
        if (!spend(4 + areaCost(path_))) return;
        applyClip();
        canvas_.fillPath(path_, FillRule::Winding, brush, background(), rop);
    }

    void roundRect(ByteCursor& c) {
        const double h = c.i16(), w = c.i16(), b = c.i16(), r = c.i16(), t = c.i16(), l = c.i16();
        if (!c.ok()) return;
        const RectF box = boxOf(l, t, r, b, true);
        const double rx = std::min(scaleX(std::abs(w)) / 2, box.width / 2);
        const double ry = std::min(scaleY(std::abs(h)) / 2, box.height / 2);
        path_.clear();
        const double pi = std::numbers::pi;
        auto corner = [&](double cx, double cy, double a0) {
            addEllipseArc({cx - rx, cy - ry, 2 * rx, 2 * ry}, a0, a0 + pi / 2, true);
        };
        corner(box.x + box.width - rx, box.y + ry, 0);
        corner(box.x + rx, box.y + ry, pi / 2);
        corner(box.x + rx, box.y + box.height - ry, pi);
        corner(box.x + box.width - rx, box.y + box.height - ry, 3 * pi / 2);
        path_.close(true);
        fillAndStroke(path_, true);
    }

    // ---- raster operations ------------------------------------------------------------------------------

    // The binary operation a ternary one comes to when it does not use the source (pattern and destination).
    static std::optional<Rop2> patternOnly(uint8_t rop3) {
        unsigned code = 0;
        for (unsigned i = 0; i < 4; ++i) {
            const unsigned p = i >> 1, d = i & 1;
            const unsigned a = rop3 >> (p << 2 | d) & 1, b = rop3 >> (p << 2 | 2 | d) & 1;
            if (a != b) return std::nullopt;
            code |= a << i;
        }
        return Rop2(code + 1);
    }
    // ... and when it does not use the pattern (source and destination).
    static std::optional<Rop2> sourceOnly(uint8_t rop3) {
        unsigned code = 0;
        for (unsigned i = 0; i < 4; ++i) {
            const unsigned s = i >> 1, d = i & 1;
            const unsigned a = rop3 >> (s << 1 | d) & 1, b = rop3 >> (4 | s << 1 | d) & 1;
            if (a != b) return std::nullopt;
            code |= a << i;
        }
        return Rop2(code + 1);
    }

    // A bitmap drawn with a raster operation: exact where the operation is one of source and destination
    // (or of pattern and destination); MERGECOPY and PATPAINT fold a solid brush into the source first;
    // any other that uses both source and pattern is drawn as SRCCOPY, the nearest the canvas can.
    void blit(const Image& image, RectF src, const RectF& dst, uint32_t rop) {
        const uint8_t rop3 = uint8_t(rop >> 16);
        if (auto op = patternOnly(rop3)) {
            fillRect(normalized(dst), canvasBrush(), *op);
            return;
        }
        if (!image.pixels || clipEmpty()) return;
        if (!spend(uint64_t(std::abs(dst.width) * std::abs(dst.height)) / 16)) return;
        applyClip();
        if (auto op = sourceOnly(rop3)) {
            canvas_.drawImage(image, src, dst, *op);
            return;
        }
        // Only the source rectangle is folded (it may be a small part of a large bitmap).
        const int x0 = std::clamp(int(std::floor(std::min(src.x, src.x + src.width))), 0, image.width);
        const int y0 = std::clamp(int(std::floor(std::min(src.y, src.y + src.height))), 0, image.height);
        const int x1 = std::clamp(int(std::ceil(std::max(src.x, src.x + src.width))), 0, image.width);
        const int y1 = std::clamp(int(std::ceil(std::max(src.y, src.y + src.height))), 0, image.height);
        if (x1 <= x0 || y1 <= y0) return;
        const Rgb p = canvasBrush().color;
        Image folded;
        folded.width = x1 - x0;
        folded.height = y1 - y0;
        folded.pixels = allocatePixels(size_t(folded.width) * size_t(folded.height));
        const uint32_t* in = image.pixels.get();
        uint32_t* out = folded.pixels.get();
        Rop2 op = Rop2::CopyPen;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb sv = in[size_t(y) * size_t(image.width) + size_t(x)] & 0xFFFFFF;
                Rgb v = sv;
                if (rop3 == 0xC0)
                    v = p & sv; // MERGECOPY: P and S
                else if (rop3 == 0xFB)
                    v = (p | ~sv) & 0xFFFFFF; // PATPAINT: (P or not S) or D
                *out++ = 0xFF000000u | v;
            }
        src.x -= x0;
        src.y -= y0;
        if (rop3 == 0xFB) op = Rop2::MergePen;
        canvas_.drawImage(folded, src, dst, op);
    }

    static RectF normalized(const RectF& r) {
        RectF out = r;
        if (out.width < 0) out.x += out.width, out.width = -out.width;
        if (out.height < 0) out.y += out.height, out.height = -out.height;
        return out;
    }

    std::optional<Image> decodeDib(std::span<const uint8_t> dib, uint16_t usage, DibInfo& info) {
        info = readDibInfo(dib);
        if (!info.ok) return std::nullopt;
        const uint64_t pixels = uint64_t(info.width) * uint64_t(std::abs(info.height));
        if (pixels > kMaxBitmapPixels || !spend(pixels)) return std::nullopt;
        std::vector<uint8_t> rewritten;
        if (usage == 1) { // DIB_PAL_COLORS
            rewritten = resolvePaletteColors(dib, info, currentPalette());
            if (rewritten.empty()) return std::nullopt;
            dib = rewritten;
        }
        auto image = decodePackedDib(dib);
        if (!image.ok()) return std::nullopt;
        return std::move(image).value();
    }

    // Source rectangle in the decoded (top-down) image: a bottom-up DIB counts its source y from the bottom.
    static RectF sourceRect(const DibInfo& info, const Image& image, double xs, double ys, double ws,
                            double hs) {
        if (info.height > 0) ys = image.height - ys - hs;
        return {xs, ys, ws, hs};
    }

    RectF destRect(double x, double y, double w, double h) const {
        const PointF a = toCanvas(x, y), b = toCanvas(x + w, y + h);
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }

    void stretchDib(ByteCursor& c, bool hasUsage) {
        const uint32_t rop = c.u32();
        const uint16_t usage = hasUsage ? c.u16() : 0;
        const double hs = c.i16(), ws = c.i16(), ys = c.i16(), xs = c.i16();
        const double hd = c.i16(), wd = c.i16(), yd = c.i16(), xd = c.i16();
        if (!c.ok()) return;
        DibInfo info;
        auto image = decodeDib(c.rest(), usage, info);
        const RectF dst = destRect(xd, yd, wd, hd);
        if (!image) {
            if (patternOnly(uint8_t(rop >> 16))) blit({}, {}, dst, rop);
            return;
        }
        blit(*image, sourceRect(info, *image, xs, ys, ws, hs), dst, rop);
    }

    // The fields that DIBBitBlt, DIBStretchBlt and the old BitBlt and StretchBlt share. Without a bitmap (one
    // more word, reserved) such a record is a pattern blit.
    struct BltHeader {
        uint32_t rop = 0;
        RectF source; // in the bitmap's own coordinates, as the record gives them
        RectF dest;   // on the canvas
        bool noBitmap = false;
    };
    std::optional<BltHeader> readBltHeader(ByteCursor& c, bool stretch) {
        const size_t fixedWords = stretch ? 10 : 8;
        const bool noBitmap = c.remaining() == (fixedWords + 1) * 2;
        BltHeader h;
        h.rop = c.u32();
        double hs = 0, ws = 0;
        if (stretch) hs = c.i16(), ws = c.i16();
        const double ys = c.i16(), xs = c.i16();
        if (noBitmap) c.u16();
        const double hd = c.i16(), wd = c.i16(), yd = c.i16(), xd = c.i16();
        if (!c.ok()) return std::nullopt;
        if (!stretch) hs = hd, ws = wd;
        h.source = {xs, ys, ws, hs};
        h.dest = destRect(xd, yd, wd, hd);
        h.noBitmap = noBitmap;
        return h;
    }

    // Draws a blit without a bitmap (when its raster operation needs none); true when it was one.
    bool patternBlit(const BltHeader& h) {
        if (!h.noBitmap) return false;
        if (patternOnly(uint8_t(h.rop >> 16))) blit({}, {}, h.dest, h.rop);
        return true;
    }

    void dibBlt(ByteCursor& c, bool stretch) {
        const auto h = readBltHeader(c, stretch);
        if (!h || patternBlit(*h)) return;
        DibInfo info;
        auto image = decodeDib(c.rest(), 0, info);
        if (!image) return;
        const RectF& s = h->source;
        blit(*image, sourceRect(info, *image, s.x, s.y, s.width, s.height), h->dest, h->rop);
    }

    // The old BitBlt and StretchBlt carry a device-dependent bitmap.
    void ddbBlt(ByteCursor& c, bool stretch) {
        const auto h = readBltHeader(c, stretch);
        if (!h || patternBlit(*h)) return;
        auto dib = ddbToDib(c, resolveColor(dc_.textColor), resolveColor(dc_.bkColor));
        if (dib.empty()) return;
        DibInfo info;
        auto image = decodeDib(dib, 0, info);
        if (!image) return;
        blit(*image, h->source, h->dest, h->rop);
    }

    // SetDIBitsToDevice: the bits may hold only scans startScan ... startScan + scans of a taller bitmap
    // (counted from the bottom of a bottom-up one); its header is made to say so before decoding.
    void setDibToDevice(ByteCursor& c) {
        const uint16_t usage = c.u16();
        const int scans = c.u16(), startScan = c.u16();
        const double ys = c.i16(), xs = c.i16(), h = c.i16(), w = c.i16(), yd = c.i16(), xd = c.i16();
        if (!c.ok()) return;
        std::span<const uint8_t> dib = c.rest();
        const DibInfo whole = readDibInfo(dib);
        if (!whole.ok) return;
        std::vector<uint8_t> partial;
        const int64_t fullHeight = whole.height < 0 ? -whole.height : whole.height;
        const bool part = scans > 0 && scans < fullHeight && whole.compression == 0;
        if (part) {
            partial.assign(dib.begin(), dib.end());
            const int64_t height = whole.height < 0 ? -scans : scans;
            if (whole.headerSize == 12) {
                partial[6] = uint8_t(height), partial[7] = uint8_t(height >> 8);
            } else {
                for (int k = 0; k < 4; ++k)
                    partial[size_t(8 + k)] = uint8_t(uint64_t(height) >> (8 * k));
            }
            dib = partial;
        }
        DibInfo info;
        auto image = decodeDib(dib, usage, info);
        if (!image) return;
        const double first = part ? startScan : 0;                   // the first scan the bits hold
        double top = ys - first;                                     // top-down: from the top
        if (info.height > 0) top = first + image->height - (ys + h); // bottom-up: from the bottom
        const PointF a = toCanvas(xd, yd);
        // The width and height are device pixels of the natural size.
        blit(*image, {xs, top, w, h}, {a.x, a.y, w * kx_, h * ky_}, 0x00CC0020);
    }

    void patBlt(ByteCursor& c) {
        const uint32_t rop = c.u32();
        const double h = c.i16(), w = c.i16(), y = c.i16(), x = c.i16();
        if (!c.ok()) return;
        auto op = patternOnly(uint8_t(rop >> 16));
        if (!op) return;
        fillRect(normalized(destRect(x, y, w, h)), canvasBrush(), *op);
    }

    // ---- text -------------------------------------------------------------------------------------------

    const FontObject& fontObject() const { return std::get<FontObject>(*dc_.font); }

    Font canvasFont() const {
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

    void text(double x, double y, std::span<const uint8_t> bytes, uint16_t options, const IRect* rect,
              std::span<const uint8_t> dx) {
        const FontObject& fo = fontObject();
        TextRun run;
        run.font = canvasFont();
        run.text = decodeText(bytes, fo.charset, fo.face);
        run.color = resolveColor(dc_.textColor);
        run.angle = fo.escapement / 10.0;
        if (!spend(run.text.size() * 50)) return;

        std::vector<double> advances;
        const size_t n = run.text.size();
        if (dx.size() >= n * 2 && n > 0) {
            ByteReader r(dx);
            for (size_t k = 0; k < n; ++k)
                advances.push_back(scaleX(r.i16(k * 2)));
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
        double total = 0;
        for (double a : advances)
            total += a;

        const FontMetrics m = canvas_.metrics(run.font);
        const double rad = run.angle * std::numbers::pi / 180;
        const PointF dir{std::cos(rad), -std::sin(rad)}, down{std::sin(rad), std::cos(rad)};

        const bool updateCp = dc_.textAlign & kTaUpdateCp;
        const PointF ref = updateCp ? toCanvas(dc_.curX, dc_.curY) : toCanvas(x, y);
        double along = 0;
        switch (dc_.textAlign & kTaHorizontal) {
        case kTaRight:
            along = -total;
            break;
        case kTaCenter:
            along = -total / 2;
            break;
        default:
            break;
        }
        double across = 0;
        switch (dc_.textAlign & kTaVertical) {
        case kTaBaseline:
            break;
        case kTaBottom:
            across = -m.descent;
            break;
        default:
            across = m.ascent;
            break; // TA_TOP
        }
        const PointF start{ref.x + dir.x * along + down.x * across, ref.y + dir.y * along + down.y * across};
        double pos = 0;
        for (size_t k = 0; k < n; ++k) {
            run.origins.push_back({clampCoord(start.x + dir.x * pos), clampCoord(start.y + dir.y * pos)});
            pos += advances[k];
        }
        run.extent = total;

        if (updateCp) {
            // The current position moves past the text (left alignment) or to its start (right alignment).
            double move = 0;
            if ((dc_.textAlign & kTaHorizontal) == 0)
                move = total;
            else if ((dc_.textAlign & kTaHorizontal) == kTaRight)
                move = -total;
            if (xf_.ax != 0) dc_.curX += dir.x * move / xf_.ax;
            if (xf_.ay != 0) dc_.curY += dir.y * move / xf_.ay;
        }

        if (clipEmpty()) return;
        std::shared_ptr<Region> savedClip;
        const bool clipped = rect && (options & kEtoClipped);
        if (clipped) {
            savedClip = dc_.clip;
            mutableClip().intersect(*rect);
        }
        applyClip();
        const Rgb bk = resolveColor(dc_.bkColor);
        if (rect && (options & kEtoOpaque)) {
            Brush solid;
            solid.color = bk;
            fillRectDirect({double(rect->x0), double(rect->y0), double(rect->x1 - rect->x0),
                            double(rect->y1 - rect->y0)},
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
            if (spend(areaCost(path_)))
                canvas_.fillPath(path_, FillRule::Winding, solid, background(), Rop2::CopyPen);
        }
        if (n > 0 && !stopped_) canvas_.drawText(run);
        if (clipped) {
            dc_.clip = std::move(savedClip);
            ++clipSerial_;
        }
    }

    void fillRectDirect(const RectF& r, const Brush& brush) {
        rectanglePath(r);
        if (!spend(areaCost(path_))) return;
        canvas_.fillPath(path_, FillRule::Winding, brush, background(), Rop2::CopyPen);
    }

    void textOut(ByteCursor& c) {
        const uint16_t count = c.u16();
        auto bytes = c.bytes(count);
        c.skip(count & 1);
        const double y = c.i16(), x = c.i16();
        if (!c.ok()) return;
        text(x, y, bytes, 0, nullptr, {});
    }

    void extTextOut(ByteCursor& c) {
        const double y = c.i16(), x = c.i16();
        const uint16_t count = c.u16(), options = c.u16();
        IRect rect;
        bool haveRect = false;
        if (options & (kEtoOpaque | kEtoClipped)) {
            const double l = c.i16(), t = c.i16(), r = c.i16(), b = c.i16();
            rect = toCanvasRect(l, t, r, b);
            haveRect = true;
        }
        auto bytes = c.bytes(count);
        c.skip(count & 1);
        if (!c.ok()) return;
        auto dx = c.rest();
        text(x, y, bytes, options, haveRect ? &rect : nullptr, dx);
    }

    // ---- regions and fills ------------------------------------------------------------------------------

    const RegionObject* regionAt(uint16_t index) const {
        if (index >= slots_.size() || !slots_[index]) return nullptr;
        return std::get_if<RegionObject>(slots_[index].get());
    }
    const BrushObject* brushAt(uint16_t index) const {
        if (index >= slots_.size() || !slots_[index]) return nullptr;
        return std::get_if<BrushObject>(slots_[index].get());
    }

    void regionPath(const RegionObject& region) {
        path_.clear();
        for (const IRect& r : region.rects) {
            const IRect d = toCanvasRect(r.x0, r.y0, r.x1, r.y1);
            path_.points.push_back({double(d.x0), double(d.y0)});
            path_.points.push_back({double(d.x1), double(d.y0)});
            path_.points.push_back({double(d.x1), double(d.y1)});
            path_.points.push_back({double(d.x0), double(d.y1)});
            path_.close(true);
        }
    }

    void fillRegion(const RegionObject& region, const Brush& brush, Rop2 rop) {
        if (clipEmpty()) return;
        regionPath(region);
        if (path_.empty() || !spend(path_.points.size() + areaCost(path_))) return;
        applyClip();
        canvas_.fillPath(path_, FillRule::Winding, brush, background(), rop);
    }

    // The frame of a region: each of its rectangles' edges, w by h logical units thick (the frame of a
    // region made of several rectangles also shows their inner edges).
    void frameRegion(const RegionObject& region, const Brush& brush, double w, double h) {
        RegionObject frame;
        for (const IRect& r : region.rects) {
            const int fw = int(std::min<double>(w, (r.x1 - r.x0 + 1) / 2));
            const int fh = int(std::min<double>(h, (r.y1 - r.y0 + 1) / 2));
            frame.rects.push_back({r.x0, r.y0, r.x1, r.y0 + fh});
            frame.rects.push_back({r.x0, r.y1 - fh, r.x1, r.y1});
            frame.rects.push_back({r.x0, r.y0 + fh, r.x0 + fw, r.y1 - fh});
            frame.rects.push_back({r.x1 - fw, r.y0 + fh, r.x1, r.y1 - fh});
        }
        fillRegion(frame, brush, dc_.rop);
    }

    // The Region object of CREATEREGION: a header, then scans of (count, top, bottom, left/right pairs,
    // count).
    void createRegion(ByteCursor& c) {
        c.skip(10); // nextInChain, objectType, objectCount, regionSize, scanCount (counted below instead)
        const uint16_t scans = c.u16();
        c.skip(2 + 8); // maxScan, bounding box
        RegionObject region;
        for (uint16_t s = 0; s < scans && c.ok(); ++s) {
            const uint16_t count = c.u16();
            const int top = c.i16(), bottom = c.i16();
            if (!c.ok() || count > c.remaining() / 2) break;
            for (uint16_t k = 0; k + 1 < count; k += 2) {
                const int left = c.i16(), right = c.i16();
                if (region.rects.size() >= kMaxRegionRects) break;
                if (left < right && top < bottom) region.rects.push_back({left, top, right, bottom});
            }
            if (count & 1) c.u16();
            c.u16(); // count again
        }
        spend(region.rects.size() * 4);
        addObject(std::move(region));
    }

    // Flood fills read the canvas's pixels: from the point, every 4-connected pixel that is not the border
    // colour (FLOODFILLBORDER) or that is the surface colour (FLOODFILLSURFACE) takes the brush.
    void floodFill(double x, double y, uint32_t colorRef, bool surface) {
        const PointF p = toCanvas(x, y);
        const int w = canvas_.width(), h = canvas_.height();
        const int sx = int(std::floor(p.x)), sy = int(std::floor(p.y));
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) return;
        const Rgb color = resolveColor(colorRef);
        Rgb start;
        if (!canvas_.pixel(sx, sy, start)) return;
        auto fills = [&](Rgb c) { return surface ? c == color : c != color; };
        if (!fills(start)) return;
        if (!spend(uint64_t(w) * uint64_t(h) / 4)) return;
        std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
        std::vector<std::pair<int, int>> stack{{sx, sy}};
        RegionObject spans;
        Region filled;
        while (!stack.empty()) {
            auto [cx, cy] = stack.back();
            stack.pop_back();
            if (seen[size_t(cy) * size_t(w) + size_t(cx)]) continue;
            int x0 = cx, x1 = cx;
            Rgb c;
            while (x0 > 0 && !seen[size_t(cy) * size_t(w) + size_t(x0 - 1)] && canvas_.pixel(x0 - 1, cy, c) &&
                   fills(c))
                --x0;
            while (x1 + 1 < w && !seen[size_t(cy) * size_t(w) + size_t(x1 + 1)] &&
                   canvas_.pixel(x1 + 1, cy, c) && fills(c))
                ++x1;
            for (int k = x0; k <= x1; ++k)
                seen[size_t(cy) * size_t(w) + size_t(k)] = 1;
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
        if (path_.empty()) return;
        applyClip();
        canvas_.fillPath(path_, FillRule::Winding, canvasBrush(), background(), dc_.rop);
    }

    // ---- object records ---------------------------------------------------------------------------------

    void createPen(ByteCursor& c) {
        PenObject pen;
        pen.style = c.u16();
        pen.width = c.i16();
        c.i16(); // the y of the width point is not used
        pen.color = c.u32();
        pen.width = std::abs(pen.width);
        addObject(pen); // even a short record takes a slot, so later indices still match
    }

    void createBrush(ByteCursor& c) {
        BrushObject brush;
        brush.style = c.u16();
        brush.color = c.u32();
        brush.hatch = c.u16();
        if (brush.style == 3 || brush.style == 5 || brush.style == 6) brush.style = 0; // no bitmap here
        addObject(std::move(brush));
    }

    void createPatternBrush(ByteCursor& c) {
        BrushObject brush;
        brush.style = 3;
        // A BITMAP16 header then 18 unused bytes, then the bits.
        ByteCursor header = c;
        header.u16();
        const int width = header.i16(), height = header.i16(), widthBytes = header.i16();
        const int planes = header.u8(), bitsPixel = header.u8();
        (void)planes;
        ByteCursor bits = c;
        bits.skip(14 + 18);
        if (header.ok() && bits.ok() && width > 0 && height > 0 && widthBytes > 0) {
            std::vector<uint8_t> ddb;
            // Rebuild a plain BITMAP16 (header then bits) for the converter.
            auto head = c.bytes(10);
            ddb.assign(head.begin(), head.end());
            auto rest = bits.rest();
            ddb.insert(ddb.end(), rest.begin(), rest.end());
            ByteCursor conv(ddb);
            auto dib = ddbToDib(conv, 0x000000, 0xFFFFFF);
            DibInfo info;
            if (!dib.empty())
                if (auto image = decodeDib(dib, 0, info)) {
                    brush.pattern = *image;
                    brush.monoPattern = bitsPixel == 1;
                }
        }
        addObject(std::move(brush));
    }

    void dibCreatePatternBrush(ByteCursor& c) {
        BrushObject brush;
        const uint16_t style = c.u16();
        const uint16_t usage = c.u16();
        brush.style = 5;
        if (style == 3) { // BS_PATTERN here still carries a DIB
            brush.style = 3;
        }
        DibInfo info;
        if (c.ok())
            if (auto image = decodeDib(c.rest(), usage, info)) brush.pattern = *image;
        addObject(std::move(brush));
    }

    void createFont(ByteCursor& c) {
        FontObject f;
        f.height = c.i16();
        f.width = c.i16();
        f.escapement = c.i16();
        f.orientation = c.i16();
        f.weight = c.i16();
        f.italic = c.u8();
        f.underline = c.u8();
        f.strikeOut = c.u8();
        f.charset = c.u8();
        c.u8(); // out precision
        c.u8(); // clip precision
        c.u8(); // quality
        f.pitchAndFamily = c.u8();
        // The face name is NUL-terminated within 32 bytes, or ends with the record.
        const size_t n = std::min<size_t>(c.remaining(), 32);
        auto face = c.bytes(n);
        for (uint8_t b : face) {
            if (b == 0) break;
            f.face.push_back(char(b));
        }
        addObject(std::move(f));
    }

    void createPalette(ByteCursor& c) {
        PaletteObject palette;
        c.u16(); // start (0x0300)
        const uint16_t count = c.u16();
        for (uint16_t k = 0; k < count && c.remaining() >= 4; ++k) {
            const uint8_t r = c.u8(), g = c.u8(), b = c.u8();
            c.u8(); // flags
            palette.colors.push_back(Rgb(r) << 16 | Rgb(g) << 8 | b);
        }
        addObject(std::move(palette));
    }

    // SetPalEntries and AnimatePalette change the selected palette's colours from start on.
    void setPaletteEntries(ByteCursor& c, bool resize) {
        if (!dc_.palette) return;
        PaletteObject palette = std::get<PaletteObject>(*dc_.palette);
        if (resize) {
            const uint16_t count = c.u16();
            if (!c.ok()) return;
            palette.colors.resize(count, 0);
        } else {
            const uint16_t start = c.u16(), count = c.u16();
            for (uint32_t k = 0; k < count && c.remaining() >= 4; ++k) {
                const uint8_t r = c.u8(), g = c.u8(), b = c.u8();
                c.u8();
                const size_t at = size_t(start) + k;
                if (at >= palette.colors.size()) break;
                palette.colors[at] = Rgb(r) << 16 | Rgb(g) << 8 | b;
            }
        }
        // The palette object itself changes, for every DC state and slot that holds it (objects are made
        // mutable in their slots; a DC state only sees them as const).
        *const_cast<Object*>(dc_.palette.get()) = std::move(palette);
    }

    // ---- the records ------------------------------------------------------------------------------------

    void setExtent(double& extX, double& extY, ByteCursor& c) {
        const double y = c.i16(), x = c.i16();
        if (!c.ok() || x == 0 || y == 0) return; // GDI refuses a zero extent
        extX = x;
        extY = y;
        updateTransform();
    }

    void scaleExtent(double& extX, double& extY, ByteCursor& c) {
        const double yd = c.i16(), yn = c.i16(), xd = c.i16(), xn = c.i16();
        if (!c.ok() || xd == 0 || yd == 0) return;
        const double x = extX * xn / xd, y = extY * yn / yd;
        if (x == 0 || y == 0) return;
        extX = x;
        extY = y;
        updateTransform();
    }

    void play(const Record& rec) {
        ByteCursor c(rec.params);
        switch (rec.function) {
        // DC state
        case rec::SaveDc:
            if (saved_.size() < kMaxSavedStates) saved_.push_back(dc_);
            break;
        case rec::RestoreDc: {
            const int n = c.i16();
            if (!c.ok()) break;
            size_t keep;
            if (n < 0) {
                if (size_t(-n) > saved_.size()) break;
                keep = saved_.size() - size_t(-n);
            } else if (n > 0 && size_t(n) <= saved_.size()) {
                keep = size_t(n) - 1;
            } else {
                break;
            }
            dc_ = saved_[keep];
            saved_.resize(keep);
            ++clipSerial_;
            updateTransform();
            break;
        }
        case rec::SetMapMode: {
            const int mode = c.i16();
            if (c.ok() && mode >= MmText && mode <= MmAnisotropic) { // an invalid mode keeps the current one
                dc_.mapMode = mode;
                updateTransform();
            }
            break;
        }
        case rec::SetWindowOrg:
            dc_.winOrgY = c.i16(), dc_.winOrgX = c.i16();
            updateTransform();
            break;
        case rec::SetWindowExt:
            setExtent(dc_.winExtX, dc_.winExtY, c);
            break;
        case rec::SetViewportOrg:
            dc_.vpOrgY = c.i16(), dc_.vpOrgX = c.i16();
            updateTransform();
            break;
        case rec::SetViewportExt:
            setExtent(dc_.vpExtX, dc_.vpExtY, c);
            break;
        case rec::OffsetWindowOrg: {
            const double y = c.i16(), x = c.i16();
            if (c.ok()) dc_.winOrgX += x, dc_.winOrgY += y;
            updateTransform();
            break;
        }
        case rec::OffsetViewportOrg: {
            const double y = c.i16(), x = c.i16();
            if (c.ok()) dc_.vpOrgX += x, dc_.vpOrgY += y;
            updateTransform();
            break;
        }
        case rec::ScaleWindowExt:
            scaleExtent(dc_.winExtX, dc_.winExtY, c);
            break;
        case rec::ScaleViewportExt:
            scaleExtent(dc_.vpExtX, dc_.vpExtY, c);
            break;
        case rec::SetBkColor: {
            const uint32_t v = c.u32();
            if (c.ok()) dc_.bkColor = v;
            break;
        }
        case rec::SetTextColor: {
            const uint32_t v = c.u32();
            if (c.ok()) dc_.textColor = v;
            break;
        }
        case rec::SetBkMode: {
            const uint16_t v = c.u16();
            if (c.ok() && (v == 1 || v == 2)) dc_.bkOpaque = v == 2;
            break;
        }
        case rec::SetRop2: {
            const uint16_t v = c.u16();
            if (c.ok() && v >= 1 && v <= 16) dc_.rop = Rop2(v);
            break;
        }
        case rec::SetPolyFillMode: {
            const uint16_t v = c.u16();
            if (c.ok() && (v == 1 || v == 2)) dc_.fillRule = v == 2 ? FillRule::Winding : FillRule::Alternate;
            break;
        }
        case rec::SetTextAlign: {
            const uint16_t v = c.u16();
            if (c.ok()) dc_.textAlign = v;
            break;
        }
        case rec::SetTextCharExtra: {
            const int v = c.i16();
            if (c.ok()) dc_.charExtra = v;
            break;
        }
        case rec::SetTextJustification: {
            const int count = c.i16(), extra = c.i16();
            if (c.ok()) dc_.breakCount = count, dc_.breakExtra = extra;
            break;
        }
        case rec::SetStretchBltMode: // drawing scales smoothly whatever the mode asks
        case rec::SetMapperFlags:    // fonts are matched by name, not aspect
        case rec::SetRelAbs:         // no record here is relative
        case rec::SetLayout:         // right-to-left layout is not drawn mirrored
        case rec::Escape:            // nothing in a metafile runs, prints or calls back
        case rec::RealizePalette:
            break;

        // objects
        case rec::CreatePenIndirect:
            createPen(c);
            break;
        case rec::CreateBrushIndirect:
            createBrush(c);
            break;
        case rec::CreatePatternBrush:
            createPatternBrush(c);
            break;
        case rec::DibCreatePatternBrush:
            dibCreatePatternBrush(c);
            break;
        case rec::CreateFontIndirect:
            createFont(c);
            break;
        case rec::CreatePalette:
            createPalette(c);
            break;
        case rec::CreateRegion:
            createRegion(c);
            break;
        case rec::SelectObject: {
            const uint16_t v = c.u16();
            if (c.ok()) selectObject(v);
            break;
        }
        case rec::SelectPalette: {
            const uint16_t v = c.u16();
            if (c.ok() && v < slots_.size() && slots_[v] && std::holds_alternative<PaletteObject>(*slots_[v]))
                dc_.palette = slots_[v];
            break;
        }
        case rec::DeleteObject: {
            const uint16_t v = c.u16();
            if (c.ok()) deleteObject(v);
            break;
        }
        case rec::SetPalEntries:
        case rec::AnimatePalette:
            setPaletteEntries(c, false);
            break;
        case rec::ResizePalette:
            setPaletteEntries(c, true);
            break;

        // clipping
        case rec::IntersectClipRect:
        case rec::ExcludeClipRect: {
            const double b = c.i16(), r = c.i16(), t = c.i16(), l = c.i16();
            if (!c.ok()) break;
            const IRect rect = toCanvasRect(l, t, r, b);
            if (rec.function == rec::IntersectClipRect)
                mutableClip().intersect(rect);
            else
                mutableClip().subtract(rect);
            break;
        }
        case rec::OffsetClipRgn: {
            const double y = c.i16(), x = c.i16();
            if (!c.ok() || !dc_.clip) break;
            mutableClip().offset(roundClip(x * xf_.ax), roundClip(y * xf_.ay));
            mutableClip().intersect(IRect{-kClipLimit, -kClipLimit, kClipLimit, kClipLimit});
            break;
        }
        case rec::SelectClipRegion: {
            const uint16_t v = c.u16();
            if (c.ok()) selectClipRegion(regionAt(v));
            break;
        }

        // drawing
        case rec::MoveTo:
            dc_.curY = c.i16(), dc_.curX = c.i16();
            break;
        case rec::LineTo: {
            const double y = c.i16(), x = c.i16();
            if (!c.ok()) break;
            path_.clear();
            path_.points.push_back(toCanvas(dc_.curX, dc_.curY));
            path_.points.push_back(toCanvas(x, y));
            path_.close(false);
            dc_.curX = x, dc_.curY = y;
            stroke(path_);
            break;
        }
        case rec::Polyline:
        case rec::Polygon: {
            const uint16_t count = c.u16();
            path_.clear();
            if (!c.ok() || !readPoints(c, count, rec.function == rec::Polygon)) break;
            fillAndStroke(path_, rec.function == rec::Polygon);
            break;
        }
        case rec::PolyPolygon: {
            const uint16_t polys = c.u16();
            if (!c.ok() || size_t(polys) * 2 > c.remaining()) break;
            std::vector<uint16_t> counts(polys);
            size_t total = 0;
            for (auto& n : counts)
                total += n = c.u16();
            path_.clear();
            if (total > kMaxPointsPerRecord || total * 4 > c.remaining()) break;
            bool ok = true;
            for (uint16_t n : counts)
                ok = ok && readPoints(c, n, true);
            if (ok) fillAndStroke(path_, true);
            break;
        }
        case rec::Rectangle: {
            const double b = c.i16(), r = c.i16(), t = c.i16(), l = c.i16();
            if (!c.ok()) break;
            rectanglePath(boxOf(l, t, r, b, true));
            fillAndStroke(path_, true);
            break;
        }
        case rec::RoundRect:
            roundRect(c);
            break;
        case rec::Ellipse: {
            const double b = c.i16(), r = c.i16(), t = c.i16(), l = c.i16();
            if (!c.ok()) break;
            path_.clear();
            const RectF box = boxOf(l, t, r, b, true);
            addEllipseArc(box, 0, 2 * std::numbers::pi, true);
            path_.points.pop_back(); // the closing point repeats the first
            path_.close(true);
            fillAndStroke(path_, true);
            break;
        }
        case rec::Arc:
            arc(c, ArcKind::Arc);
            break;
        case rec::Chord:
            arc(c, ArcKind::Chord);
            break;
        case rec::Pie:
            arc(c, ArcKind::Pie);
            break;
        case rec::SetPixel: {
            const uint32_t color = c.u32();
            const double y = c.i16(), x = c.i16();
            if (!c.ok()) break;
            const PointF p = toCanvas(x, y);
            Brush solid;
            solid.color = resolveColor(color);
            fillRect({std::floor(p.x), std::floor(p.y), 1, 1}, solid, Rop2::CopyPen);
            break;
        }
        case rec::PatBlt:
            patBlt(c);
            break;
        case rec::FloodFill: {
            const uint32_t color = c.u32();
            const double y = c.i16(), x = c.i16();
            if (c.ok()) floodFill(x, y, color, false);
            break;
        }
        case rec::ExtFloodFill: {
            const uint16_t mode = c.u16();
            const uint32_t color = c.u32();
            const double y = c.i16(), x = c.i16();
            if (c.ok()) floodFill(x, y, color, mode == 1);
            break;
        }
        case rec::FillRegion: {
            const uint16_t region = c.u16(), brush = c.u16();
            const RegionObject* rgn = regionAt(region);
            const BrushObject* br = brushAt(brush);
            if (c.ok() && rgn && br) fillRegion(*rgn, canvasBrush(*br), Rop2::CopyPen);
            break;
        }
        case rec::FrameRegion: {
            const uint16_t region = c.u16(), brush = c.u16();
            const double h = c.i16(), w = c.i16();
            const RegionObject* rgn = regionAt(region);
            const BrushObject* br = brushAt(brush);
            if (c.ok() && rgn && br) frameRegion(*rgn, canvasBrush(*br), std::abs(w), std::abs(h));
            break;
        }
        case rec::InvertRegion:
        case rec::PaintRegion: {
            const RegionObject* rgn = regionAt(c.u16());
            if (!c.ok() || !rgn) break;
            if (rec.function == rec::InvertRegion)
                fillRegion(*rgn, Brush{}, Rop2::Not);
            else
                fillRegion(*rgn, canvasBrush(), dc_.rop);
            break;
        }
        case rec::TextOut:
            textOut(c);
            break;
        case rec::ExtTextOut:
            extTextOut(c);
            break;

        // bitmaps
        case rec::StretchDib:
            stretchDib(c, true);
            break;
        case rec::DibStretchBlt:
            dibBlt(c, true);
            break;
        case rec::DibBitBlt:
            dibBlt(c, false);
            break;
        case rec::SetDibToDev:
            setDibToDevice(c);
            break;
        case rec::BitBlt:
            ddbBlt(c, false);
            break;
        case rec::StretchBlt:
            ddbBlt(c, true);
            break;

        default:
            break; // unknown records are skipped by their size
        }
    }

    Canvas& canvas_;
    const Metafile* metafile_;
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
    uint64_t work_ = 0;
    bool stopped_ = false;
    PlayReport report_;
};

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
    int width() const override { return 1 << 16; }
    int height() const override { return 1 << 16; }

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

PlayReport playMetafile(const Metafile& metafile, Canvas& canvas, const RectF& target) {
    Player player(canvas, &metafile, metafile.records(), metafile.headerObjectCount(), metafile.frame(),
                  metafile.width(), metafile.height(), target);
    return player.run();
}

std::optional<LogicalRect> drawingBounds(const std::vector<Record>& records, uint16_t objectCount) {
    BoundsCanvas bounds;
    // One logical unit per pixel: a frame of 1 x 1 shown at 1 x 1.
    Player player(bounds, nullptr, records, objectCount, {0, 0, 1, 1}, 1, 1, {0, 0, 1, 1});
    player.run();
    if (!bounds.any || bounds.x1 <= bounds.x0 || bounds.y1 <= bounds.y0) return std::nullopt;
    return LogicalRect{bounds.x0, bounds.y0, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
}

} // namespace orvane::pictures::wmf
