#include "pictures/export/metafile_writer.h"

#include "pictures/bytes_out.h"
#include "pictures/export/bmp_file.h"
#include "pictures/wmf/gdi.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/records.h"

namespace orvane::pictures {

using bytes::get16;
using bytes::put16;
using bytes::put32;

namespace {

constexpr uint32_t kPlaceableSize = 22;
constexpr uint32_t kHeaderWords = 9;
constexpr uint32_t kStretchDibFixedWords = 14; // size, function, rop, usage and eight coordinates
// Keeps every size field of the file inside 32 bits.
constexpr uint64_t kMaxDibSize = 0x7FFF0000;

} // namespace

Result<std::vector<uint8_t>> metafileFromDib(std::span<const uint8_t> dib) {
    Result<DibLayout> layout = readDibLayout(dib);
    if (!layout) return layout.error();
    const int width = layout.value().width;
    const int height = layout.value().height;
    if (width <= 0 || height <= 0) return Error{ErrorKind::Corrupt, "the bitmap has no pixels"};
    if (width > kMaxMetafileSide || height > kMaxMetafileSide || dib.size() > kMaxDibSize)
        return Error{ErrorKind::TooManyPixels, "the picture is too large for a metafile"};

    const uint32_t dibWords = uint32_t((dib.size() + 1) / 2);
    const uint32_t stretchWords = kStretchDibFixedWords + dibWords;
    const uint32_t totalWords = kHeaderWords + 5 + 5 + stretchWords + 3;

    std::vector<uint8_t> out;
    out.reserve(kPlaceableSize + size_t(totalWords) * 2);
    put32(out, wmf::kPlaceableKey);
    put16(out, 0); // handle, always 0 on disk
    put16(out, 0); // bounding box: left, top, right, bottom
    put16(out, 0);
    put16(out, uint32_t(width));
    put16(out, uint32_t(height));
    put16(out, 96); // units per inch: one unit is one pixel at 96 dpi
    put32(out, 0);
    uint32_t checksum = 0;
    for (size_t at = 0; at < out.size(); at += 2)
        checksum ^= get16(out, at);
    put16(out, checksum);

    put16(out, 1); // in memory
    put16(out, kHeaderWords);
    put16(out, 0x0300);
    put32(out, totalWords);
    put16(out, 0); // no objects
    put32(out, stretchWords);
    put16(out, 0);

    // Record parameters are stored last one first.
    put32(out, 5);
    put16(out, wmf::rec::SetWindowOrg);
    put16(out, 0);
    put16(out, 0);
    put32(out, 5);
    put16(out, wmf::rec::SetWindowExt);
    put16(out, uint32_t(height));
    put16(out, uint32_t(width));

    put32(out, stretchWords);
    put16(out, wmf::rec::StretchDib);
    put32(out, wmf::gdi::kSrcCopy);
    put16(out, 0);                // DIB_RGB_COLORS
    put16(out, uint32_t(height)); // source height, width, y, x
    put16(out, uint32_t(width));
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(height)); // destination height, width, y, x
    put16(out, uint32_t(width));
    put16(out, 0);
    put16(out, 0);
    out.insert(out.end(), dib.begin(), dib.end());
    if (dib.size() % 2) out.push_back(0);

    put32(out, 3); // META_EOF
    put16(out, 0);
    return out;
}

} // namespace orvane::pictures
