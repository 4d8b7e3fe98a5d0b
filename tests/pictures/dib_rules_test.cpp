// One rule per test, on fixtures built from bytes here.

#include "bmp_builder.h"
#include "pictures/dib.h"
#include "pictures/dib_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane::pictures;
using namespace orvane::testing;

namespace {

// Colours are 0xAARRGGBB. Fixture palettes leave the top byte out (0xFF0000 for red), and the
// decoder is expected to return those entries with alpha 0xFF, so they compare equal to these
// constants.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kBlack = 0xFF000000,
                   kWhite = 0xFFFFFFFF;

// Copies the picture into a vector so gtest can compare and print it whole. It reads the rows back
// to back with no padding, top row first, which is the order the expected lists use.
std::vector<uint32_t> pixels(const Image& image) {
    return std::vector<uint32_t>(image.pixels.get(),
                                 image.pixels.get() + size_t(image.width) * size_t(image.height));
}

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. A
// failed decode is recorded here and an empty Image is returned, so the caller carries on and its
// own comparisons fail as well.
Image decodeOk(const Bytes& dib) {
    Result<Image> r = decodePackedDib(dib);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
    return r.ok() ? r.value() : Image{};
}

// Every depth and layout decodes to the same 2 x 2 picture: red green on top, blue white below.
struct LayoutCase {
    const char* name;
    DibFixture layout;
};

// Top row first, left to right, whatever order the fixture stores its rows in.
const std::vector<uint32_t> kTwoByTwo = {kRed, kGreen, kBlue, kWhite};

// Builds one fixture for each way of storing the same picture. Samples wider than a byte are
// little-endian: in the 5-5-5 case the bytes 0x00, 0x7C make 0x7C00, which is red 31 and must come
// out as 255. The bits differ from case to case, so a wrong byte order, row order or mask shows up
// as swapped colours.
std::vector<LayoutCase> layoutCases() {
    // Entry order matches the picture: indices 0 and 1 are the top row, 2 and 3 the bottom row.
    const std::vector<uint32_t> pal4 = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    std::vector<LayoutCase> cases;
    // Bottom-up: the first stored row is the bottom one.
    cases.push_back({"bgr24_bottom_up",
                     {.width = 2,
                      .height = 2,
                      .bitCount = 24,
                      .bits = rows({{0xFF, 0, 0, 0xFF, 0xFF, 0xFF}, {0, 0, 0xFF, 0, 0xFF, 0}})}});
    // A negative height marks top-down storage, so the two rows here are those of the case above
    // in the opposite order.
    cases.push_back({"bgr24_top_down",
                     {.width = 2,
                      .height = -2,
                      .bitCount = 24,
                      .bits = rows({{0, 0, 0xFF, 0, 0xFF, 0}, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF}})}});
    cases.push_back(
        {"pal8", {.width = 2, .height = 2, .bitCount = 8, .palette = pal4, .bits = rows({{2, 3}, {0, 1}})}});
    // The left pixel is in the high nibble: 0x23 gives index 2 (blue) and then 3 (white) for the
    // bottom row.
    cases.push_back(
        {"pal4_high_nibble_first",
         {.width = 2, .height = 2, .bitCount = 4, .palette = pal4, .bits = rows({{0x23}, {0x01}})}});
    // Four pixels share a byte, the leftmost in the top two bits: 0xB0 is 10 11 00 00, so indices
    // 2 and 3, and 0x10 is 00 01 00 00, so 0 and 1. The last four bits of each byte lie past the
    // two-pixel row.
    cases.push_back(
        {"pal2", {.width = 2, .height = 2, .bitCount = 2, .palette = pal4, .bits = rows({{0xB0}, {0x10}})}});
    cases.push_back({"pal8_core_header",
                     {.headerSize = 12,
                      .width = 2,
                      .height = 2,
                      .bitCount = 8,
                      .palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                      .bits = {}}});
    // The core header has no clrUsed: a full 256-entry table precedes the bits.
    cases.back().layout.palette.resize(256);
    cases.back().layout.bits = rows({{2, 3}, {0, 1}});
    // A 16-byte header ends right after the bit count, so it has no colour count either and a full
    // 256-entry table is implied. The resize fills the entries after the first four with black.
    cases.push_back(
        {"pal8_os2_16_byte_header",
         {.headerSize = 16, .width = 2, .height = 2, .bitCount = 8, .palette = pal4, .bits = {}}});
    cases.back().layout.palette.resize(256);
    cases.back().layout.bits = rows({{2, 3}, {0, 1}});
    // The fourth byte of every pixel is zero, which must read as unused and give opaque pixels,
    // not transparent ones. Rows of 32-bit pixels need no padding, so the bytes are written out
    // directly.
    cases.push_back({"bgrx32",
                     {.width = 2,
                      .height = 2,
                      .bitCount = 32,
                      .bits = {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}}});
    // 16 bpp default is 5-5-5: the top channel values widen to 255, not 248.
    cases.push_back({"rgb555_widened",
                     {.width = 2,
                      .height = 2,
                      .bitCount = 16,
                      .bits = rows({{0x1F, 0x00, 0xFF, 0x7F}, {0x00, 0x7C, 0xE0, 0x03}})}});
    // The masks lie inside the 124-byte header, and the alpha mask is 0, so the picture must be
    // opaque. Green has six bits here: 0x07E0, stored as 0xE0, 0x07, is its full value.
    cases.push_back({"bitfields565_v5_header",
                     {.headerSize = 124,
                      .width = 2,
                      .height = 2,
                      .bitCount = 16,
                      .compression = 3,
                      .masks = {0xF800, 0x07E0, 0x001F, 0},
                      .bits = rows({{0x1F, 0x00, 0xFF, 0xFF}, {0x00, 0xF8, 0xE0, 0x07}})}});
    // The masks put red in the lowest byte, the reverse of the usual blue-first order, so a reader
    // that ignored them would swap red and blue. Blue is stored as 0, 0, 0xFF, 0.
    cases.push_back({"bitfields32_masks_after_info_header",
                     {.width = 2,
                      .height = 2,
                      .bitCount = 32,
                      .compression = 3,
                      .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
                      .bits = {0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0}}});
    // A 52-byte header has room for three masks and no alpha mask. These use the upper three
    // bytes, so the lowest byte of each pixel is the unused one and blue is stored as 0, 0xFF, 0,
    // 0.
    cases.push_back({"bitfields32_52_byte_header",
                     {.headerSize = 52,
                      .width = 2,
                      .height = 2,
                      .bitCount = 32,
                      .compression = 3,
                      .masks = {0xFF000000, 0x00FF0000, 0x0000FF00},
                      .bits = {0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0}}});
    return cases;
}

