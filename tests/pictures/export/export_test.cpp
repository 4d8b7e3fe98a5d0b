// The byte writers behind "&Copy": BMP files around DIBs, 32-bpp DIBs from pixels, and the one-record
// metafile. Read back with Qt's BMP reader, which shares no code with ours.

#include "pictures/export/bmp_file.h"
#include "pictures/export/metafile_writer.h"
#include "tests/support/bytes.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>

using namespace orvane::pictures;
using orvane::testing::get16;
using orvane::testing::get32;
using orvane::testing::put16;
using orvane::testing::put32;

namespace {

// A packed DIB with an info header of the given size, a colour table, optional masks and some bits.
std::vector<uint8_t> makeDib(uint32_t headerSize, int width, int height, int bitCount, uint32_t compression,
                             uint32_t coloursUsed, int tableEntries, int maskBytes, size_t bitsSize) {
    std::vector<uint8_t> dib;
    put32(dib, headerSize);
    // The 12-byte core header stores its sides in 16 bits and has no compression or colours-used
    // field, so those two arguments have no effect here.
    if (headerSize == 12) {
        put16(dib, uint32_t(width));
        put16(dib, uint32_t(height));
        put16(dib, 1);
        put16(dib, uint32_t(bitCount));
    } else {
        put32(dib, uint32_t(width));
        put32(dib, uint32_t(height));
        put16(dib, 1);
        put16(dib, uint32_t(bitCount));
        put32(dib, compression);
        put32(dib, 0);
        put32(dib, 0);
        put32(dib, 0);
        put32(dib, coloursUsed);
        put32(dib, 0);
        // The fields above fill exactly 40 bytes. A longer header (52, 64, 108 or 124) gets zeros
        // for the rest, so masks held inside it read as 0.
        dib.resize(headerSize);
    }
    const size_t entry = headerSize == 12 ? 3 : 4;
    // Masks and table share one filler because only their total length matters. tableEntries is
    // independent of coloursUsed, which lets a test promise more entries than the buffer holds.
    dib.resize(dib.size() + size_t(maskBytes) + size_t(tableEntries) * entry, 0x11);
    dib.resize(dib.size() + bitsSize, 0x22);
    return dib;
}

// Pixels are 0xAARRGGBB, top row first. The buffer is sized by the list, so a caller that wants a
// full picture must pass width * height values.
Image makeImage(int width, int height, std::initializer_list<uint32_t> values, bool hasAlpha) {
    Image image{width, height, std::shared_ptr<uint32_t[]>(new uint32_t[values.size()]), hasAlpha};
    std::copy(values.begin(), values.end(), image.pixels.get());
    return image;
}

// Naming the format keeps Qt from probing for another one, so a file that is not a valid BMP gives
// a null image.
QImage readWithQt(const std::vector<uint8_t>& file) {
    return QImage::fromData(reinterpret_cast<const uchar*>(file.data()), int(file.size()), "BMP");
}

} // namespace

// The code under test sees only the bytes built from these values. tableEntries and maskBytes are
// the expected answer, which it has to work out from the header alone.
struct OffsetCase {
    const char* name;
    uint32_t headerSize;
    int bitCount;
    uint32_t compression;
    uint32_t coloursUsed;
    int tableEntries; // what the header implies
    // Counts only masks stored after the header: 12 bytes for three, 16 for four, 0 when the
    // header is long enough to hold them.
    int maskBytes;
};

