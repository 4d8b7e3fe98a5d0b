#pragma once
// A parsed Windows metafile: its bytes (kept whole, so a copy can hand over the very file), its headers, and
// its natural size.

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
    // pixels per inch. A standard one: its first window extent at one logical unit per pixel (what a fresh
    // device context maps it to), or, where it sets none, the bounds of what it draws at one unit per pixel.
    // Never less than 1 x 1; scaled down, aspect kept, to fit kMaxNaturalSide and kMaxNaturalPixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // The logical rectangle that the natural size shows (the player maps it onto the target box): the
    // bounding box, the first window origin and extent, or the drawing's bounds.
    const LogicalRect& frame() const { return frame_; }
    // True when a record ran past the end of the file, its size was impossible, or there were more than
    // kMaxRecords: only the records before it are kept. A file that simply ends without META_EOF, on a record
    // boundary, is not truncated.
    bool truncated() const { return truncated_; }

    const std::vector<Record>& records() const { return records_; }

  private:
    friend Result<std::shared_ptr<const Metafile>> parseMetafile(std::vector<uint8_t> bytes);
    std::vector<uint8_t> bytes_;
    std::optional<PlaceableHeader> placeable_;
    uint16_t version_ = 0;
    uint16_t objectCount_ = 0;
    int width_ = 0, height_ = 0;
    LogicalRect frame_;
    bool truncated_ = false;
    std::vector<Record> records_; // spans into bytes_
};

// True when the bytes start like a metafile (placeable key, or a standard header).
bool looksLikeMetafile(std::span<const uint8_t> bytes);

// Errors: NotAPicture (no metafile header), Truncated (the headers are cut short). Broken records are not an
// error: the records before them are the picture.
Result<std::shared_ptr<const Metafile>> parseMetafile(std::vector<uint8_t> bytes);

} // namespace orvane::pictures::wmf