// The sides are asserted before the pixels, so a picture of the wrong shape stops the test with a
// clear message. The bit count reported is the one stored in the file, not the 32 bits of the
// decoded pixels.
TEST(DibLayouts, every_depth_and_header_gives_the_same_picture) {
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        const Image image = decodeOk(packedDib(c.layout));
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 2);
        EXPECT_EQ(pixels(image), kTwoByTwo);
        EXPECT_FALSE(image.hasAlpha);
        EXPECT_EQ(image.bitCount, c.layout.bitCount);
    }
}

// Ten pixels need two bytes, so the last two come from the top bits of the second byte. The second
// stored row is the top one: 0x80, 0x40 is 1000 0000 01, which is white, eight blacks, white.
TEST(DibLayouts, pal1_unpacks_most_significant_bit_first_across_bytes) {
    // 10 pixels: 1000 0000 01, and a second row of their inverse.
    const Image image = decodeOk(packedDib({.width = 10,
                                            .height = 2,
                                            .bitCount = 1,
                                            .palette = {0x000000, 0xFFFFFF},
                                            .bits = rows({{0x7F, 0x80}, {0x80, 0x40}})}));
    const std::vector<uint32_t> top = {kWhite, kBlack, kBlack, kBlack, kBlack,
                                       kBlack, kBlack, kBlack, kBlack, kWhite};
    std::vector<uint32_t> expected = top;
    // The bottom row is the inverse of the top one, so it is derived here instead of being written
    // out.
    for (uint32_t p : top)
        expected.push_back(p == kWhite ? kBlack : kWhite);
    EXPECT_EQ(pixels(image), expected);
}

// The row loops take several pixels at a time; every width from 1 to 40 (each remainder of each step) must
// give what reading the stored bytes one pixel at a time gives.
TEST(DibLayouts, every_row_width_decodes_as_pixel_by_pixel_reading_does) {
    // One pixel format to sweep over the widths. Where masks has four entries the fixture gets a
    // 124-byte header to hold them; otherwise it is empty.
    struct Depth {
        const char* name;
        uint16_t bitCount;
        uint32_t compression;
        std::vector<uint32_t> masks;
        bool alpha; // the stored fourth byte is alpha
    };
    const std::vector<Depth> depths = {
        {"pal1", 1, 0, {}, false},
        {"pal4", 4, 0, {}, false},
        {"pal8", 8, 0, {}, false},
        {"bgr24", 24, 0, {}, false},
        {"bgrx32_no_alpha", 32, 0, {}, false},
        {"bgra32", 32, 0, {}, true},
        {"bitfields32_alpha_mask", 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, true},
        {"bitfields32_no_alpha_mask", 32, 3, {0xFF0000, 0xFF00, 0xFF, 0}, false},
    };
    // Entry i is i times 0x010203 with the overflow above 24 bits cut off, so entry 255 is
    // 0x0100FD. The low byte is 3i modulo 256, which differs for all 256 values of i, so a wrong
    // index cannot give the right colour by chance.
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = i * 0x010203u & 0xFFFFFF;
    // A fixed seed makes every run see the same bytes, so a failure can be repeated. It also
    // settles the uncompressed alpha case at width 1, where just three alpha bytes decide whether
    // the picture has alpha at all.
    uint32_t seed = 12345;
    // The multiplication wraps modulo 2^32, which is well defined for unsigned values. The byte is
    // taken from bits 16 to 23 because the low bits of such a generator repeat after short
    // periods.
    auto next = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 16); };
    for (const Depth& d : depths) {
        for (int width = 1; width <= 40; ++width) {
            SCOPED_TRACE(std::string(d.name) + " width " + std::to_string(width));
            const int height = 3;
            // Rows are rounded up to a multiple of four bytes: width 5 at 24 bits is 120 bits,
            // (120 + 31) / 32 = 4 words, so 16 bytes.
            const size_t stride = (size_t(width) * d.bitCount + 31) / 32 * 4;
            Bytes bits(stride * height);
            for (uint8_t& b : bits)
                b = next();
            // In an uncompressed 32-bit picture a single non-zero fourth byte would turn alpha on,
            // so the formats without alpha have it cleared. The step of four stays aligned over
            // row ends because 32-bit rows have no padding.
            if (d.bitCount == 32 && !d.alpha)
                for (size_t i = 3; i < bits.size(); i += 4)
                    bits[i] = 0;
            std::vector<uint32_t> expected;
            // Storage is bottom-up, so the last stored row is the top of the picture and is read
            // first.
            for (int y = height - 1; y >= 0; --y) {
                const uint8_t* row = bits.data() + size_t(y) * stride;
                for (int x = 0; x < width; ++x) {
                    uint32_t p = 0;
                    if (d.bitCount <= 8) {
                        const size_t bit = size_t(x) * d.bitCount;
                        // The depths 1, 4 and 8 divide a byte evenly, so no pixel crosses a byte
                        // boundary and the shift cannot go below zero. At 4 bits, x = 1 starts at
                        // bit 4, the shift is 8 - 4 - 4 = 0, and the low nibble is taken. At 1
                        // bit, x = 9 is bit 1 of the second byte, shifted down by 6.
                        const unsigned index =
                            (row[bit / 8] >> (8 - d.bitCount - bit % 8)) & ((1u << d.bitCount) - 1);
                        p = 0xFF000000u | palette[index];
                    } else {
                        const uint8_t* q = row + size_t(x) * (d.bitCount / 8);
                        p = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
                        // The fourth byte is read only when alpha is set, which happens only for
                        // 32-bit formats. A 24-bit pixel has three bytes, and a fourth would
                        // belong to the next pixel or lie past the buffer.
                        p |= d.alpha ? uint32_t(q[3]) << 24 : 0xFF000000u;
                    }
                    expected.push_back(p);
                }
            }
            DibFixture layout{.width = width,
                              .height = height,
                              .bitCount = d.bitCount,
                              .compression = d.compression,
                              .masks = d.masks,
                              .bits = bits};
            // The table gets exactly as many entries as the depth can index: 2, 16 or 256.
            if (d.bitCount <= 8) layout.palette.assign(palette.begin(), palette.begin() + (1 << d.bitCount));
            // After a 40-byte header, compression 3 brings three masks, so a fourth one needs a
            // header with a field for it.
            if (d.masks.size() == 4) layout.headerSize = 124;
            EXPECT_EQ(pixels(decodeOk(packedDib(layout))), expected);
        }
    }
}

