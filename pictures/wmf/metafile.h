#pragma once
// A parsed Windows metafile: its bytes (kept whole, so a copy can hand over the very file), its headers, and
// its natural size.

#include "pictures/codecs.h"
#include "pictures/limits.h"
#include "pictures/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orvane::pictures::wmf {

// Pixels per inch of the natural size.
inline constexpr int kScreenDpi = 96;
// A placeable header whose units per inch is 0 gets this (twips), as Windows programs assume.
inline constexpr int kDefaultUnitsPerInch = 1440;

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

struct PlaceableHeader {
    int16_t left = 0, top = 0, right = 0, bottom = 0; // bounding box in the metafile's logical units
    uint16_t unitsPerInch = 0;                        // as stored (0 is read as kDefaultUnitsPerInch)
    bool checksumOk = true;                           // a wrong checksum is tolerated
};

struct LogicalRect {
    double x = 0, y = 0, width = 0, height = 0; // width/height may be negative (a flipped axis)
};

// One record as it lies in the file: its function and its parameter bytes.
struct Record {
    uint16_t function = 0;
    std::span<const uint8_t> params;
};

class Metafile {
  public:
    std::span<const uint8_t> bytes() const { return bytes_; }
    const std::optional<PlaceableHeader>& placeable() const { return placeable_; }
    uint16_t version() const { return version_; }
    uint16_t headerObjectCount() const { return objectCount_; }
    // Natural size in pixels. A placeable metafile: its bounding box at its units per inch, shown at 96
    // pixels per inch. A standard one: its first window extent, or, where it sets none, the bounds of what
    // it draws, read as twips (15 units a pixel) when the extent covers at least kTwipsArea square units,
    // else at one unit per pixel (libwmf's reading). Never less than 1 x 1; scaled down, aspect kept, to
    // fit kMaxNaturalSide and kMaxNaturalPixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // The logical rectangle that the natural size shows (the player maps it onto the target box): the
    // bounding box, the first window origin and extent, or the drawing's bounds.
    const LogicalRect& frame() const { return frame_; }
    // True when the frame is the placeable header's bounding box: the player then owns the viewport.
    bool placeableFrame() const { return placeableFrame_; }
    // The decoders for the PNG and JPEG bitmaps inside records, as the file was loaded with.
    const Codecs& codecs() const { return codecs_; }
    // True when a record ran past the end of the file, its size was impossible, or there were more than
    // kMaxRecords: only the records before it are kept. A file that simply ends without META_EOF, on a record
    // boundary, is not truncated.
    bool truncated() const { return truncated_; }

    const std::vector<Record>& records() const { return records_; }

  private:
    friend Result<std::shared_ptr<const Metafile>> parseMetafile(std::vector<uint8_t> bytes,
                                                                 const Codecs& codecs);
    std::vector<uint8_t> bytes_;
    std::optional<PlaceableHeader> placeable_;
    uint16_t version_ = 0;
    uint16_t objectCount_ = 0;
    int width_ = 0, height_ = 0;
    LogicalRect frame_;
    bool placeableFrame_ = false;
    bool truncated_ = false;
    Codecs codecs_;
    std::vector<Record> records_; // spans into bytes_
};

// A standard metafile's extent of at least this many square units (signs ignored) is in twips: at one unit a
// pixel it would be larger than any screen, while ordinary drawings (a schematic of 1276 x 869) stay at one.
inline constexpr double kTwipsArea = 4096.0 * 4096.0;
inline constexpr double kTwipsPerPixel = 1440.0 / kScreenDpi;

// True when the bytes start like a metafile (placeable key, or a standard header).
bool looksLikeMetafile(std::span<const uint8_t> bytes);

// Errors: NotAPicture (no metafile header), Truncated (the headers are cut short, or the records run past the
// end before any of them draws: "the metafile is cut short"), Corrupt ("the metafile draws nothing": no
// record reaches the canvas, a drawing clipped away counting as drawn). Windows would show both blank; a
// refusal lets a file manager show its ordinary icon rather than an empty thumbnail. Records broken after
// something is drawn are not an error: the records before them are the picture.
Result<std::shared_ptr<const Metafile>> parseMetafile(std::vector<uint8_t> bytes, const Codecs& codecs = {});

} // namespace orvane::pictures::wmf
