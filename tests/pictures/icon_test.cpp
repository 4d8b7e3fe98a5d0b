#include "pictures/icon.h"
#include "pictures/limits.h"
#include "pictures/qt/qt_pictures.h"
#include "tests/support/ico_builder.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <climits>

namespace orvane::pictures {
namespace {

using testing::iconDib;
using testing::IconDibFixture;
using testing::iconFile;
using testing::IconFileEntry;
using testing::solidEntry;

std::vector<uint8_t> pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Pixels lie row by row from the top with no padding, as 0xAARRGGBB: in a 3 x 2 image (2, 1) is
// index 1 * 3 + 2 = 5. The caller keeps x and y inside the image.
uint32_t pixel(const Image& image, int x, int y) {
    return image.pixels[size_t(y) * image.width + x];
}

// The directory's size fields are single bytes, so 256 does not fit and is stored as 0. In a
// cursor (type 2, iconFile's second argument) the planes and bit-count fields hold the hotspot, so
// the reader must hand over 7 and 9 untouched.
TEST(IconDirectory, stored_zero_means_256_and_cursor_fields_are_kept) {
    IconFileEntry entry = solidEntry(2, 2, 0xFF102030);
    entry.width = 0;
    entry.height = 0;
    entry.planes = 7; // a cursor's hotspot
    entry.bitCount = 9;
    auto directory = readIconDirectory(iconFile({entry}, 2));
    ASSERT_TRUE(directory.ok()) << directory.error().message;
    EXPECT_TRUE(directory.value().cursor);
    ASSERT_EQ(directory.value().entries.size(), 1u);
    const IconEntry& e = directory.value().entries[0];
    EXPECT_EQ(e.width, 256);
    EXPECT_EQ(e.height, 256);
    EXPECT_EQ(e.planes, 7);
    EXPECT_EQ(e.bitCount, 9);
    EXPECT_EQ(e.offset, 22u);
}

// The order of the checks matters: 513 entries would not fit in this 38-byte file either, yet the
// answer must be the limit's message, so the count is judged before the room for it.
TEST(IconDirectory, entry_counts_out_of_bounds_are_refused) {
    struct Case {
        uint16_t count;
        ErrorKind kind;
        const char* message;
    };
    const Case cases[] = {
        {0, ErrorKind::Corrupt, "the icon holds no pictures"},
        {uint16_t(kMaxIconEntries + 1), ErrorKind::Corrupt, "too many icon entries: 513 (the limit is 512)"},
        {3, ErrorKind::Truncated, "the icon directory is cut short"}, // room for two entries only
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = iconFile({solidEntry(1, 1, 0xFF000000), solidEntry(1, 1, 0xFF000000)});
        file.resize(6 + 2 * 16);
        file[4] = uint8_t(c.count);
        file[5] = uint8_t(c.count >> 8);
        auto result = decodeIcon(file);
        ASSERT_FALSE(result.ok()) << c.count;
        EXPECT_EQ(result.error().kind, c.kind) << c.count;
        EXPECT_EQ(result.error().message, c.message);
    }
}

TEST(IconDecode, file_cut_anywhere_fails_cleanly_or_gives_the_whole_entry) {
    IconDibFixture dib;
    dib.width = 3;
    dib.height = 3;
    dib.values.assign(9, 0xFF336699);
    dib.masked = {false, true, false, false, false, false, false, false, true};
    const std::vector<uint8_t> file = iconFile({solidEntry(2, 2, 0xFF000000), {.data = iconDib(dib)}});
    // Both directory lines come before any data, so the first entry starts at 6 + 32 = 38 and its
    // 40-byte bitmap header is complete at 78.
    const size_t firstEntryStarts = 6 + 2 * 16;
    for (size_t length = 0; length < file.size(); ++length) {
        const std::span<const uint8_t> cut(file.data(), length);
        auto result = decodeIcon(cut);
        if (length < firstEntryStarts + 40) {
            // Inside the directory or the first entry's header: nothing can show.
            ASSERT_FALSE(result.ok()) << length;
            EXPECT_EQ(result.error().kind, ErrorKind::Truncated) << length;
        } else if (result.ok()) {
            // Short bits or a short AND mask: an entry shows at its full size or not at all.
            for (const Image& image : result.value().images) {
                // 2 and 3 are the sides of the two entries. Another size, or one that is not
                // square, would mean that a partly read entry got through.
                EXPECT_TRUE(image.width == 2 || image.width == 3) << length;
                EXPECT_EQ(image.width, image.height) << length;
            }
        } else {
            EXPECT_EQ(result.error().kind, ErrorKind::Truncated) << length;
        }
    }
}

TEST(IconDecode, entry_data_wins_over_the_directory) {
    struct Case {
        const char* name;
        uint8_t dirWidth, dirHeight;
        uint16_t dirBitCount;
        int width, height, bitCount;
    };
    const Case cases[] = {
        {"directory smaller and shallower", 16, 16, 4, 32, 32, 32},
        {"directory zero (256) for a small entry", 0, 0, 32, 8, 8, 24},
        {"directory not square", 4, 64, 1, 24, 12, 8},
    };
    for (const Case& c : cases) {
        IconFileEntry entry = solidEntry(c.width, c.height, 0xFF808080, c.bitCount);
        // solidEntry has already built the data at the true size and depth; from here on only the
        // directory's claims change, so that the two disagree.
        entry.width = c.dirWidth;
        entry.height = c.dirHeight;
        entry.bitCount = c.dirBitCount;
        auto result = decodeIcon(iconFile({entry}));
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error().message;
        const Picture& picture = result.value();
        EXPECT_EQ(picture.kind, PictureKind::Icon);
        EXPECT_EQ(picture.width, c.width) << c.name;
        EXPECT_EQ(picture.height, c.height) << c.name;
        EXPECT_EQ(picture.full().bitCount, c.bitCount) << c.name;
    }
}

TEST(IconDecode, header_height_counts_the_and_mask_even_when_not_doubled) {
    // Windows halves the header's height whatever the directory says: a 4 x 4 header is a 4 x 2 icon.
    IconDibFixture dib;
    dib.width = 4;
    dib.height = 2;
    dib.values.assign(8, 0xFF00FF00);
    dib.headerHeight = 4;
    // The directory agrees with the header's 4 here. A decoder that halved the height only when it
    // was double the directory's would return 4 x 4 and want twice the rows the data holds.
    IconFileEntry entry{.data = iconDib(dib), .width = 4, .height = 4};
    auto result = decodeIcon(iconFile({entry}));
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result.value().width, 4);
    EXPECT_EQ(result.value().height, 2);
}

TEST(IconDecode, and_mask_makes_pixels_transparent_at_every_palette_depth) {
    // 2 x 2: red, green / green, red; the top-right pixel masked out.
    for (int bitCount : {1, 4, 8, 24}) {
        IconDibFixture dib;
        dib.bitCount = bitCount;
        // Up to 8 bits per pixel the values are palette indices, at 24 they are the colours
        // themselves. Both spell the same picture, so one set of expectations serves all depths.
        if (bitCount <= 8) {
            dib.palette = {0xFF0000, 0x00FF00};
            dib.values = {0, 1, 1, 0};
        } else {
            dib.values = {0xFF0000, 0x00FF00, 0x00FF00, 0xFF0000};
        }
        dib.masked = {false, true, false, false};
        auto result = decodeIcon(iconFile({{.data = iconDib(dib), .width = 2, .height = 2}}));
        ASSERT_TRUE(result.ok()) << bitCount << ": " << result.error().message;
        const Image& image = result.value().full();
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 2);
        EXPECT_EQ(image.bitCount, bitCount);
        EXPECT_TRUE(image.hasAlpha);
        EXPECT_EQ(pixel(image, 0, 0), 0xFFFF0000u) << bitCount;
        // Only the alpha is checked: the colour under a fully transparent pixel is left open.
        EXPECT_EQ(pixel(image, 1, 0) >> 24, 0u) << bitCount;
        EXPECT_EQ(pixel(image, 0, 1), 0xFF00FF00u) << bitCount;
        EXPECT_EQ(pixel(image, 1, 1), 0xFFFF0000u) << bitCount;
    }
}