// A table may hold fewer entries than the depth can address. Indices 1 and 255 have no entry here
// and must give opaque black, without an error or a read past the table.
TEST(DibPalette, indices_past_a_short_table_are_black) {
    const Image image = decodeOk(packedDib(
        {.width = 3, .height = 1, .bitCount = 8, .palette = {0x0000FF}, .bits = rows({{0, 1, 255}})}));
    EXPECT_EQ(pixels(image), (std::vector<uint32_t>{kBlue, kBlack, kBlack}));
}

// An 8-bit index reaches 256 entries at most, but the bits still start after all 300 that the
// table holds, at 40 + 300 * 4 = 1240.
TEST(DibPalette, entries_past_256_are_skipped_to_reach_the_bits) {
    DibFixture layout{.width = 1,
                      .height = 1,
                      .bitCount = 8,
                      .palette = std::vector<uint32_t>(300, 0x00FF00),
                      .bits = rows({{7}})};
    EXPECT_EQ(pixels(decodeOk(packedDib(layout))), std::vector<uint32_t>{kGreen});
}

// The choice is made for the picture as a whole, not pixel by pixel. In the second fixture the one
// byte 0x80 turns alpha on, and the first pixel, opaque before, becomes transparent because its
// own byte is 0. The colours come through as stored, not multiplied by alpha.
TEST(DibAlpha, rgb32_alpha_is_used_only_when_some_alpha_byte_is_not_zero) {
    const Image none = decodeOk(packedDib(
        {.width = 2, .height = 1, .bitCount = 32, .bits = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}}));
    EXPECT_EQ(pixels(none), (std::vector<uint32_t>{0xFF302010, 0xFF605040}));
    EXPECT_FALSE(none.hasAlpha);
    const Image some = decodeOk(packedDib(
        {.width = 2, .height = 1, .bitCount = 32, .bits = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0x80}}));
    EXPECT_EQ(pixels(some), (std::vector<uint32_t>{0x00302010, 0x80605040}));
    EXPECT_TRUE(some.hasAlpha);
}

