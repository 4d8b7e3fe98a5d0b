#pragma once
// Metafiles built in the tests from a table of records: each record is its function and its parameter words,
// as they lie in the file.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane::pictures::wmf::test {

struct Rec {
    uint16_t function = 0;
    std::vector<uint16_t> words;
    std::optional<uint32_t> sizeOverride; // the record's size field, when a test wants it wrong
};

struct Placeable {
    int16_t left = 0, top = 0, right = 100, bottom = 100;
    uint16_t unitsPerInch = 96;
    bool badChecksum = false;
};

struct Build {
    std::vector<Rec> records;
    std::optional<Placeable> placeable;
    uint16_t objects = 8;
    bool eof = true;
};

std::vector<uint8_t> buildMetafile(const Build& build);

// Parameter words for the common shapes.
inline uint16_t w(int v) {
    return uint16_t(int16_t(v));
}
// A COLORREF from 0xRRGGBB, as two words (low first).
std::vector<uint16_t> colorRef(uint32_t rgb);
// Bytes packed two to a word, padded with a zero byte.
std::vector<uint16_t> packBytes(std::string_view bytes);
// Concatenates word lists.
std::vector<uint16_t> cat(std::initializer_list<std::vector<uint16_t>> parts);

// A packed DIB: BITMAPINFOHEADER, palette, rows as given (bottom-up when height > 0), each row padded.
std::vector<uint8_t> makeDib(int width, int height, int bitCount, const std::vector<uint32_t>& palette,
                             const std::vector<std::vector<uint8_t>>& rowsInFileOrder);
std::vector<uint16_t> bytesToWords(const std::vector<uint8_t>& bytes);

// A hostile shape: count self-crossing star polygons of the given number of points, reaching 30,000 units
// up and down through a window 441 x 2 units, in a placeable frame of 441 x 183 at 96 units per inch, so
// each is stretched to millions of pixels of which a few hundred rows show.
std::vector<uint8_t> stretchedPolygons(int count, int points = 62);

// One filled polygon of the given number of points over a placeable picture of 300 x 250: a star whose edges
// all cross each other, or a comb of upright teeth with as many edges side by side.
std::vector<uint8_t> polygonOfEdges(int points, bool star);

// A 4 x 4 red bitmap blitted onto a placeable picture of 100 x 100 (at 96 units per inch) with the
// given source rectangle and destination, by one of the records that carry a bitmap: a bottom-up DIB, or for
// BitBlt and StretchBlt a top-down device bitmap. Records without a source size take the destination's.
enum class BlitRecord { StretchDib, DibStretchBlt, DibBitBlt, SetDibToDev, BitBlt, StretchBlt };
struct BlitBox {
    int x, y, width, height;
};
std::vector<uint8_t> redSquareBlit(BlitRecord record, BlitBox source, BlitBox dest);
const char* blitRecordName(BlitRecord record);

} // namespace orvane::pictures::wmf::test