TEST(IconDecode, alpha_of_32_bpp_entries_wins_over_the_mask_unless_all_zero) {
    struct Case {
        const char* name;
        std::vector<uint32_t> values;
        std::vector<uint32_t> expected;
    };
    const std::vector<bool> masked = {true, false, false, true};
    // In the first case the masked pixel 0 stays opaque and the unmasked pixel 2 stays clear, so
    // the mask plays no part. In the second the alpha is zero throughout; taken at its word it
    // would hide the whole icon, so the mask decides instead: pixels 1 and 2 become opaque, 0 and
    // 3 stay clear.
    const Case cases[] = {
        {"alpha used, mask ignored",
         {0xFF112233, 0x80112233, 0x00112233, 0x40112233},
         {0xFF112233, 0x80112233, 0x00112233, 0x40112233}},
        {"alpha all zero: the mask decides",
         {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC},
         {0x00112233, 0xFF445566, 0xFF778899, 0x00AABBCC}},
    };
    for (const Case& c : cases) {
        IconDibFixture dib;
        dib.values = c.values;
        dib.masked = masked;
        auto result = decodeIcon(iconFile({{.data = iconDib(dib), .width = 2, .height = 2}}));
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error().message;
        const Image& image = result.value().full();
        for (int i = 0; i < 4; ++i) {
            if (c.expected[i] >> 24 == 0)
                EXPECT_EQ(image.pixels[i] >> 24, 0u) << c.name << " pixel " << i;
            else
                EXPECT_EQ(image.pixels[i], c.expected[i]) << c.name << " pixel " << i;
        }
    }
}