// An alpha mask's values all zero: transparent at 16 bits, as the BMP Suite's reference shows; unused
// (opaque) at 32 bits, as browsers take it. Without an alpha mask a picture is opaque.
TEST(DibAlpha, alpha_mask_gives_alpha_and_all_zero_is_transparent_only_at_16_bits) {
    // Two 16-bit pixels in 4-4-4-4 (white, red) with the header size, compression and alpha mask given.
    const auto rgba16 = [](uint32_t headerSize, uint32_t compression, uint32_t alphaMask, uint8_t alpha) {
        // The pixels are 0x0FFF, white with alpha 0, and 0x0F00, red. The alpha argument is OR-ed
        // into the high byte of the second: 0x80 makes it 0x8F00, whose alpha nibble 8 widens to 8
        // * 17 = 0x88.
        return DibFixture{.headerSize = headerSize,
                          .width = 2,
                          .height = 1,
                          .bitCount = 16,
                          .compression = compression,
                          .masks = {0x0F00, 0x00F0, 0x000F, alphaMask},
                          .bits = rows({{0xFF, 0x0F, 0x00, uint8_t(0x0F | alpha)}})};
    };
    struct Case {
        const char* name;
        DibFixture layout;
        std::vector<uint32_t> expected;
        bool hasAlpha;
    };
    // The same two pixels go through each header that can carry an alpha mask: 124 bytes, 56
    // bytes, and 40 bytes with compression 6. The 32-bit case has ten bits per colour and two of
    // alpha; its value 0x000003FF is full blue with alpha 0, which must come out opaque.
    const Case cases[] = {
        {"v5_rgb16_alpha", rgba16(124, 3, 0xF000, 0x80), {0x00FFFFFF, 0x88FF0000}, true},
        {"v5_rgb16_all_zero_alpha_is_transparent", rgba16(124, 3, 0xF000, 0), {0x00FFFFFF, 0x00FF0000}, true},
        {"v3_rgb16_all_zero_alpha_is_transparent", rgba16(56, 3, 0xF000, 0), {0x00FFFFFF, 0x00FF0000}, true},
        {"alphabitfields_rgb16_all_zero_alpha_is_transparent",
         rgba16(40, 6, 0xF000, 0),
         {0x00FFFFFF, 0x00FF0000},
         true},
        {"v5_rgb16_no_alpha_mask_is_opaque", rgba16(124, 3, 0, 0), {kWhite, kRed}, false},
        {"v5_rgb32_all_zero_alpha_is_opaque",
         {.headerSize = 124,
          .width = 1,
          .height = 1,
          .bitCount = 32,
          .compression = 3,
          .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
          .bits = {0xFF, 0x03, 0x00, 0x00}},
         {0xFF0000FF},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = decodeOk(packedDib(c.layout));
        EXPECT_EQ(pixels(image), c.expected);
        EXPECT_EQ(image.hasAlpha, c.hasAlpha);
    }
}

// Compression 6 puts four masks after the header, so the bits start at 40 + 16 = 56. Stopping
// after three masks would read the alpha mask as the pixel.
TEST(DibAlpha, alphabitfields_reads_a_fourth_mask_after_a_40_byte_header) {
    const Image image = decodeOk(packedDib({.width = 1,
                                            .height = 1,
                                            .bitCount = 32,
                                            .compression = 6,
                                            .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                                            .bits = {0x33, 0x22, 0x11, 0x40}}));
    EXPECT_EQ(pixels(image), std::vector<uint32_t>{0x40112233});
}

// Scaling must round: green 2 of 7 is 72.86 of 255, so 73 (0x49), where cutting off the fraction
// would give 0x48. The one-bit blue channel can be just 0 or 255.
TEST(DibChannels, odd_mask_widths_scale_to_full_range) {
    // 2-3-1 bits: each channel's maximum is 255 and the middle values round.
    const Image image = decodeOk(packedDib({.width = 2,
                                            .height = 1,
                                            .bitCount = 16,
                                            .compression = 3,
                                            .masks = {0x30, 0x0E, 0x01},
                                            .bits = rows({{0x3F, 0x00, 0x14, 0x00}})}));
    // 0x14 = red 01 (85), green 010 (73), blue 0.
    EXPECT_EQ(pixels(image), (std::vector<uint32_t>{kWhite, 0xFF554900}));
}

// A packed DIB has no field for where its bits start; they follow the table directly. The DIB kept
// from a file must therefore drop the 14-byte file header and any gap, so it is compared byte for
// byte with one built without a file.
TEST(DibFile, keeps_the_packed_dib_and_follows_bf_off_bits_over_a_gap) {
    DibFixture layout{
        .width = 1, .height = 1, .bitCount = 8, .palette = {0x0000FF, 0x00FF00}, .bits = rows({{1}})};
    const Bytes dib = packedDib(layout);
    const Bytes file = bmpFile(layout);
    // Borrowing the file's bytes or taking over its buffer keep the same DIB.
    for (Result<Picture> plain : {decodeBmpFile(file), decodeBmpFile(Bytes(file))}) {
        ASSERT_TRUE(plain.ok()) << plain.error().message;
        EXPECT_EQ(plain.value().kind, PictureKind::Bitmap);
        EXPECT_EQ(pixels(plain.value().images.at(0)), std::vector<uint32_t>{kGreen});
        EXPECT_EQ(*plain.value().dib, dib);
    }

    // Four unused bytes between the table and the bits: the picture is the same, and the kept DIB reads on
    // its own without them.
    Bytes gapped = bmpFile(layout, 14 + 40 + 8 + 4);
    // The table ends at 14 + 40 + 2 * 4 = 62. The offset passed above is already 66, so the four
    // filler bytes inserted here move the pixel data to where the header says it is.
    gapped.insert(gapped.begin() + 14 + 40 + 8, {9, 9, 9, 9});
    for (Result<Picture> gap : {decodeBmpFile(gapped), decodeBmpFile(Bytes(gapped))}) {
        ASSERT_TRUE(gap.ok()) << gap.error().message;
        EXPECT_EQ(pixels(gap.value().images.at(0)), std::vector<uint32_t>{kGreen});
        EXPECT_EQ(*gap.value().dib, dib);
    }
}

// Two three-byte entries put the bits at 14 + 12 + 6 = 32, while the header alone implies a table
// of 256 * 3 = 768 bytes. Index 1 has an entry; index 2 falls past the cut and is black.
TEST(DibFile, a_table_cut_short_by_bf_off_bits_keeps_the_entries_before_it) {
    // A core header declares 256 entries but the bits start after 2 of them (OS/2 writers do this).
    DibFixture layout{.headerSize = 12,
                      .width = 2,
                      .height = 1,
                      .bitCount = 8,
                      .palette = {0x0000FF, 0x00FF00},
                      .bits = rows({{1, 2}})};
    const Bytes file = bmpFile(layout);
    Result<Picture> r = decodeBmpFile(file);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(pixels(r.value().images.at(0)), (std::vector<uint32_t>{kGreen, kBlack}));
    // The kept DIB carries the full table its header implies, so it decodes alone to the same picture.
    Result<Image> again = decodePackedDib(*r.value().dib);
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ(pixels(again.value()), (std::vector<uint32_t>{kGreen, kBlack}));
}

// The table really ends at 62. The offsets tried are zero, inside the header, at the table's start
// and after its first entry. An offset of 58 must not be taken as cutting the table to one entry,
// or index 1 would turn black instead of green.
TEST(DibFile, a_bf_off_bits_inside_the_header_or_the_table_starts_the_bits_after_the_table) {
    // Two entries and one 3-pixel row, its last padding byte missing, as such files end one byte short.
    DibFixture layout{
        .width = 3, .height = 1, .bitCount = 8, .palette = {0x0000FF, 0x00FF00}, .bits = {1, 0, 1}};
    for (int64_t offBits : {0, 20, 14 + 40, 14 + 40 + 4}) {
        SCOPED_TRACE(offBits);
        Result<Picture> r = decodeBmpFile(bmpFile(layout, offBits));
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(pixels(r.value().images.at(0)), (std::vector<uint32_t>{kGreen, kBlue, kGreen}));
    }
}

TEST(DibArray, a_bitmap_array_shows_its_largest_bitmap_then_its_deepest) {
    // Makes a square picture of one colour. Up to 8 bits it has a single table entry and zero
    // bits, so every pixel is index 0. The 12-byte header has no colour count, so such a table is
    // shorter than the header implies.
    const auto solid = [](int side, uint16_t bitCount, uint32_t colour) {
        DibFixture f{.headerSize = 12, .width = side, .height = side, .bitCount = bitCount};
        if (bitCount <= 8) {
            f.palette = {colour};
            f.bits = Bytes(size_t(side) * size_t((side * bitCount + 31) / 32 * 4), 0);
        } else {
            // Writes blue, green, red and then pads. The rows before it already end on a multiple
            // of four, so padding the total size pads just the current row: two pixels take 6
            // bytes and grow to 8.
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x)
                    f.bits.insert(f.bits.end(),
                                  {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)});
                while (f.bits.size() % 4)
                    f.bits.push_back(0);
            }
        }
        return f;
    };
    // 2 x 2 at 24 bits, 4 x 4 at 8 bits (the one), 4 x 4 at 1 bit.
    const Bytes array = bitmapArray({solid(2, 24, 0xFF0000), solid(4, 8, 0x00FF00), solid(4, 1, 0x0000FF)});
    for (Result<Picture> r : {decodeBmpFile(array), decodeBmpFile(Bytes(array))}) {
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(r.value().width, 4);
        EXPECT_EQ(pixels(r.value().images.at(0)), std::vector<uint32_t>(16, kGreen));
        // The kept DIB reads on its own.
        Result<Image> again = decodePackedDib(*r.value().dib);
        ASSERT_TRUE(again.ok()) << again.error().message;
        EXPECT_EQ(pixels(again.value()), std::vector<uint32_t>(16, kGreen));
    }

    Bytes loop = bitmapArray({solid(2, 24, 0xFF0000), solid(4, 8, 0x00FF00)});
    // The offset of the next array header is stored at byte 6 of the current one, counted from the
    // start of the file.
    const size_t second = get32(loop, 6);
    set32(loop, second + 6, uint32_t(second)); // the second header's next is itself
    // The array header takes 14 bytes, so the tag of the bitmap inside it is at 14 and 15.
    // Changing it to "CI" leaves an intact chain with no bitmap to show.
    Bytes icons = bitmapArray({solid(2, 24, 0xFF0000)});
    icons[14] = 'C';
    icons[15] = 'I';
    struct Case {
        const char* name;
        Bytes bytes;
        ErrorKind kind;
    };
    // A chain whose next offset does not move forward must be refused, or the walk would never
    // end. The cut at 20 bytes leaves the 14-byte array header whole but ends inside the file
    // header that follows it.
    for (const Case& c : std::vector<Case>{
             {"chain_runs_back", loop, ErrorKind::Corrupt},
             {"cut_in_the_chain", Bytes(array.begin(), array.begin() + 20), ErrorKind::Truncated},
             {"only_icons", icons, ErrorKind::Unsupported}}) {
        SCOPED_TRACE(c.name);
        Result<Picture> r = decodeBmpFile(c.bytes);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, c.kind) << r.error().message;
    }
}