TEST(BmpFileFromDib, file_header_points_past_masks_and_colour_table) {
    const OffsetCase cases[] = {
        {"core 8 bpp: 256 three-byte entries", 12, 8, 0, 0, 256, 0},
        {"core 24 bpp: no table", 12, 24, 0, 0, 0, 0},
        {"info 1 bpp, colours used 0: full table", 40, 1, 0, 0, 2, 0},
        {"info 4 bpp, colours used 0: full table", 40, 4, 0, 0, 16, 0},
        {"info 8 bpp, short table", 40, 8, 0, 3, 3, 0},
        {"info 8 bpp RLE8", 40, 8, 1, 0, 256, 0},
        {"info 24 bpp: no table", 40, 24, 0, 0, 0, 0},
        {"info 24 bpp with an optimising table", 40, 24, 0, 2, 2, 0},
        {"info 16 bpp bitfields: three masks after the header", 40, 16, 3, 0, 0, 12},
        {"info 32 bpp alpha bitfields: four masks", 40, 32, 6, 0, 0, 16},
        {"OS/2 2.x 64-byte header, compression 3 is Huffman: no masks", 64, 1, 3, 0, 2, 0},
        {"40-byte header, compression 3 at 1 bpp is Huffman too: no masks", 40, 1, 3, 0, 2, 0},
        {"info BI_PNG: no depth, no table", 40, 0, 5, 0, 0, 0},
        {"V2 52-byte header holds its masks", 52, 16, 3, 0, 0, 0},
        {"V4 bitfields: masks inside", 108, 16, 3, 0, 0, 0},
        {"V5 8 bpp", 124, 8, 0, 0, 256, 0},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> dib = makeDib(c.headerSize, 4, 2, c.bitCount, c.compression, c.coloursUsed,
                                                 c.tableEntries, c.maskBytes, 24);
        Result<std::vector<uint8_t>> file = bmpFileFromDib(dib);
        ASSERT_TRUE(file.ok()) << file.error().message;
        const std::vector<uint8_t>& bytes = file.value();
        // 14 is the size of the BMP file header, the only thing added in front of the DIB.
        ASSERT_EQ(bytes.size(), 14 + dib.size());
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(get32(bytes, 2), bytes.size());
        EXPECT_EQ(get32(bytes, 6), 0u);
        // The bits are the last 24 bytes, so the expected offset is counted back from the end. For
        // the core 8 bpp case the DIB is 12 + 256 * 3 + 24 = 804 bytes, which puts the bits at 14
        // + 780 = 794.
        EXPECT_EQ(get32(bytes, 10), 14 + dib.size() - 24);
        EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bytes.begin() + 14));
    }
}