TEST(IconDecode, png_entries_decode_through_the_png_codec) {
    QImage rgba(3, 2, QImage::Format_ARGB32);
    rgba.fill(0xFF0000FF);
    rgba.setPixel(2, 1, 0x80FF0000);
    QImage indexed(5, 5, QImage::Format_Indexed8);
    indexed.setColorTable({0xFF00FF00, 0xFF0000FF});
    // Index 1 rather than 0, so that blue in the result shows the colour table was applied in its
    // order.
    indexed.fill(1);
    const std::vector<uint8_t> file = iconFile({{.data = pngBytes(rgba)}, {.data = pngBytes(indexed)}});

    auto result = decodeIcon(file);
    ASSERT_TRUE(result.ok()) << result.error().message;
    const Picture& picture = result.value();
    ASSERT_EQ(picture.images.size(), 2u);
    const Image& first = picture.images[0];
    EXPECT_EQ(first.width, 3);
    EXPECT_EQ(first.height, 2);
    EXPECT_EQ(first.bitCount, 32);
    EXPECT_TRUE(first.hasAlpha);
    EXPECT_EQ(pixel(first, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel(first, 2, 1), 0x80FF0000u);
    EXPECT_EQ(picture.images[1].bitCount, 8); // the PNG's own depth
    EXPECT_EQ(pixel(picture.images[1], 4, 4), 0xFF0000FFu);
    EXPECT_EQ(picture.width, 5); // the larger entry
}

TEST(IconDecode, png_entry_without_a_codec) {
    QImage rgba(2, 2, QImage::Format_ARGB32);
    rgba.fill(0xFF0000FF);
    IconFileEntry png{.data = pngBytes(rgba)};

    // Null pointers mean no codec. A PNG entry then fails the icon as Unsupported when it stands
    // alone, but is merely dropped beside an entry that decodes.
    const Codecs none{nullptr, nullptr};
    auto alone = decodeIcon(iconFile({png}), none);
    ASSERT_FALSE(alone.ok());
    EXPECT_EQ(alone.error().kind, ErrorKind::Unsupported);

    auto beside = decodeIcon(iconFile({png, solidEntry(1, 1, 0xFF00FF00)}), none);
    ASSERT_TRUE(beside.ok()) << beside.error().message;
    ASSERT_EQ(beside.value().images.size(), 1u);
    // The bitmap was second in the file and is first here: images holds decoded entries only, so
    // its indices need not match the directory's.
    EXPECT_EQ(beside.value().images[0].pixels[0], 0xFF00FF00u);
}

TEST(IconPick, full_is_the_largest_then_deepest_and_nearest_the_closest_then_deepest) {
    // Colours tell the entries apart; of two equal entries the first must win.
    const std::vector<IconFileEntry> entries = {
        solidEntry(16, 16, 0xFF000001, 4),  solidEntry(32, 32, 0xFF000002, 8),
        solidEntry(32, 32, 0xFF000003, 32), solidEntry(32, 32, 0xFF000004, 32),
        solidEntry(48, 48, 0xFF000005, 8),  solidEntry(48, 48, 0xFF000006, 24),
        solidEntry(48, 48, 0xFF000007, 24),
    };
    auto result = decodeIcon(iconFile(entries));
    ASSERT_TRUE(result.ok()) << result.error().message;
    const Picture& picture = result.value();
    // Three entries are 48 x 48: 5 loses on depth, 8 against 24, and 6 beats its equal 7 by coming
    // first.
    EXPECT_EQ(picture.full().pixels[0], 0xFF000006u);
    EXPECT_EQ(picture.width, 48);
    EXPECT_EQ(picture.nearest(32, 32).pixels[0], 0xFF000003u);
    // 16 is off by 1 and 32 by 15, so the closer picture wins although it is smaller than asked
    // and only 4 bits deep.
    EXPECT_EQ(picture.nearest(17, 17).pixels[0], 0xFF000001u);
    EXPECT_EQ(picture.nearest(45, 45).pixels[0], 0xFF000006u);
}

TEST(IconPick, choice_follows_the_entry_data_not_the_directory) {
    IconFileEntry liar = solidEntry(64, 64, 0xFF0000AA, 8);
    liar.width = 16; // the directory says 16 x 16
    liar.height = 16;
    auto result = decodeIcon(iconFile({solidEntry(32, 32, 0xFF0000BB), liar}));
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result.value().full().pixels[0], 0xFF0000AAu);
    // By its data the liar is 64 wide, 48 away from 16, while the other entry is only 16 away.
    // Going by the directory would have picked the liar as an exact match.
    EXPECT_EQ(result.value().nearest(16, 16).pixels[0], 0xFF0000BBu);
}