// One input that must fail. The kind is checked in each case, and the text where a message is
// given.
struct BadCase {
    const char* name;
    Bytes bytes;
    ErrorKind kind;
    const char* message; // nullptr: any
};

// Most cases copy one good 24-bit picture of 4 x 2 (12 bytes a row, 24 in all) and spoil one
// thing, so the error can be traced to that change.
std::vector<BadCase> badCases() {
    const DibFixture good{.width = 4, .height = 2, .bitCount = 24, .bits = Bytes(24, 0x80)};
    const Bytes dib = packedDib(good);
    std::vector<BadCase> cases;
    // Cuts of 0 and 3 bytes do not even hold the four-byte size field, while 20 and 39 stop inside
    // the 40-byte header. They must give the same error, so the length is checked before any field
    // is read.
    for (size_t cut : {size_t(0), size_t(3), size_t(20), size_t(39)})
        cases.push_back({"header_cut", Bytes(dib.begin(), dib.begin() + ptrdiff_t(cut)), ErrorKind::Truncated,
                         "the bitmap header is cut short"});
    // Only the last row's padding may be missing.
    cases.push_back({"bits_cut", Bytes(dib.begin(), dib.end() - 12), ErrorKind::Truncated,
                     "the bitmap data is cut short"});
    cases.push_back({"no_bits", Bytes(dib.begin(), dib.begin() + 40), ErrorKind::Truncated,
                     "the bitmap data is cut short"});
    // The fixture still has 24 bytes of pixels, so the size limit has to be checked before the
    // data length or the error would be Truncated. The product, 4,900,000,000, does not fit in 32
    // bits and needs wider arithmetic.
    DibFixture huge = good;
    huge.width = 70000;
    huge.height = 70000;
    cases.push_back({"too_many_pixels", packedDib(huge), ErrorKind::TooManyPixels,
                     "picture too large: 70000 \u00d7 70000 pixels"});
    // Only the height has a meaning for its sign; a negative width is an error.
    DibFixture negative = good;
    negative.width = -4;
    cases.push_back({"negative_width", packedDib(negative), ErrorKind::Corrupt, nullptr});
    // This height would mean top-down, but its positive value does not fit in 32 signed bits, so
    // negating it as an int would overflow.
    DibFixture minHeight = good;
    minHeight.height = INT32_MIN;
    cases.push_back({"int_min_height", packedDib(minHeight), ErrorKind::Corrupt, nullptr});
    DibFixture planes = good;
    planes.planes = 3;
    cases.push_back({"planes_not_one", packedDib(planes), ErrorKind::Corrupt, nullptr});
    DibFixture odd = good;
    odd.headerSize = 66;
    cases.push_back({"unknown_header_size", packedDib(odd), ErrorKind::Corrupt,
                     "the bitmap header has an unknown size (66 bytes)"});
    DibFixture depth = good;
    depth.bitCount = 30000;
    cases.push_back({"absurd_depth", packedDib(depth), ErrorKind::Unsupported,
                     "unsupported bit depth (30000 bits per pixel)"});
    // Compression 4 in this header means embedded JPEG, which goes with a bit count of 0. Any real
    // depth contradicts it.
    DibFixture jpeg16 = good;
    jpeg16.headerSize = 124;
    jpeg16.bitCount = 16;
    jpeg16.compression = 4;
    cases.push_back({"jpeg_with_a_depth", packedDib(jpeg16), ErrorKind::Unsupported,
                     "unsupported compression (BI_JPEG in a 16-bit header)"});
    // With the bit count at 0 the header is consistent, so the pixel bytes go on to be read as
    // JPEG data. Twenty-four bytes of 0x80 are not a JPEG, and that failure has its own message.
    DibFixture jpeg = jpeg16;
    jpeg.bitCount = 0;
    cases.push_back(
        {"jpeg_data_damaged", packedDib(jpeg), ErrorKind::Corrupt, "the embedded JPEG data is damaged"});
    // The count asks for 0x10000000 * 4 bytes, a gigabyte of table, from a buffer of a few dozen
    // bytes. It has to be compared with the buffer's length before the table is read.
    DibFixture table = good;
    table.bitCount = 8;
    table.colorsUsed = 0x10000000;
    cases.push_back({"table_past_the_end", packedDib(table), ErrorKind::Truncated, nullptr});
    // The bits of a channel must be one unbroken run. Red is 0x00FF00FF, two runs with green in
    // the gap between them.
    DibFixture holes = good;
    holes.bitCount = 32;
    holes.compression = 3;
    holes.masks = {0x00FF00FF, 0x0000FF00, 0};
    cases.push_back({"mask_with_holes", packedDib(holes), ErrorKind::Corrupt, nullptr});
    // Cut inside the masks, and inside the colour table.
    DibFixture masked{
        .width = 1, .height = 1, .bitCount = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}};
    // Forty-eight bytes hold the header and two of the three masks; for the palette below, the
    // same length holds two of the four entries.
    const Bytes maskedDib = packedDib(masked);
    cases.push_back(
        {"masks_cut", Bytes(maskedDib.begin(), maskedDib.begin() + 48), ErrorKind::Truncated, nullptr});
    DibFixture paletted{.width = 1, .height = 1, .bitCount = 8, .palette = {1, 2, 3, 4}, .bits = rows({{0}})};
    const Bytes palettedDib = packedDib(paletted);
    cases.push_back({"table_cut", Bytes(palettedDib.begin(), palettedDib.begin() + 40 + 8),
                     ErrorKind::Truncated, nullptr});
    // The data is well formed, as 0, 1 is the end-of-bitmap code. The picture it claims would take
    // 2^28 pixels, 1 GiB at four bytes each, so the small data size is grounds for refusing it.
    DibFixture blank{
        .width = 16384, .height = 16384, .bitCount = 8, .compression = 1, .palette = {0}, .bits = {0, 1}};
    cases.push_back({"rle_of_two_bytes_claiming_a_huge_picture", packedDib(blank), ErrorKind::Corrupt,
                     "the compressed data is too short for a 16384 \u00d7 16384 picture"});
    return cases;
}

