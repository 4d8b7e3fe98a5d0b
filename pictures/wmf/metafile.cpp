/*
 * Turns the bytes of a metafile into a Metafile that keeps them, indexes their records and knows
 * its natural size. Parsing checks the headers, walks the records up to the first broken one, then
 * picks a frame: the placeable box, else the first window, else the bounds a survey of the drawing
 * measures. The survey runs in all three cases, since a file that draws nothing is refused. The
 * frame keeps its signs and logical units; only the pixel size derived from it is made positive
 * and capped.
 */
#include "pictures/wmf/metafile.h"

#include "pictures/reader.h"
#include "pictures/wmf/player.h"
#include "pictures/wmf/records.h"

#include <algorithm>
#include <cmath>

namespace orvane::pictures::wmf {

namespace {

constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;
constexpr size_t kRecordHeader = 6; // size in words (u32), function (u16)

bool standardHeaderAt(ByteReader& r, size_t at) {
    const uint16_t type = r.u16(at);
    const uint16_t version = r.u16(at + 4);
    // The header-size field is wrong in real files, so only the type and version tell a metafile.
    return r.ok() && (type == 1 || type == 2) && (version == 0x0100 || version == 0x0300);
}

// The stored checksum is compared with the XOR of the ten 16-bit words before it; a mismatch is
// only noted in checksumOk.
std::optional<PlaceableHeader> readPlaceable(ByteReader& r) {
    if (r.u32(0) != kPlaceableKey || !r.ok()) return std::nullopt;
    PlaceableHeader h;
    h.left = r.i16(6);
    h.top = r.i16(8);
    h.right = r.i16(10);
    h.bottom = r.i16(12);
    h.unitsPerInch = r.u16(14);
    uint16_t sum = 0;
    for (size_t k = 0; k < 20; k += 2)
        sum ^= r.u16(k);
    h.checksumOk = sum == r.u16(20);
    return h;
}

// Scales a size down, aspect kept, to the natural-size caps; never below 1 x 1.
void fitNatural(double w, double h, int& outW, int& outH) {
    w = std::max(std::abs(w), 1.0);
    h = std::max(std::abs(h), 1.0);
    double scale = 1;
    scale = std::min(scale, kMaxNaturalSide / w);
    scale = std::min(scale, kMaxNaturalSide / h);
    // The scale applies to both sides, so the area shrinks by its square: four times the pixel cap
    // gives a scale of 1/2.
    scale = std::min(scale, std::sqrt(double(kMaxNaturalPixels) / (w * h)));
    outW = std::max(1, int(std::lround(w * scale)));
    outH = std::max(1, int(std::lround(h * scale)));
}

// The first window origin and extent the records set, if they set an extent.
std::optional<LogicalRect> firstWindow(const std::vector<Record>& records) {
    // Origin and extent may come in either order, so the scan stops only once it has both. An
    // extent with a zero side is passed over for a later one, and without an origin the window
    // starts at 0, 0.
    std::optional<LogicalRect> window;
    bool haveOrg = false;
    double orgX = 0, orgY = 0;
    for (const Record& rec : records) {
        ByteCursor c(rec.params);
        if (rec.function == rec::SetWindowOrg && !haveOrg) {
            orgY = c.i16();
            orgX = c.i16();
            haveOrg = c.ok();
        } else if (rec.function == rec::SetWindowExt && !window) {
            // The parameters store y before x, so the order of these reads matters.
            const double ey = c.i16(), ex = c.i16();
            if (c.ok() && ex != 0 && ey != 0) window = LogicalRect{0, 0, ex, ey};
        }
        if (window && haveOrg) break;
    }
    if (window) {
        window->x = orgX;
        window->y = orgY;
    }
    return window;
}

} // namespace

bool looksLikeMetafile(std::span<const uint8_t> bytes) {
    ByteReader r(bytes);
    if (r.u32(0) == kPlaceableKey && r.ok()) return true;
    return standardHeaderAt(r, 0);
}

Result<std::shared_ptr<const Metafile>> parseMetafile(std::vector<uint8_t> bytes, const Codecs& codecs) {
    auto mf = std::make_shared<Metafile>();
    mf->codecs_ = codecs;
    // The bytes must be in their final place before the reader is made, because the records keep
    // spans into them.
    mf->bytes_ = std::move(bytes);
    ByteReader r(mf->bytes_);

    size_t header = 0;
    if (r.u32(0) == kPlaceableKey && r.ok()) {
        if (!r.has(0, kPlaceableSize + kHeaderSize))
            return Error{ErrorKind::Truncated, "the metafile's headers are cut short"};
        mf->placeable_ = readPlaceable(r);
        header = kPlaceableSize;
    }
    if (!r.has(header, kHeaderSize)) {
        // Six bytes are enough to see the type and version, which tells a cut metafile from some
        // other file.
        if (r.has(header, 6) && standardHeaderAt(r, header))
            return Error{ErrorKind::Truncated, "the metafile's header is cut short"};
        return Error{ErrorKind::NotAPicture, "not a metafile"};
    }
    if (!standardHeaderAt(r, header)) {
        if (header) return Error{ErrorKind::Corrupt, "the metafile's standard header is not valid"};
        return Error{ErrorKind::NotAPicture, "not a metafile"};
    }
    mf->version_ = r.u16(header + 4);
    mf->objectCount_ = r.u16(header + 10);

    // Records, each bounded by the file; a broken one ends the metafile with what came before.
    size_t at = header + kHeaderSize;
    while (at < r.size()) {
        if (mf->records_.size() >= kMaxRecords) {
            mf->truncated_ = true;
            break;
        }
        const uint32_t words = r.u32(at);
        const uint16_t function = r.u16(at + 4);
        // A size counts the record's own three header words, so a smaller one is impossible, and
        // zero would stall the loop. Dividing the bytes left keeps the test from overflowing: with
        // 20 left, at most 10 words fit.
        if (!r.ok() || words < 3 || words > (r.size() - at) / 2) {
            mf->truncated_ = true;
            break;
        }
        if (function == rec::Eof) break;
        const size_t length = size_t(words) * 2;
        mf->records_.push_back({function, r.bytes(at + kRecordHeader, length - kRecordHeader)});
        at += length;
    }

    // The natural size and the frame it shows.
    std::optional<LogicalRect> window;
    if (mf->placeable_) {
        const PlaceableHeader& p = *mf->placeable_;
        const double w = double(p.right) - p.left, h = double(p.bottom) - p.top;
        // A box with no width or height is ignored, and the file is then sized like a standard
        // one.
        if (w != 0 && h != 0) {
            const double upi = p.unitsPerInch ? p.unitsPerInch : kDefaultUnitsPerInch;
            mf->frame_ = {double(p.left), double(p.top), w, h};
            mf->placeableFrame_ = true;
            // For example, 2880 units at 1440 per inch are 2 inches, so 192 pixels.
            fitNatural(w * kScreenDpi / upi, h * kScreenDpi / upi, mf->width_, mf->height_);
        }
    }
    if (!mf->placeableFrame_) window = firstWindow(mf->records_);
    // Only a file whose frame is its drawing needs its bounds; the others only need to know that it draws.
    const bool wantBounds = !mf->placeableFrame_ && !window;
    const DrawingSurvey survey = surveyDrawing(mf->records_, mf->objectCount_, wantBounds, codecs);
    if (!survey.draws) {
        if (mf->truncated_) return Error{ErrorKind::Truncated, "the metafile is cut short"};
        return Error{ErrorKind::Corrupt, "the metafile draws nothing"};
    }
    if (mf->placeableFrame_) return std::shared_ptr<const Metafile>(std::move(mf));

    mf->frame_ = window ? *window : survey.bounds.value_or(LogicalRect{0, 0, 1, 1});
    double w = std::abs(mf->frame_.width), h = std::abs(mf->frame_.height);
    // For example, 9600 x 7200 units exceed the threshold and become 640 x 480.
    if (w * h >= kTwipsArea) w /= kTwipsPerPixel, h /= kTwipsPerPixel;
    fitNatural(w, h, mf->width_, mf->height_);
    return std::shared_ptr<const Metafile>(std::move(mf));
}

} // namespace orvane::pictures::wmf