TEST(IconBad, entries_pointing_outside_the_file) {
    struct Case {
        const char* name;
        // Empty leaves the builder's own, correct value in the directory.
        std::optional<uint32_t> offset, size;
        bool decodes;
    };
    const IconFileEntry good = solidEntry(2, 2, 0xFF00FF00);
    const size_t fileSize = 6 + 2 * 16 + 2 * good.data.size();
    // In 32 bits 0xFFFFFFFF + 0xFFFFFFFF wraps to 0xFFFFFFFE, so a range check cannot rest on such
    // a sum. The 44 bytes of the last case cover the 40-byte header and 4 bytes more, too few for
    // the bits; what the header asks for and the file holds decides.
    const Case cases[] = {
        {"offset at the end", uint32_t(fileSize), {}, false},
        {"offset far past the end", 0xFFFFFFF0u, {}, false},
        {"offset plus size wraps", 0xFFFFFFFFu, 0xFFFFFFFFu, false},
        {"size past the end, data whole", {}, 0xFFFFFFFFu, true},
        {"size too small for the bits, which the file holds", {}, 44u, true},
    };
    for (const Case& c : cases) {
        IconFileEntry bad = solidEntry(2, 2, 0xFFFF0000);
        bad.offset = c.offset;
        bad.size = c.size;
        // Last, so that a size past the end runs to the file's end.
        auto alone = decodeIcon(iconFile({good, bad}));
        ASSERT_TRUE(alone.ok()) << c.name;
        const Picture& picture = alone.value();
        ASSERT_EQ(picture.images.size(), c.decodes ? 2u : 1u) << c.name;
        EXPECT_EQ(picture.images[0].pixels[0], 0xFF00FF00u) << c.name;
        if (c.decodes) {
            EXPECT_EQ(picture.images[1].pixels[0], 0xFFFF0000u) << c.name;
        }

        // Without a good neighbour the bad entry's failure becomes the icon's own, and it must
        // count as cut short, not as corrupt.
        auto only = decodeIcon(iconFile({bad}));
        EXPECT_EQ(only.ok(), c.decodes) << c.name;
        if (!only.ok()) {
            EXPECT_EQ(only.error().kind, ErrorKind::Truncated) << c.name;
        }
    }
}

