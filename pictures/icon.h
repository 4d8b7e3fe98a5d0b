#pragma once
// Icons and cursors: the directory and every entry it lists, DIB or PNG.

#include "pictures/codecs.h"
#include "pictures/picture.h"
#include "pictures/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::pictures {

// One directory entry as the file states it. The entry's own data has the last word on size and depth.
struct IconEntry {
    int width = 0;  // a stored 0 means 256
    int height = 0; // a stored 0 means 256
    int colorCount = 0;
    uint16_t planes = 0;   // a cursor's hotspot x
    uint16_t bitCount = 0; // a cursor's hotspot y
    uint32_t size = 0;     // bytes of the entry's data
    uint32_t offset = 0;   // where they start in the file
};

struct IconDirectory {
    bool cursor = false; // type 2
    std::vector<IconEntry> entries;
};

// True when the bytes start with an icon or cursor directory header (reserved 0, type 1 or 2).
bool looksLikeIcon(std::span<const uint8_t> bytes);

// The directory alone: the header and its entries, each entry's data inside the file.
Result<IconDirectory> readIconDirectory(std::span<const uint8_t> file);

// Every entry decoded, in directory order; entries that cannot be decoded are left out, and the file fails
// only when none can. PNG entries need codecs.png.
Result<Picture> decodeIcon(std::span<const uint8_t> file, const Codecs& codecs = {});

} // namespace orvane::pictures