TEST(DibErrors, bad_headers_and_short_data_give_a_typed_error_in_plain_words) {
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.name);
        Result<Image> r = decodePackedDib(c.bytes);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, c.kind) << r.error().message;
        if (c.message) {
            EXPECT_EQ(r.error().message, c.message);
        }
    }
}

TEST(DibFile, a_bad_file_header_is_refused) {
    const Bytes f = bmpFile({.width = 1, .height = 1, .bits = rows({{0, 0, 0}})});
    Bytes notBm = f;
    notBm[1] = 'Z'; // "BA" is a bitmap array
    struct Case {
        const char* name;
        Bytes bytes;
        ErrorKind kind;
    };
    // An empty input counts as cut short, not as some other format. The last two cuts fall one
    // byte before the end of the 14-byte file header and exactly at its end.
    for (const Case& c :
         std::vector<Case>{{"not_bm", notBm, ErrorKind::NotAPicture},
                           {"empty", {}, ErrorKind::Truncated},
                           {"file_header_cut", Bytes(f.begin(), f.begin() + 13), ErrorKind::Truncated},
                           {"no_info_header", Bytes(f.begin(), f.begin() + 14), ErrorKind::Truncated}}) {
        SCOPED_TRACE(c.name);
        Result<Picture> r = decodeBmpFile(c.bytes);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, c.kind) << r.error().message;
    }
}

TEST(DibSniff, known_header_sizes_with_one_plane_look_like_a_dib) {
    struct Case {
        uint32_t headerSize;
        uint16_t planes;
        uint16_t bitCount;
        bool expected;
    };
    // These fixtures give no palette or pixel bytes, so the answer rests on the header fields: a
    // known size, one plane and a depth in use. The false cases each break one of the three.
    for (const Case& c : std::vector<Case>{{40, 1, 8, true},
                                           {12, 1, 24, true},
                                           {124, 1, 32, true},
                                           {64, 1, 1, true},
                                           {40, 2, 8, false},
                                           {66, 1, 8, false},
                                           {40, 1, 7, false}}) {
        SCOPED_TRACE(c.headerSize);
        const Bytes dib = packedDib({.headerSize = c.headerSize, .planes = c.planes, .bitCount = c.bitCount});
        EXPECT_EQ(looksLikePackedDib(dib), c.expected);
    }
    // The first byte matches a valid header size, but three bytes cannot hold the size field, so
    // the answer is no instead of a read past the end.
    EXPECT_FALSE(looksLikePackedDib(Bytes{40, 0, 0}));
}