// Cursors have been written with dwBytesInRes 8: the entry's header tells how far it runs, and its AND mask
// still applies.
TEST(IconDecode, an_entry_whose_stated_size_is_short_reads_on_to_what_its_header_needs) {
    // At both depths a row of two pixels is padded to 4 bytes, so the one cut length at the end
    // suits both.
    for (int bitCount : {1, 8}) {
        SCOPED_TRACE(bitCount);
        IconDibFixture dib;
        dib.width = 2;
        dib.height = 2;
        dib.bitCount = bitCount;
        dib.palette = {0x000000, 0xFFFFFF};
        dib.values = {1, 0, 0, 1};
        dib.masked = {false, true, false, false};
        IconFileEntry entry{.data = iconDib(dib), .width = 2, .height = 2, .bitCount = uint16_t(bitCount)};
        entry.size = 8;
        const std::vector<uint8_t> file = iconFile({entry}, 2);
        auto result = decodeIcon(file);
        ASSERT_TRUE(result.ok()) << result.error().message;
        const Image& image = result.value().full();
        EXPECT_EQ(pixel(image, 0, 0), 0xFFFFFFFFu);
        EXPECT_EQ(pixel(image, 1, 0), 0u);
        EXPECT_EQ(pixel(image, 0, 1), 0xFF000000u);
        EXPECT_EQ(pixel(image, 1, 1), 0xFFFFFFFFu);
        // With only the first of the two rows in the file it is still cut short.
        auto cut = decodeIcon(std::span(file).first(6 + 16 + 40 + 8 + 4)); // directory, header, colours
        // One row of bits is there and the second is not. Reading past the stated size still ends
        // with the file, and missing bits are an error, whereas a missing mask is not, as the next
        // test shows.
        ASSERT_FALSE(cut.ok());
        EXPECT_EQ(cut.error().kind, ErrorKind::Truncated);
    }
}

// Reading on stops at the next entry's data: an entry written without its AND mask stays opaque rather than
// take the next entry's header for its mask.
TEST(IconDecode, an_entry_without_its_mask_does_not_read_into_the_next_entry) {
    IconDibFixture dib;
    dib.width = 4;
    dib.height = 2;
    dib.bitCount = 24;
    dib.values.assign(8, 0x336699);
    std::vector<uint8_t> noMask = iconDib(dib);
    noMask.resize(noMask.size() - 8); // two 4-byte mask rows
    const IconFileEntry first{.data = noMask, .width = 4, .height = 2, .bitCount = 24};
    auto result = decodeIcon(iconFile({first, solidEntry(2, 2, 0xFF00FF00)}));
    ASSERT_TRUE(result.ok()) << result.error().message;
    // The next entry's data begins with its header size, 40, which is 00101000 in binary. Taken
    // for a mask row it would make the third pixel of that row transparent, and the loop below
    // would catch it.
    const Image& image = result.value().images.at(0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixel(image, x, y), 0xFF336699u) << x << ", " << y;
    EXPECT_EQ(result.value().images.at(1).pixels[0], 0xFF00FF00u);
}

TEST(IconBad, huge_entry_headers_are_refused_before_allocating) {
    struct Case {
        int32_t width, headerHeight;
    };
    // The header's height includes the mask, so 140000 means 70000 rows. INT_MIN has no positive
    // counterpart in an int, so its two cases need the size worked out in a wider type. 16385 is
    // one more than the side of 16384 that is accepted further down.
    const Case cases[] = {{70000, 140000}, {INT_MIN, 2}, {2, INT_MIN}, {16385, 2 * 16385}};
    for (const Case& c : cases) {
        std::vector<uint8_t> dib = iconDib({});
        testing::set32(dib, 4, uint32_t(c.width));
        testing::set32(dib, 8, uint32_t(c.headerHeight));
        auto result = decodeIcon(iconFile({{.data = dib}}));
        ASSERT_FALSE(result.ok()) << c.width << " x " << c.headerHeight;
        EXPECT_EQ(result.error().kind, ErrorKind::TooManyPixels) << c.width << " x " << c.headerHeight;
    }
    std::vector<uint8_t> dib = iconDib({});
    testing::set32(dib, 4, 70000);
    testing::set32(dib, 8, 140000);
    EXPECT_EQ(decodeIcon(iconFile({{.data = dib}})).error().message,
              "picture too large: 70000 \u00d7 70000 pixels");
}