TEST(BmpFileFromDib, qt_reads_the_wrapped_dib) {
    // 2 x 2, 24 bpp, bottom-up, rows padded to 8 bytes: blue, green / red, white.
    std::vector<uint8_t> dib = makeDib(40, 2, 2, 24, 0, 0, 0, 0, 0);
    // Pixels are stored blue, green, red and the bottom row comes first: 0, 0, 255 is the red at
    // (0, 1). Each row has 6 bytes of pixels and 2 of padding.
    const uint8_t bits[] = {0, 0, 255, 255, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    dib.insert(dib.end(), std::begin(bits), std::end(bits));
    const QImage image = readWithQt(bmpFileFromDib(dib).value());
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(image.pixel(0, 1), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(1, 1), 0xFFFFFFFFu);
}

TEST(ReadDibLayout, refuses_what_does_not_fit) {
    struct Bad {
        const char* name;
        std::vector<uint8_t> dib;
    };
    std::vector<uint8_t> headerPastEnd = makeDib(40, 1, 1, 24, 0, 0, 0, 0, 0);
    // The size field still says 40, but only 30 bytes remain.
    headerPastEnd.resize(30);
    std::vector<uint8_t> headerTooSmall = makeDib(40, 1, 1, 24, 0, 0, 0, 0, 4);
    // Changes the low byte of the little-endian header size, making it one less than the 12 bytes
    // of a core header.
    headerTooSmall[0] = 11;
    std::vector<uint8_t> intMinHeight = makeDib(40, 1, 1, 24, 0, 0, 0, 0, 4);
    // Height occupies bytes 8 to 11, low byte first. 0x80000000 is the one negative height whose
    // row count does not fit an int, so negating it would overflow.
    intMinHeight[8] = intMinHeight[9] = intMinHeight[10] = 0;
    intMinHeight[11] = 0x80;
    // Several cases miss narrowly: 8 bpp with colours used 0 implies 256 entries and 255 are
    // there; three masks need 12 bytes and 8 are there. 0xFFFFFFFF entries of four bytes exceed 32
    // bits, so a wrapped product could look as if it fitted.
    const Bad cases[] = {
        {"empty", {}},
        {"three bytes", {40, 0, 0}},
        {"header size below the core header", headerTooSmall},
        {"header runs past the end", headerPastEnd},
        {"colour table runs past the end", makeDib(40, 1, 1, 8, 0, 0, 255, 0, 0)},
        {"colours used far past the end", makeDib(40, 1, 1, 8, 0, 0xFFFFFFFF, 0, 0, 4)},
        {"masks run past the end", makeDib(40, 1, 1, 16, 3, 0, 0, 8, 0)},
        {"negative width", makeDib(40, -1, 1, 24, 0, 0, 0, 0, 4)},
        {"INT_MIN height", intMinHeight},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        // Both writers must refuse whatever the layout reader refuses, so each bad DIB goes
        // through all three functions.
        EXPECT_FALSE(readDibLayout(c.dib).ok());
        EXPECT_FALSE(bmpFileFromDib(c.dib).ok());
        EXPECT_FALSE(metafileFromDib(c.dib).ok());
    }
}

TEST(ReadDibLayout, top_down_height_counts_rows) {
    // A negative height marks rows stored top-down. The 60 bytes are 5 rows of 9 bytes, each
    // padded to 12.
    const std::vector<uint8_t> dib = makeDib(40, 3, -5, 24, 0, 0, 0, 0, 60);
    const DibLayout layout = readDibLayout(dib).value();
    EXPECT_EQ(layout.width, 3);
    EXPECT_EQ(layout.height, 5);
    EXPECT_EQ(layout.bitsOffset, 40u);
}

TEST(DibFromImage, opaque_pixels_come_back_through_qt) {
    // Rows top-down: red green blue / grey black white.
    const Image image = makeImage(3, 2,
                                  {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, //
                                   0xFF808080, 0xFF000000, 0xFFFFFFFF},
                                  false);
    const std::vector<uint8_t> dib = dibFromImage(image).value();
    ASSERT_EQ(dib.size(), 40u + 3 * 2 * 4);
    EXPECT_EQ(get32(dib, 0), 40u);
    EXPECT_EQ(get16(dib, 14), 32u);
    EXPECT_EQ(get32(dib, 16), 0u); // BI_RGB
    // The signed cast matters: a positive height is what declares the rows bottom-up, as the next
    // checks expect.
    EXPECT_EQ(int32_t(get32(dib, 8)), 2);
    // The bottom row comes first, and the fourth byte stays 0.
    EXPECT_EQ(get32(dib, 40), 0x00808080u);
    // The second stored row is the picture's top row, so it opens with red, its alpha byte dropped
    // to 0.
    EXPECT_EQ(get32(dib, 40 + 3 * 4), 0x00FF0000u);

    const QImage back = readWithQt(bmpFileFromDib(dib).value());
    ASSERT_EQ(back.size(), QSize(3, 2));
    // Alpha is compared too. The file holds 0 in each fourth byte, so this passes only when Qt
    // takes the picture as opaque.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.pixel(x, y), image.pixels[y * 3 + x]) << x << "," << y;
}

TEST(DibFromImage, alpha_survives_in_a_v5_header) {
    const Image image = makeImage(2, 1, {0x80FF0000, 0x00000000}, true);
    const std::vector<uint8_t> dib = dibFromImage(image).value();
    EXPECT_EQ(get32(dib, 0), 124u);
    EXPECT_EQ(get32(dib, 16), 3u);               // BI_BITFIELDS
    // The red, green and blue masks take bytes 40 to 51, so alpha's is at 52.
    EXPECT_EQ(get32(dib, 40 + 12), 0xFF000000u); // alpha mask
    // The masks are part of the 124-byte header; counting them again after it would shift the bits
    // by 12 or 16 bytes.
    EXPECT_EQ(readDibLayout(dib).value().bitsOffset, 124u);

    QImage back = readWithQt(bmpFileFromDib(dib).value());
    ASSERT_EQ(back.size(), QSize(2, 1));
    ASSERT_TRUE(back.hasAlphaChannel());
    // Gives straight, not premultiplied, channels whatever format Qt chose, so the
    // half-transparent red compares exactly.
    back = back.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(back.pixel(0, 0), 0x80FF0000u);
    // Colour means nothing at zero alpha, so only the alpha is checked.
    EXPECT_EQ(qAlpha(back.pixel(1, 0)), 0);
}

TEST(DibFromImage, refuses_empty_and_oversized_images_before_touching_pixels) {
    uint32_t one = 0;
    // One stack integer poses as the whole pixel array, so the size checks must come before any
    // pixel is read. The empty deleter keeps the shared pointer from freeing it.
    const std::shared_ptr<uint32_t[]> fake(&one, [](uint32_t*) {});
    EXPECT_FALSE(dibFromImage(Image{}).ok());
    EXPECT_FALSE(dibFromImage(Image{0, 5, fake, false}).ok());
    // 70000 * 70000 is 4.9 billion, more than 32 bits hold, so a pixel count wrapped to 32 bits
    // would look smaller than it is.
    const Result<std::vector<uint8_t>> huge = dibFromImage(Image{70000, 70000, fake, false});
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().kind, ErrorKind::TooManyPixels);
}

