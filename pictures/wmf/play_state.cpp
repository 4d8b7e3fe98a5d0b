// The player's work bound, its mapping from logical units to canvas pixels, and the records that set the
// device context's state.

#include "pictures/stop.h"
#include "pictures/wmf/player_impl.h"
#include "pictures/wmf/records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane::pictures::wmf::play {

// A colour reference keeps red in its low byte, while Rgb keeps it in bits 16 to 23, so the outer
// bytes trade places: 0x00112233 becomes 0x332211. The top byte is dropped.
Rgb colorRefToRgb(uint32_t ref) {
    return (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF);
}

Player::Player(Canvas& canvas, const Metafile* metafile, const std::vector<Record>& records,
               uint16_t objectCount, const LogicalRect& frame, double naturalW, double naturalH,
               const RectF& target, const PlayOptions& options)
    : canvas_(canvas), metafile_(metafile), options_(options), records_(records) {
    dc_.winOrgX = frame.x;
    dc_.winOrgY = frame.y;
    // The window extents are divisors in updateTransform, so an empty frame side counts as 1.
    dc_.winExtX = frame.width != 0 ? frame.width : 1;
    dc_.winExtY = frame.height != 0 ? frame.height : 1;
    dc_.vpExtX = naturalW;
    dc_.vpExtY = naturalH;
    // Device units become target pixels through kx_ and ky_: a natural width of 200 on a target
    // 400 wide gives 2. A size that is not positive falls back to 1 and avoids the division.
    kx_ = naturalW > 0 ? target.width / naturalW : 1;
    ky_ = naturalH > 0 ? target.height / naturalH : 1;
    tx_ = target.x;
    ty_ = target.y;
    budget_ = workBudget(canvas.width(), canvas.height());
    slots_.resize(std::min<size_t>(objectCount, kMaxObjectSlots));
    // Every announced slot starts free. addObject takes slots from here before it grows the table,
    // and deleteObject puts them back.
    for (size_t k = 0; k < slots_.size(); ++k)
        free_.push(uint32_t(k));
    // pen(), brushObject() and fontObject() dereference these pointers unchecked, so all three
    // must be set before the first record plays. They are not in slots_, so deleteObject cannot
    // reach them.
    dc_.pen = std::make_shared<Object>(PenObject{});
    dc_.brush = std::make_shared<Object>(BrushObject{Brush::Kind::Solid, {}, 0xFFFFFF, {}, false});
    FontObject system;
    system.height = 0;
    system.weight = 700;
    system.face = "System";
    dc_.font = std::make_shared<Object>(system);
    // This comes last because it reads the extents and the target scale set above.
    updateTransform();
}

PlayReport Player::run() {
    for (const Record& rec : records_) {
        // Even a record that draws nothing costs one unit, which bounds a long list of trivial
        // records.
        if (!spend(1)) break;
        current_ = &rec;
        play(rec);
        // Work the canvas reports is charged after the record has played. If the charge is
        // refused, stopped_ ends the loop below, once the record has been counted.
        if (const uint64_t written = canvas_.takeWork()) spend(written);
        ++currentIndex_;
        ++report_.records;
        if (stopped_) break;
    }
    current_ = nullptr;
    report_.work = work_;
    // A requested stop sets stopped_ as well, so it must be tested first or it would be reported
    // as the work limit.
    if (askedToStop_) {
        report_.complete = false;
        report_.error = Error{ErrorKind::Stopped, "the metafile's drawing was stopped before its end"};
    } else if (stopped_) {
        report_.complete = false;
        report_.error = Error{ErrorKind::WorkLimit,
                              "the metafile's drawing is over the work bound; only its first part is drawn"};
    } else if (metafile_ && metafile_->truncated()) {
        report_.complete = false;
        report_.error = Error{ErrorKind::Truncated, "the metafile is cut short; the part before is drawn"};
    }
    return report_;
}