// Stands in for the PNG reader: the size its header states, no pixels, and a count of the calls.
int fakePngCalls = 0;
Result<Image> fakePng(std::span<const uint8_t> bytes) {
    ++fakePngCalls;
    Image image;
    // Width and height sit at 16 and 20, after the signature, the chunk's length and its name,
    // high byte first: 70000 is 00 01 11 70. The first byte is made unsigned so that shifting it
    // by 24 cannot reach an int's sign bit. At least 24 bytes are needed; pngHeader gives 33.
    image.width = int(uint32_t(bytes[16]) << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19]);
    image.height = int(uint32_t(bytes[20]) << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23]);
    return image;
}

// Counts the call before failing, so that a test can tell an entry that was tried from one that
// was never handed over.
Result<Image> failingPng(std::span<const uint8_t>) {
    ++fakePngCalls;
    return Error{ErrorKind::Corrupt, "the embedded PNG data is damaged"};
}

std::vector<uint8_t> pngHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(uint8_t(v >> shift));
    png.insert(png.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return png;
}

TEST(IconBad, entries_together_stay_under_the_pixel_cap) {
    // Each entry alone is allowed; the second would take the icon past the cap and is left out.
    const Codecs fake{&fakePng, nullptr};
    fakePngCalls = 0;
    auto result =
        decodeIcon(iconFile({{.data = pngHeader(16384, 16384)}, {.data = pngHeader(16384, 16384)}}), fake);
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result.value().images.size(), 1u);
    // Each entry has 2^28 pixels, the two together 2^29. The size is read from the PNG header
    // before the codec is called, so the refused entry costs no call.
    EXPECT_EQ(fakePngCalls, 1);

    // Work counts too: an entry that decodes at length and then fails uses up its share all the same.
    fakePngCalls = 0;
    auto failing =
        decodeIcon(iconFile({{.data = pngHeader(16384, 16384)}, {.data = pngHeader(16384, 16384)}}),
                   Codecs{&failingPng, nullptr});
    ASSERT_FALSE(failing.ok());
    // The first entry used up the cap although it gave no image, so the second was not tried.
    // Otherwise a directory of 512 failing entries could cost 512 full decodes.
    EXPECT_EQ(fakePngCalls, 1);

    fakePngCalls = 0;
    auto huge = decodeIcon(iconFile({{.data = pngHeader(70000, 70000)}}), fake);
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().message, "picture too large: 70000 \u00d7 70000 pixels");
    EXPECT_EQ(fakePngCalls, 0);
}

TEST(IconDecode, an_entry_listed_twice_shares_its_pixels) {
    IconFileEntry entry = solidEntry(4, 4, 0xFF123456);
    std::vector<uint8_t> file = iconFile({entry, entry});
    // Point the second entry at the first one's data.
    file.resize(file.size() - entry.data.size());
    // The second directory line starts at 6 + 16 = 22 and its offset field lies 12 bytes in. The
    // new value, 38, is where the first entry's data begins.
    testing::set32(file, 6 + 16 + 12, 6 + 2 * 16);
    auto result = decodeIcon(file);
    ASSERT_TRUE(result.ok()) << result.error().message;
    ASSERT_EQ(result.value().images.size(), 2u);
    // Pointers are compared, not values: two separate decodes would give equal pixels and still
    // fail here.
    EXPECT_EQ(result.value().images[0].pixels.get(), result.value().images[1].pixels.get());
}

} // namespace
} // namespace orvane::pictures
