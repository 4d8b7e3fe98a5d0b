/*
 * Turns tables of records into metafile bytes for the reader to parse, and supplies ready-made
 * shapes and bitmaps to put in them. The small helpers make parameter words, makeDib makes a
 * bitmap in bytes, and the shape functions gather both in a Build that ends in buildMetafile,
 * which works out the headers and writes the file. No state is kept between calls. Counts and
 * sizes are not checked against each other, so a test can describe a file that contradicts itself.
 */
#include "metafile_builder.h"

#include "tests/support/bytes.h"

#include <cmath>
#include <numeric>

namespace orvane::pictures::wmf::test {

using orvane::testing::put16;
using orvane::testing::put32;

std::vector<uint8_t> buildMetafile(const Build& build) {
    std::vector<uint8_t> out;
    if (build.placeable) {
        const Placeable& p = *build.placeable;
        // The placeable header: its key with the low word first, a handle, the box, the units per
        // inch and a reserved double word. The checksum is the XOR of these ten words, so their
        // order in the file matters but not to the sum.
        const uint16_t words[10] = {0xCDD7,      0x9AC6,         0, w(p.left), w(p.top), w(p.right),
                                    w(p.bottom), p.unitsPerInch, 0, 0};
        uint16_t sum = 0;
        for (uint16_t v : words) {
            put16(out, v);
            sum ^= v;
        }
        // Flipping fixed bits gives a value that differs from the right sum whatever the box is.
        put16(out, p.badChecksum ? uint16_t(sum ^ 0x5555) : sum);
    }
    // Sizes count 16-bit words. A record takes three besides its parameters, two for the size and
    // one for the function, so a LineTo with two parameters counts 5. The total starts at the 9
    // words of the header, the maximum at the 3 of an end record.
    size_t maxRecord = 3;
    size_t total = 9;
    for (const Rec& r : build.records) {
        maxRecord = std::max(maxRecord, r.words.size() + 3);
        total += r.words.size() + 3;
    }
    if (build.eof) total += 3;
    put16(out, 1);      // type: in memory
    put16(out, 9);      // header size in words
    put16(out, 0x0300); // version
    put32(out, uint32_t(total));
    put16(out, build.objects);
    put32(out, uint32_t(maxRecord));
    put16(out, 0);
    for (const Rec& r : build.records) {
        // An override changes only this field. The parameters still follow in full and the header
        // totals keep the real length, so the file is wrong in just one place.
        put32(out, r.sizeOverride ? *r.sizeOverride : uint32_t(r.words.size() + 3));
        put16(out, r.function);
        for (uint16_t v : r.words)
            put16(out, v);
    }
    if (build.eof) {
        put32(out, 3);
        put16(out, 0);
    }
    return out;
}

std::vector<uint16_t> colorRef(uint32_t rgb) {
    // A COLORREF has red in its low byte, so red and blue change places: 0x112233 becomes
    // 0x332211, returned as 0x2211, 0x0033.
    const uint32_t ref = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    return {uint16_t(ref), uint16_t(ref >> 16)};
}

std::vector<uint16_t> packBytes(std::string_view bytes) {
    std::vector<uint16_t> out;
    for (size_t k = 0; k < bytes.size(); k += 2) {
        // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended into the
        // other half of the word. "abc" gives 0x6261, 0x0063.
        const uint8_t lo = uint8_t(bytes[k]);
        const uint8_t hi = k + 1 < bytes.size() ? uint8_t(bytes[k + 1]) : 0;
        out.push_back(uint16_t(lo | hi << 8));
    }
    return out;
}

std::vector<uint16_t> cat(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The height goes only into the header and need not match the number of rows, which lets a test
// build a bitmap whose bits hold just some of its scans.
std::vector<uint8_t> makeDib(int width, int height, int bitCount, const std::vector<uint32_t>& palette,
                             const std::vector<std::vector<uint8_t>>& rowsInFileOrder) {
    std::vector<uint8_t> out;
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put16(out, 1);
    put16(out, uint16_t(bitCount));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, uint32_t(palette.size()));
    put32(out, 0);
    // Colour table entries lie blue, green, red, then a zero byte.
    for (uint32_t rgb : palette) {
        out.push_back(uint8_t(rgb));
        out.push_back(uint8_t(rgb >> 8));
        out.push_back(uint8_t(rgb >> 16));
        out.push_back(0);
    }
    // Rows are rounded up to whole 32-bit units: 2 pixels of 24 bits are 48 bits, which makes 8
    // bytes. The resize below pads a short row and would cut a longer one.
    const size_t stride = (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
    for (const auto& row : rowsInFileOrder) {
        std::vector<uint8_t> padded = row;
        padded.resize(stride, 0);
        out.insert(out.end(), padded.begin(), padded.end());
    }
    return out;
}

std::vector<uint16_t> bytesToWords(const std::vector<uint8_t>& bytes) {
    return packBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> stretchedPolygons(int count, int points) {
    Build build;
    build.placeable = Placeable{0, 0, 441, 183, 96};
    build.records.push_back({0x0103, {8}});          // SetMapMode MM_ANISOTROPIC
    build.records.push_back({0x020B, {0, 0}});       // SetWindowOrg
    build.records.push_back({0x020C, {2, 441}});     // SetWindowExt: y, x
    build.records.push_back({0x02FC, {0, 0, 0, 0}}); // CreateBrushIndirect: solid black
    build.records.push_back({0x012D, {0}});          // SelectObject
    // A star that visits every point: the step round the circle is prime to the count.
    int step = points / 2 - 1;
    // A step sharing a factor with the count would return to its start early and repeat points.
    // For 62 points, 30 shares the factor 2, so the step becomes 29.
    while (step > 1 && std::gcd(step, points) != 1)
        --step;
    for (int k = 0; k < count; ++k) {
        Rec polygon{0x0324, {w(points)}}; // Polygon
        for (int p = 0; p < points; ++p) {
            // The small turn for each k keeps the polygons from being identical.
            const double angle = 2 * 3.14159265358979 * double(p * step % points) / points + k * 0.01;
            polygon.words.push_back(w(int(220 + 220 * std::cos(angle))));
            // The 30000 stays within the signed 16 bits that w keeps.
            polygon.words.push_back(w(int(1 + 30000 * std::sin(angle))));
        }
        build.records.push_back(std::move(polygon));
    }
    return buildMetafile(build);
}

std::vector<uint8_t> polygonOfEdges(int points, bool star) {
    Build build;
    build.placeable = Placeable{0, 0, 300, 250, 96};
    build.records = {{0x02FC, {0, 0, 0, 0}}, {0x012D, {0}}}; // a solid black brush, selected
    Rec shape{0x0324, {w(points)}};                          // Polygon
    int step = points / 2 - 1;
    while (step > 1 && std::gcd(step, points) != 1)
        --step;
    for (int k = 0; k < points; ++k) {
        const double angle = 2 * 3.14159265358979 * double(k * step % points) / points;
        // The comb moves across and upright by turns, two points to each x. With 8 points x runs
        // 0, 60, 60, 120, 120, 180, 180, 240 while y runs 0, 0, 249, 249 and repeats. The step
        // matters only to the star.
        const int x = star ? int(150 + 150 * std::cos(angle)) : (k + 1) / 2 * 300 / (points / 2 + 1);
        const int y = star ? int(125 + 125 * std::sin(angle)) : (k % 4 < 2 ? 0 : 249);
        shape.words.push_back(w(x));
        shape.words.push_back(w(y));
    }
    build.records.push_back(std::move(shape));
    return buildMetafile(build);
}

std::vector<uint8_t> redSquareBlit(BlitRecord record, BlitBox source, BlitBox dest) {
    constexpr uint32_t kSrcCopy = 0x00CC0020;
    const std::vector<uint16_t> rop = {uint16_t(kSrcCopy), uint16_t(kSrcCopy >> 16)};
    // Four pixels as blue, green, red. The 12 bytes are already a multiple of four, so the same
    // row serves the DIB and the device bitmap without padding.
    const std::vector<uint8_t> red = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
    const auto dib = bytesToWords(makeDib(4, 4, 24, {}, {red, red, red, red}));
    // BITMAP16: type, width, height, width in bytes, planes and bits per pixel, then the rows.
    std::vector<uint16_t> ddb = {0, 4, 4, 12, 1 | 24 << 8};
    for (int y = 0; y < 4; ++y) {
        const auto row = bytesToWords(red);
        ddb.insert(ddb.end(), row.begin(), row.end());
    }
    // Parameters lie in the reverse order of the GDI call's arguments, so height comes before
    // width and y before x.
    const std::vector<uint16_t> srcSize = {w(source.height), w(source.width)};
    const std::vector<uint16_t> srcAt = {w(source.y), w(source.x)};
    const std::vector<uint16_t> dst = {w(dest.height), w(dest.width), w(dest.y), w(dest.x)};
    Build build{{}, Placeable{0, 0, 100, 100, 96}};
    Rec blit;
    switch (record) {
    case BlitRecord::StretchDib:
        // The extra zero word is the colour usage, meaning that colours are literal and not
        // palette indices.
        blit = {0x0F43, cat({rop, {0}, srcSize, srcAt, dst, dib})};
        break;
    case BlitRecord::DibStretchBlt:
        blit = {0x0B41, cat({rop, srcSize, srcAt, dst, dib})};
        break;
    case BlitRecord::DibBitBlt:
        blit = {0x0940, cat({rop, srcAt, dst, dib})};
        break;
    case BlitRecord::SetDibToDev:
        // This record has no raster operation. Four scans starting from scan 0 cover the whole
        // bitmap.
        blit = {0x0D33, cat({{0, 4, 0}, srcAt, dst, dib})}; // usage, scans, first scan
        break;
    case BlitRecord::BitBlt:
        blit = {0x0922, cat({rop, srcAt, dst, ddb})};
        break;
    case BlitRecord::StretchBlt:
        blit = {0x0B23, cat({rop, srcSize, srcAt, dst, ddb})};
        break;
    }
    build.records.push_back(std::move(blit));
    return buildMetafile(build);
}

const char* blitRecordName(BlitRecord record) {
    switch (record) {
    case BlitRecord::StretchDib:
        return "StretchDIBits";
    case BlitRecord::DibStretchBlt:
        return "DIBStretchBlt";
    case BlitRecord::DibBitBlt:
        return "DIBBitBlt";
    case BlitRecord::SetDibToDev:
        return "SetDIBitsToDevice";
    case BlitRecord::BitBlt:
        return "BitBlt";
    case BlitRecord::StretchBlt:
        return "StretchBlt";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

} // namespace orvane::pictures::wmf::test