// Icons: the header's height is twice the picture's; the AND mask follows the XOR bits.
Bytes iconDib(uint16_t bitCount, std::vector<uint32_t> palette, Bytes xorBits, Bytes andBits) {
    // Height 4 stands for a picture of two rows plus a mask of two rows. The mask is appended
    // straight after the colour rows, with no header or table of its own; an empty one leaves the
    // data ending there.
    DibFixture layout{.width = 2,
                      .height = 4,
                      .bitCount = bitCount,
                      .palette = std::move(palette),
                      .bits = std::move(xorBits)};
    layout.bits.insert(layout.bits.end(), andBits.begin(), andBits.end());
    return packedDib(layout);
}

TEST(DibIcon, and_mask_bits_make_pixels_transparent) {
    // Bottom row: left pixel masked out.
    Result<Image> r =
        decodeIconDib(iconDib(4, {0xFF0000, 0x0000FF}, rows({{0x01}, {0x10}}), rows({{0x80}, {0x00}})));
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().height, 2);
    // The mask is stored bottom-up like the colours, so 0x80 in its first row hits the bottom left
    // pixel. That pixel becomes 0, losing its colour as well as its alpha.
    EXPECT_EQ(pixels(r.value()), (std::vector<uint32_t>{kBlue, kRed, 0, kBlue}));
    EXPECT_TRUE(r.value().hasAlpha);
}

TEST(DibIcon, rgb32_alpha_wins_over_the_and_mask_unless_all_zero) {
    // This mask covers all four pixels. If it were applied on top of the alpha bytes, nothing
    // would be left visible.
    const Bytes mask = rows({{0xC0}, {0xC0}});
    const Bytes withAlpha = {1, 2, 3, 0xFF, 1, 2, 3, 0x80, 1, 2, 3, 0, 1, 2, 3, 0xFF};
    Result<Image> a = decodeIconDib(iconDib(32, {}, withAlpha, mask));
    ASSERT_TRUE(a.ok());
    // The top row is stored second. Its left pixel has alpha 0 but keeps its colour, 0x00030201,
    // unlike a pixel removed by the mask, which becomes 0.
    EXPECT_EQ(pixels(a.value()), (std::vector<uint32_t>{0x00030201, 0xFF030201, 0xFF030201, 0x80030201}));
    // With every alpha byte zero the alpha is taken as unused and the mask decides. 0x40 in the
    // bottom row removes the right pixel, and the other three become opaque.
    const Bytes noAlpha = {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0};
    Result<Image> b = decodeIconDib(iconDib(32, {}, noAlpha, rows({{0x40}, {0x00}})));
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(pixels(b.value()), (std::vector<uint32_t>{0xFF030201, 0xFF030201, 0xFF030201, 0}));
}

// The data ends after the colour rows although the doubled height promises a mask. That is
// accepted, not reported as cut short.
TEST(DibIcon, a_missing_and_mask_leaves_the_picture_opaque) {
    Result<Image> r =
        decodeIconDib(iconDib(24, {}, rows({{0, 0, 0xFF, 0, 0, 0xFF}, {0, 0, 0xFF, 0, 0, 0xFF}}), {}));
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(pixels(r.value()), std::vector<uint32_t>(4, kRed));
    EXPECT_FALSE(r.value().hasAlpha);
}

// Run-length data, on a 4 x 2 picture; '.' in an expectation is a pixel the data never set (transparent).
struct RleCase {
    const char* name;
    uint16_t bitCount;
    uint32_t compression;
    Bytes data;
    const char* top; // four pixels: r g b w (palette entries 0..3) or '.'
    const char* bottom;
};

// The default branch serves '.', giving a pixel of 0, which is what a transparent, never written
// pixel holds.
uint32_t rleColour(char c) {
    switch (c) {
    case 'r':
        return kRed;
    case 'g':
        return kGreen;
    case 'b':
        return kBlue;
    case 'w':
        return kWhite;
    default:
        return 0;
    }
}

TEST(DibRle, runs_absolute_runs_deltas_and_ends_fill_the_picture_as_written) {
    // Rows fill from the bottom. In the first case 4, 0 draws four reds, 0, 0 ends the row, 2, 1
    // and 2, 2 draw two greens and two blues above, and 0, 1 ends the bitmap. In the skip case 0,
    // 2, 1, 1 moves one right and one up before drawing. A run of 9 is cut at 4 pixels and does
    // not wrap, so the next row still starts at its left edge. The RLE24 literal run has nine
    // bytes and one more for padding.
    const std::vector<RleCase> cases = {
        {"rle8_encoded_runs_per_row", 8, 1, {4, 0, 0, 0, 2, 1, 2, 2, 0, 1}, "ggbb", "rrrr"},
        {"rle8_absolute_run_padded_to_a_word", 8, 1, {0, 3, 3, 2, 1, 0, 1, 0, 0, 1}, "....", "wbgr"},
        {"rle8_skipped_pixels_are_transparent", 8, 1, {0, 2, 1, 1, 2, 1, 0, 1}, ".gg.", "...."},
        {"rle8_early_end_of_line", 8, 1, {1, 3, 0, 0, 1, 2, 0, 1}, "b...", "w..."},
        {"rle8_missing_end_of_bitmap_ends_there", 8, 1, {4, 1}, "....", "gggg"},
        {"rle8_run_past_the_row_is_cut_at_its_edge", 8, 1, {9, 2, 0, 0, 1, 3, 0, 1}, "w...", "bbbb"},
        {"rle8_delta_past_the_bitmap_ends_it", 8, 1, {1, 1, 0, 2, 0, 200, 4, 2}, "....", "g..."},
        {"rle4_runs_alternate_the_two_nibbles", 4, 2, {4, 0x01, 0, 0, 3, 0x23, 0, 1}, "bwb.", "rgrg"},
        {"rle4_absolute_odd_count", 4, 2, {0, 3, 0x32, 0x10, 0, 1}, "....", "wbg."},
        {"rle24_run_and_absolute",
         24,
         4,
         {1, 0xFF, 0, 0, 0, 3, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0, 1},
         "....",
         "brgw"},
    };
    // The header size matters to the meaning: compression 4 is RLE24 in the 64-byte header, while
    // in a 124-byte one the same number is embedded JPEG.
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // RLE24 is an OS/2 compression: a 64-byte header.
        DibFixture layout{.headerSize = uint32_t(c.bitCount == 24 ? 64 : 40),
                          .width = 4,
                          .height = 2,
                          .bitCount = c.bitCount,
                          .compression = c.compression,
                          .palette = c.bitCount == 24
                                         ? std::vector<uint32_t>{}
                                         : std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
                          .bits = c.data};
        const Image image = decodeOk(packedDib(layout));
        std::vector<uint32_t> expected;
        for (const char* p = c.top; *p; ++p)
            expected.push_back(rleColour(*p));
        for (const char* p = c.bottom; *p; ++p)
            expected.push_back(rleColour(*p));
        EXPECT_EQ(pixels(image), expected);
        // One pixel left unset is enough for the picture to report alpha.
        EXPECT_EQ(image.hasAlpha, std::string(c.top).find('.') != std::string::npos ||
                                      std::string(c.bottom).find('.') != std::string::npos);
    }
}