// Work that would pass the budget is not done: the render stops with what it drew before. So does work that
// another thread has asked to stop, which is told here, at each charge.
bool Player::spend(uint64_t units) {
    if (!stopped_ && stopRequested()) stopped_ = askedToStop_ = true;
    // Comparing with what is left, rather than adding first, keeps a huge charge from wrapping the
    // sum. With a budget of 100 and 90 spent, 10 passes and 11 is refused. A refusal sticks:
    // later, smaller charges fail too.
    if (stopped_ || units > budget_ - work_) {
        stopped_ = true;
        return false;
    }
    work_ += units;
    return true;
}

void Player::skip(const std::string& reason) {
    // Each skip is counted, but only the first one's place and reason are kept.
    if (report_.skipped++ > 0) return;
    std::string where = "record " + std::to_string(currentIndex_ + 1);
    if (current_) {
        const char* name = rec::name(current_->function);
        if (name) {
            where += std::string(", ") + name;
        } else {
            char number[8];
            std::snprintf(number, sizeof number, "%04X", unsigned(current_->function));
            where += std::string(", function 0x") + number;
        }
    }
    report_.firstSkip = where + ": " + reason;
}

// Combines two steps into xf_: logical to device units by the mapping mode, then device units to
// canvas pixels by kx_, ky_, tx_ and ty_. xf_ is a cached result, so whatever changes the mode, an
// origin or an extent must call this afterwards.
void Player::updateTransform() {
    double sx = 1, sy = 1;
    switch (dc_.mapMode) {
    case gdi::MmText:
        break;
    case gdi::MmLoMetric:
        // A unit here is a tenth of a millimetre, 254 to the inch. In the metric, English and
        // twips modes y grows upwards, hence the negative sy.
        sx = kScreenDpi / 254.0, sy = -sx;
        break;
    case gdi::MmHiMetric:
        sx = kScreenDpi / 2540.0, sy = -sx;
        break;
    case gdi::MmLoEnglish:
        sx = kScreenDpi / 100.0, sy = -sx;
        break;
    case gdi::MmHiEnglish:
        sx = kScreenDpi / 1000.0, sy = -sx;
        break;
    case gdi::MmTwips:
        sx = kScreenDpi / 1440.0, sy = -sx;
        break;
    case gdi::MmIsotropic: {
        sx = dc_.vpExtX / dc_.winExtX;
        sy = dc_.vpExtY / dc_.winExtY;
        // Both axes take the smaller scale but keep their own signs: scales of 2 and -1 become 1
        // and -1.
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
    // The window origin must land on the viewport origin. With winOrgX 10, vpOrgX 0, sx 2, kx_ 3
    // and tx_ 5, ax is 6 and bx is -55, so x = 10 maps to 5, which is tx_.
    xf_.bx = tx_ + (dc_.vpOrgX - dc_.winOrgX * sx) * kx_;
    xf_.by = ty_ + (dc_.vpOrgY - dc_.winOrgY * sy) * ky_;
    // Repeated extent scaling can overflow or underflow these values. The fallback draws one
    // logical unit per device unit and ignores the origins.
    if (!std::isfinite(xf_.ax) || !std::isfinite(xf_.ay) || !std::isfinite(xf_.bx) || !std::isfinite(xf_.by))
        xf_ = {kx_, tx_, ky_, ty_};
}

double Player::clampCoord(double v) {
    if (!(v > -kCoordLimit)) return -kCoordLimit; // NaN too
    return v < kCoordLimit ? v : kCoordLimit;
}

PointF Player::toCanvas(double x, double y) const {
    return {clampCoord(xf_.ax * x + xf_.bx), clampCoord(xf_.ay * y + xf_.by)};
}

// Lengths take no offset and ignore the axis direction, so a flipped axis does not turn a width
// negative.
double Player::scaleX(double v) const {
    return std::abs(xf_.ax) * v;
}

double Player::scaleY(double v) const {
    return std::abs(xf_.ay) * v;
}

int Player::roundClip(double v) {
    // Clamping comes before rounding so that the result fits an int.
    return int(std::lround(std::clamp(v, double(-kClipLimit), double(kClipLimit))));
}

IRect Player::toCanvasRect(double l, double t, double r, double b) const {
    // A flipped axis or a reversed rectangle can swap the corners, so they are sorted after
    // mapping: with a y scale of -1 and no offset, 10 and 20 become -20 and -10.
    const PointF a = toCanvas(l, t), c = toCanvas(r, b);
    return {roundClip(std::min(a.x, c.x)), roundClip(std::min(a.y, c.y)), roundClip(std::max(a.x, c.x)),
            roundClip(std::max(a.y, c.y))};
}

Rgb Player::resolveColor(uint32_t ref) const {
    if ((ref >> 24) == gdi::kPaletteIndexFlag) {
        const auto& palette = currentPalette();
        const uint16_t index = uint16_t(ref);
        // An index past the end takes the first entry. front() relies on currentPalette() passing
        // over an empty selected palette.
        return index < palette.size() ? palette[index] : palette.front();
    }
    return colorRefToRgb(ref & 0xFFFFFF);
}

const std::vector<Rgb>& Player::currentPalette() const {
    static const std::vector<Rgb> fallback(std::begin(gdi::kStaticColors), std::end(gdi::kStaticColors));
    if (const auto* palette = dc_.palette ? std::get_if<PaletteObject>(dc_.palette.get()) : nullptr)
        if (!palette->colors.empty()) return palette->colors;
    return fallback;
}

void Player::setExtent(double& extX, double& extY, ByteCursor& c) {
    // The record stores y before x, and the declarators are evaluated left to right, so their
    // order matters here and in the similar reads below.
    const double y = c.i16(), x = c.i16();
    if (!c.ok() || x == 0 || y == 0) return; // GDI refuses a zero extent
    extX = x;
    extY = y;
    updateTransform();
}

void Player::scaleExtent(double& extX, double& extY, ByteCursor& c) {
    const double yd = c.i16(), yn = c.i16(), xd = c.i16(), xn = c.i16();
    if (!c.ok() || xd == 0 || yd == 0) return;
    // An extent of 100 scaled by 3/2 becomes 150. Fractions are kept, and a zero numerator leaves
    // both axes unchanged.
    const double x = extX * xn / xd, y = extY * yn / yd;
    if (x == 0 || y == 0) return;
    extX = x;
    extY = y;
    updateTransform();
}

// ---- the records ------------------------------------------------------------------------------------------

void Player::saveDc(ByteCursor&) {
    // The copy shares its selected objects by pointer, so they outlive a deletion from the table.
    if (saved_.size() < kMaxSavedStates)
        saved_.push_back(dc_);
    else
        skip("more saved states than the player keeps");
}

void Player::restoreDc(ByteCursor& c) {
    const int n = c.i16();
    if (!c.ok()) return;
    size_t keep;
    if (n < 0) {
        // A negative number counts back from the newest state and a positive one from the oldest:
        // with three saved, -1 gives index 2 and 1 gives index 0. Numbers out of range do nothing.
        if (size_t(-n) > saved_.size()) return;
        keep = saved_.size() - size_t(-n);
    } else if (n > 0 && size_t(n) <= saved_.size()) {
        keep = size_t(n) - 1;
    } else {
        return;
    }
    // The state is copied before the resize, which destroys it along with every later one.
    dc_ = saved_[keep];
    saved_.resize(keep);
    // clipRects() caches its count by region and serial, so a changed clip needs a new serial.
    ++clipSerial_;
    updateTransform();
}

void Player::setMapMode(ByteCursor& c) {
    const int mode = c.i16();
    if (c.ok() && mode >= gdi::MmText &&
        mode <= gdi::MmAnisotropic) { // an invalid mode keeps the current one
        dc_.mapMode = mode;
        updateTransform();
    }
}

void Player::setWindowOrg(ByteCursor& c) {
    const double y = c.i16(), x = c.i16();
    if (!c.ok()) return;
    dc_.winOrgX = x, dc_.winOrgY = y;
    updateTransform();
}

void Player::setWindowExt(ByteCursor& c) {
    setExtent(dc_.winExtX, dc_.winExtY, c);
}

// A placeable file's frame is mapped onto the target by the player, which owns the viewport there: the file's
// own viewport origin and extent are ignored (as LibreOffice's reader does; such files are written for a
// viewport that equals their window, and would draw at one unit per pixel, off the picture, otherwise).
void Player::setViewportOrg(ByteCursor& c) {
    const double y = c.i16(), x = c.i16();
    if (!c.ok() || options_.ownsViewport) return;
    dc_.vpOrgX = x, dc_.vpOrgY = y;
    updateTransform();
}

void Player::setViewportExt(ByteCursor& c) {
    if (options_.ownsViewport) {
        c.skip(4);
        return;
    }
    setExtent(dc_.vpExtX, dc_.vpExtY, c);
}

void Player::offsetWindowOrg(ByteCursor& c) {
    const double y = c.i16(), x = c.i16();
    if (!c.ok()) return;
    // Offsets add up as doubles and do not wrap at 16 bits: 32000 plus 1000 stays 33000.
    dc_.winOrgX += x, dc_.winOrgY += y;
    updateTransform();
}

// Offsets and scales of the viewport apply to the player's own viewport in a placeable file.
void Player::offsetViewportOrg(ByteCursor& c) {
    const double y = c.i16(), x = c.i16();
    if (!c.ok()) return;
    dc_.vpOrgX += x, dc_.vpOrgY += y;
    updateTransform();
}

void Player::scaleWindowExt(ByteCursor& c) {
    scaleExtent(dc_.winExtX, dc_.winExtY, c);
}

void Player::scaleViewportExt(ByteCursor& c) {
    scaleExtent(dc_.vpExtX, dc_.vpExtY, c);
}

void Player::setBkColor(ByteCursor& c) {
    const uint32_t v = c.u32();
    // The raw reference is stored and resolved when text is drawn, so a palette index follows the
    // palette selected then.
    if (c.ok()) dc_.bkColor = v;
}

void Player::setTextColor(ByteCursor& c) {
    const uint32_t v = c.u32();
    if (c.ok()) dc_.textColor = v;
}

void Player::setBkMode(ByteCursor& c) {
    const uint16_t v = c.u16();
    if (c.ok() && (v == gdi::Transparent || v == gdi::Opaque)) dc_.bkOpaque = v == gdi::Opaque;
}

void Player::setRop2(ByteCursor& c) {
    const uint16_t v = c.u16();
    // The range check keeps the cast within Rop2's values; anything else leaves the current
    // operation.
    if (c.ok() && v >= uint16_t(Rop2::Black) && v <= uint16_t(Rop2::White)) dc_.rop = Rop2(v);
}

void Player::setPolyFillMode(ByteCursor& c) {
    const uint16_t v = c.u16();
    if (c.ok() && (v == gdi::Alternate || v == gdi::Winding))
        dc_.fillRule = v == gdi::Winding ? FillRule::Winding : FillRule::Alternate;
}

void Player::setTextAlign(ByteCursor& c) {
    const uint16_t v = c.u16();
    // The flags are kept whole; text() splits them into horizontal, vertical and current-position
    // parts.
    if (c.ok()) dc_.textAlign = v;
}

void Player::setTextCharExtra(ByteCursor& c) {
    const int v = c.i16();
    if (c.ok()) dc_.charExtra = v;
}

void Player::setTextJustification(ByteCursor& c) {
    const int count = c.i16(), extra = c.i16();
    // The extra is a total for all the breaks: 30 over 3 spaces adds 10 logical units to each.
    // text() uses it only when the record brings no complete widths array.
    if (c.ok()) dc_.breakCount = count, dc_.breakExtra = extra;
}

void Player::ignore(ByteCursor&) {}

} // namespace orvane::pictures::wmf::play