namespace {

struct Record {
    // Size of the whole record in 16-bit words, including the three that hold this size and the
    // function.
    uint32_t words;
    uint16_t function;
    size_t at; // offset of the record in the file
};

// Walks a metafile's records by their sizes; fails the test if a size runs past the file.
std::vector<Record> records(const std::vector<uint8_t>& wmf, size_t start) {
    std::vector<Record> out;
    size_t at = start;
    while (at + 6 <= wmf.size()) {
        const Record r{get32(wmf, at), uint16_t(get16(wmf, at + 4)), at};
        EXPECT_GE(r.words, 3u);
        // EXPECT_GE does not stop the walk, and a size of 0 would keep it on the same record for
        // ever.
        if (r.words < 3) break;
        out.push_back(r);
        at += size_t(r.words) * 2;
        if (r.function == 0) break;
    }
    // Catches both a record that overruns the file and bytes left over after the closing record.
    EXPECT_EQ(at, wmf.size());
    return out;
}

} // namespace

TEST(MetafileFromDib, one_stretchdib_record_at_the_dib_size) {
    for (size_t bitsSize : {size_t(24), size_t(25)}) { // an odd DIB is padded to whole words
        SCOPED_TRACE(bitsSize);
        const std::vector<uint8_t> dib = makeDib(40, 4, -2, 24, 0, 0, 0, 0, bitsSize);
        const std::vector<uint8_t> wmf = metafileFromDib(dib).value();

        EXPECT_EQ(get32(wmf, 0), 0x9AC6CDD7u);
        EXPECT_EQ(get16(wmf, 10), 4u); // bounding box right, bottom
        EXPECT_EQ(get16(wmf, 12), 2u);
        EXPECT_EQ(get16(wmf, 14), 96u);
        // The checksum is the XOR of the ten 16-bit words before it, bytes 0 to 19.
        uint32_t checksum = 0;
        for (size_t at = 0; at < 20; at += 2)
            checksum ^= get16(wmf, at);
        EXPECT_EQ(get16(wmf, 20), checksum);

        const size_t header = 22;
        EXPECT_EQ(get16(wmf, header + 0), 1u);
        EXPECT_EQ(get16(wmf, header + 2), 9u);
        // The size field counts words and leaves out the 22 bytes in front of this header.
        EXPECT_EQ(get32(wmf, header + 6) * 2, wmf.size() - header);

        // Records begin after the header's 9 words, 18 bytes.
        const std::vector<Record> list = records(wmf, header + 18);
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[0].function, 0x020B);
        EXPECT_EQ(list[1].function, 0x020C);
        EXPECT_EQ(get16(wmf, list[1].at + 6), 2u); // extent: height, then width
        EXPECT_EQ(get16(wmf, list[1].at + 8), 4u);
        EXPECT_EQ(list[2].function, 0x0F43);
        EXPECT_EQ(list[3].function, 0x0000);
        // With 24 bytes of bits this record takes 6 + 22 + 64 = 92 bytes, 46 words; with 25 it is
        // padded from 93 to 94, 47 words.
        EXPECT_EQ(get32(wmf, header + 12), list[2].words); // largest record

        const size_t p = list[2].at + 6;
        EXPECT_EQ(get32(wmf, p), 0x00CC0020u);
        // Heights are 2 although the DIB says -2: the record carries the row count, not the sign.
        const uint32_t expected[] = {0, 2, 4, 0, 0, 2, 4, 0, 0}; // usage, source h w y x, dest h w y x
        for (size_t i = 0; i < std::size(expected); ++i)
            EXPECT_EQ(get16(wmf, p + 4 + 2 * i), expected[i]) << i;
        // The DIB follows 4 bytes of operation code and nine 16-bit parameters, hence 22. It is
        // copied unchanged, negative height included.
        EXPECT_TRUE(std::equal(dib.begin(), dib.end(), wmf.begin() + long(p + 22)));
    }
}

TEST(MetafileFromDib, refuses_sides_past_sixteen_bits) {
    // 32768 is the first side that a signed 16-bit field cannot hold; 32767, checked below, is the
    // last that passes.
    for (int width : {32768, 40000}) {
        const Result<std::vector<uint8_t>> r = metafileFromDib(makeDib(40, width, 1, 1, 0, 0, 2, 0, 4));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, ErrorKind::TooManyPixels);
    }
    EXPECT_TRUE(metafileFromDib(makeDib(40, 32767, 1, 1, 0, 0, 2, 0, 4)).ok());
}