// The data itself is valid, one pixel and an end code, so the negative height is the sole reason
// for the refusal.
TEST(DibRle, a_top_down_run_length_bitmap_is_refused) {
    Result<Image> r = decodePackedDib(packedDib(
        {.width = 1, .height = -1, .bitCount = 8, .compression = 1, .palette = {0}, .bits = {1, 0, 0, 1}}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ErrorKind::Corrupt);
}

// Compression 3 at 1 bit in a 64-byte header means Huffman data, not colour masks. Each row starts
// with a white run, so entry 0 (blue) comes first, and its runs add up to the width of 8.
TEST(DibHuffman, rows_alternate_white_and_black_runs_from_table_entries_0_and_1) {
    // Bottom row: EOL, white 3 (1000), black 5 (0011); top row: EOL, white 8 (10011).
    // 000000000001 1000 0011 000000000001 10011 000
    DibFixture layout{.headerSize = 64,
                      .width = 8,
                      .height = 2,
                      .bitCount = 1,
                      .compression = 3,
                      .palette = {0x0000FF, 0xFF0000},
                      .bits = {0x00, 0x18, 0x30, 0x01, 0x98}};
    const Image image = decodeOk(packedDib(layout));
    std::vector<uint32_t> expected(8, kBlue);
    for (uint32_t p : {kBlue, kBlue, kBlue, kRed, kRed, kRed, kRed, kRed})
        expected.push_back(p);
    EXPECT_EQ(pixels(image), expected);

    // EOL, then eight zeros and a one: no white code starts so.
    layout.bits = {0x00, 0x10, 0x08, 0x00};
    Result<Image> bad = decodePackedDib(packedDib(layout));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, ErrorKind::Corrupt);
}

// The header readings the program's readers once each did their own way, and got wrong in one of them.
TEST(DibInfo, each_reader_sees_the_same_kind_sides_table_and_bits) {
    // The expected values, with offsets counted in bytes from the start of the header and rows as
    // the height without its sign.
    struct Reading {
        DibHeaderKind kind;
        uint64_t rows;
        bool topDown;
        uint64_t tableOffset, tableCount, entrySize, bitsOffset;
    };
    struct Case {
        const char* name;
        DibFixture layout;
        Reading expected;
    };
    // The table starts after any masks stored outside the header, and the bits after the table.
    // Core entries take 3 bytes, so 12 + 2 * 3 = 18; the others take 4, so 40 + 2 * 4 = 48 for
    // Huffman. Three masks after a 40-byte header move both offsets to 52, while the 56-byte
    // header has them inside and adds nothing. A core side of 40000 would turn negative if read as
    // a signed 16-bit number.
    const Case cases[] = {
        {"core_sides_are_unsigned_16_bits",
         {.headerSize = 12, .width = 40000, .height = 40000, .bitCount = 1, .palette = {0, 0xFFFFFF}},
         {DibHeaderKind::Core, 40000, false, 12, 2, 3, 18}},
        {"info_negative_height_is_top_down",
         {.width = 1, .height = -3, .bitCount = 24},
         {DibHeaderKind::Info, 3, true, 40, 0, 4, 40}},
        {"embedded_png_has_no_table",
         {.bitCount = 0, .compression = 5},
         {DibHeaderKind::Info, 1, false, 40, 0, 4, 40}},
        {"info_bitfields_masks_follow_the_header",
         {.bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}},
         {DibHeaderKind::Info, 1, false, 52, 0, 4, 52}},
        {"info_one_bit_compression_3_is_os2_huffman_without_masks",
         {.bitCount = 1, .compression = 3, .palette = {0, 0xFFFFFF}},
         {DibHeaderKind::Os2, 1, false, 40, 2, 4, 48}},
        {"v3_holds_its_masks",
         {.headerSize = 56, .bitCount = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
         {DibHeaderKind::V3, 1, false, 56, 0, 4, 56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<DibInfo> read = readDibInfo(packedDib(c.layout));
        ASSERT_TRUE(read.ok()) << read.error().message;
        const DibInfo& info = read.value();
        const Reading& want = c.expected;
        EXPECT_EQ(info.kind, want.kind);
        // The width has no separate expected value because it must come back just as the fixture
        // gave it, also for the core side above 32767.
        EXPECT_EQ(info.width, c.layout.width);
        EXPECT_EQ(info.rows(), want.rows);
        EXPECT_EQ(info.topDown(), want.topDown);
        EXPECT_EQ(info.tableOffset, want.tableOffset);
        EXPECT_EQ(info.tableCount, want.tableCount);
        EXPECT_EQ(info.entrySize, want.entrySize);
        EXPECT_EQ(info.bitsOffset, want.bitsOffset);
    }
}

} // namespace
