// PNG and JPEG streams as bitmaps and icons embed them, decoded in the core; PNG written for speed.
#include "pictures/codecs.h"
#include "pictures/export/png_file.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <zlib.h>

#include <span>
#include <vector>

namespace orvane::pictures {
namespace {

// Qt serves as an independent encoder, so the decoders under test are fed streams that the
// project's own writer had no part in.
std::vector<uint8_t> encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The CRC that PNG chunks carry, worked out bit by bit from the low end. 0u - (crc & 1) is all
// ones when the bit about to be shifted out is set and zero otherwise, so the polynomial is mixed
// in just for set bits without a branch.
uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// PNG stores its numbers with the high byte first, so the shifts run from 24 down to 0.
void put32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// A PNG file of one IDAT holding the given filtered scan lines (each led by its filter byte).
std::vector<uint8_t> pngFile(uint32_t width, uint32_t height, uint8_t colourType, bool interlaced,
                             const std::vector<uint8_t>& scanLines) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one chunk to png. The length counts the data alone, while the CRC covers the type
    // and the data, which is why start is taken after the length has been written.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32be(png, uint32_t(data.size()));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        put32be(png, crc32(png.data() + start, png.size() - start));
    };
    std::vector<uint8_t> ihdr;
    put32be(ihdr, width);
    put32be(ihdr, height);
    ihdr.insert(ihdr.end(), {8, colourType, 0, 0, uint8_t(interlaced ? 1 : 0)});
    chunk("IHDR", ihdr);
    // compressBound gives the worst case, and compress then lowers size to what it really used.
    // Without the resize below, the unused tail would go into the IDAT chunk as stray bytes.
    uLongf size = compressBound(uLong(scanLines.size()));
    std::vector<uint8_t> idat(size);
    EXPECT_EQ(compress(idat.data(), &size, scanLines.data(), uLong(scanLines.size())), Z_OK);
    idat.resize(size);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return png;
}

// values holds the pixels row by row as 0xAARRGGBB and must have width * height of them, since the
// buffer is sized from the list and not from the dimensions.
Image pictureOf(int width, int height, std::vector<uint32_t> values, bool hasAlpha) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels = allocatePixels(values.size());
    std::copy(values.begin(), values.end(), image.pixels.get());
    image.hasAlpha = hasAlpha;
    return image;
}

TEST(Codecs, png_keeps_straight_alpha_and_reports_its_depth) {
    QImage rgba(2, 1, QImage::Format_ARGB32);
    rgba.setPixel(0, 0, 0x80FF0000);
    rgba.setPixel(1, 0, 0x00000000);
    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.fill(0xFF00FF00);
    struct Case {
        const char* name;
        QImage source;
        int bitCount;
        bool hasAlpha;
    };
    const Case cases[] = {{"rgba", rgba, 32, true}, {"rgb", rgb, 24, false}};
    for (const Case& c : cases) {
        auto result = decodePng(encoded(c.source, "PNG"));
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error().message;
        const Image& image = result.value();
        EXPECT_EQ(image.width, 2) << c.name;
        EXPECT_EQ(image.bitCount, c.bitCount) << c.name;
        EXPECT_EQ(image.hasAlpha, c.hasAlpha) << c.name;
        for (int x = 0; x < 2; ++x) {
            // Under zero alpha the colour is invisible, so just the alpha is compared there;
            // pixels with some alpha must match in full, which also rules out premultiplied
            // colours.
            const uint32_t want = c.source.pixel(x, 0);
            if (want >> 24)
                EXPECT_EQ(image.pixels[x], want) << c.name;
            else
                EXPECT_EQ(image.pixels[x] >> 24, 0u) << c.name;
        }
    }
}

TEST(Codecs, jpeg_decodes_opaque) {
    QImage source(16, 8, QImage::Format_RGB32);
    source.fill(0xFF808080);
    auto result = decodeJpeg(encoded(source, "JPEG"));
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result.value().width, 16);
    EXPECT_EQ(result.value().height, 8);
    EXPECT_FALSE(result.value().hasAlpha);
    // JPEG is lossy, so even a flat grey gets a few levels of tolerance.
    EXPECT_NEAR(int(result.value().pixels[0] & 0xFF), 0x80, 3);
}

TEST(Codecs, bad_and_huge_data_are_refused) {
    QImage small(4, 4, QImage::Format_ARGB32);
    small.fill(0xFF000000);
    std::vector<uint8_t> huge = encoded(small, "PNG");
    // IHDR's width and height (big-endian) at 16 and 20, then its CRC over type and data at 29.
    for (int at : {16, 20}) {
        // 70000 is 0x00011170, written high byte first.
        huge[at] = 0;
        huge[at + 1] = 0x01;
        huge[at + 2] = 0x11;
        huge[at + 3] = 0x70; // 70000
    }
    // The CRC runs over 4 bytes of type and 13 of data from offset 12. It is made to fit the new
    // size, so that the refusal comes from the size and not from a damaged chunk.
    const uint32_t crc = crc32(huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
    std::vector<uint8_t> cut = encoded(small, "PNG");
    // The signature, length, type and data of IHDR take 8 + 4 + 4 + 13 = 29 bytes, so this cut
    // leaves one byte of its CRC.
    cut.resize(30);
    // The signature is right and what follows is not, so a check of the first eight bytes alone
    // would let this through.
    const std::vector<uint8_t> noise = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3, 4};

    auto tooLarge = decodePng(huge);
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_EQ(tooLarge.error().kind, ErrorKind::TooManyPixels);
    EXPECT_EQ(tooLarge.error().message, "picture too large: 70000 \u00d7 70000 pixels");
    for (const auto& bytes : {cut, noise}) {
        auto result = decodePng(bytes);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, ErrorKind::Corrupt);
    }
    auto notJpeg = decodeJpeg(noise);
    ASSERT_FALSE(notJpeg.ok());
    EXPECT_EQ(notJpeg.error().message, "the embedded JPEG data is damaged");
}

TEST(Codecs, interlaced_png_passes_land_on_their_pixels) {
    // 2 x 2 RGB in Adam7: pass 1 holds (0,0), pass 6 (1,0), pass 7 the second row.
    const std::vector<uint8_t> passes = {0, 10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 100, 110, 120};
    auto result = decodePng(pngFile(2, 2, 2, true, passes));
    ASSERT_TRUE(result.ok()) << result.error().message;
    const Image& image = result.value();
    EXPECT_EQ(image.pixels[0], 0xFF0A141Eu);
    EXPECT_EQ(image.pixels[1], 0xFF28323Cu);
    EXPECT_EQ(image.pixels[2], 0xFF46505Au);
    EXPECT_EQ(image.pixels[3], 0xFF646E78u);
    EXPECT_FALSE(image.hasAlpha);
}

// Where a JPEG marker (FF code) starts.
size_t markerAt(const std::vector<uint8_t>& jpeg, uint8_t code) {
    // The bound keeps the eight bytes after the match inside the vector, which lets withSize patch
    // up to sof + 8. When nothing matches, the failure is recorded but the test goes on with
    // position 0.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
    ADD_FAILURE() << "no marker " << int(code);
    return 0;
}

TEST(Codecs, jpeg_sizes_past_the_caps_and_cut_streams_fail_cleanly) {
    QImage source(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
    const std::vector<uint8_t> jpeg = encoded(source, "JPEG");
    // C0 opens the frame header, which holds the picture's size, and DA opens the scan, which
    // holds the compressed pixels.
    const size_t sof = markerAt(jpeg, 0xC0), scan = markerAt(jpeg, 0xDA);
    // Copies the stream and changes just the stated size. After the marker (2 bytes), the length
    // (2) and the precision (1) comes the height at offset 5 and then the width at 7, both high
    // byte first.
    auto withSize = [&](uint16_t width, uint16_t height) {
        std::vector<uint8_t> bytes = jpeg;
        bytes[sof + 5] = uint8_t(height >> 8), bytes[sof + 6] = uint8_t(height);
        bytes[sof + 7] = uint8_t(width >> 8), bytes[sof + 8] = uint8_t(width);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ErrorKind kind;
        const char* message;
    };
    // The two large sizes need different answers: 65000 x 65000 is over the pixel cap, while 8000
    // x 8000, 64 million pixels, is under it and has to be refused because so few bytes cannot
    // fill it. The cut at sof + 12 falls within the frame header, just after the size.
    const Case cases[] = {
        {"over the pixel cap", withSize(65000, 65000), ErrorKind::TooManyPixels,
         "picture too large: 65000 \u00d7 65000 pixels"},
        {"far more pixels than bytes", withSize(8000, 8000), ErrorKind::Corrupt,
         "the embedded JPEG data is too short for a 8000 \u00d7 8000 picture"},
        {"cut before the scan", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(sof) + 12),
         ErrorKind::Corrupt, "the embedded JPEG data is damaged"},
        {"zero width", withSize(0, 64), ErrorKind::Corrupt, "the embedded JPEG data is damaged"},
    };
    for (const Case& c : cases) {
        auto result = decodeJpeg(c.bytes);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().kind, c.kind) << c.name;
        EXPECT_EQ(result.error().message, c.message) << c.name;
    }
    // Cut inside the scan: libjpeg pads the rest, as viewers show such a file; the rows read are kept.
    auto cut = decodeJpeg(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(scan + jpeg.size()) / 2));
    ASSERT_TRUE(cut.ok()) << cut.error().message;
    EXPECT_EQ(cut.value().width, 64);
    // The cut lies halfway between the scan's start and the end of the stream, so the top left
    // pixel was coded well before it and must equal the one from the whole stream.
    auto whole = decodeJpeg(jpeg);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(cut.value().pixels[0], whole.value().pixels[0]);
}

// Written in one piece unless wholeBytes is smaller, then in bands of stripBytes.
std::vector<uint8_t> written(const Image& image, size_t wholeBytes = size_t(32) << 20,
                             size_t stripBytes = size_t(4) << 20) {
    // Gathers the pieces handed to the sink into one file. A wholeBytes of 0 makes even a tiny
    // picture take the path through bands.
    std::vector<uint8_t> bytes;
    const Status status = detail::writePng(
        image,
        [&](std::span<const uint8_t> piece) {
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            return true;
        },
        wholeBytes, stripBytes);
    EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error().message);
    return bytes;
}

// width x height pixels cycling through colours 0 .. colours - 1 of a spread, the first transparent ones
// fully so (with their colour bits kept), the rest opaque unless partial.
Image withColours(int width, int height, uint32_t colours, uint32_t transparent, bool partial = false) {
    std::vector<uint32_t> values(size_t(width) * size_t(height));
    for (size_t i = 0; i < values.size(); ++i) {
        // The step of 7 and the shift by one on a new row spread the colours about. For 257
        // colours in rows of 257 pixels a single row meets them all, as 7 and 257 share no factor.
        const uint32_t k = uint32_t((i * 7 + i / size_t(width)) % colours);
        const uint32_t alpha = k < transparent ? 0 : partial && k == colours - 1 ? 0x80 : 0xFF;
        // Multiplying by an odd number and keeping 24 bits maps different k to different colours,
        // so the picture has no fewer colours than the k values it uses.
        values[i] = alpha << 24 | (k * 0x9E3779B1u & 0xFFFFFF);
    }
    return pictureOf(width, height, values, transparent > 0 || partial);
}

TEST(PngFile, written_pixels_read_back_exactly_here_and_in_qt) {
    struct Case {
        const char* name;
        Image image;
        int colourType, bitDepth; // IHDR's
    };
    // Up to 256 colours with alpha of 0 or 255 give a palette (type 3) at the smallest depth that
    // can number them: 2 colours take 1 bit, 4 take 2, 16 take 4, and 17 already need 8. Colour
    // 257 forces plain RGB (type 2), and a single partly transparent colour forces RGBA (type 6)
    // however few there are.
    const Case cases[] = {
        {"partial alpha",
         pictureOf(3, 2, {0x80FF0000, 0x00000000, 0xFF00FF00, 0x01020304, 0xFFFFFFFF, 0x7F7F7F7F}, true), 6,
         8},
        {"few colours with one partly transparent", withColours(5, 3, 3, 0, true), 6, 8},
        {"opaque, 257 colours", withColours(257, 2, 257, 0), 2, 8},
        {"alpha kept but every pixel opaque", pictureOf(3, 1, {0xFF000000, 0xFFFFFFFF, 0xFF000000}, true), 3,
         1},
        {"two colours, one transparent, odd width", withColours(13, 3, 2, 1), 3, 1},
        {"four colours", withColours(7, 5, 4, 2), 3, 2},
        {"sixteen colours", withColours(9, 4, 16, 3), 3, 4},
        {"seventeen colours", withColours(5, 9, 17, 0), 3, 8},
        {"256 colours, half transparent", withColours(37, 11, 256, 128), 3, 8},
        {"one colour", pictureOf(1, 1, {0xFF123456}, false), 3, 1},
    };
    for (const Case& c : cases) {
        // Compressed at once, through zlib in one band as the largest pictures are, and in bands of a row.
        const struct {
            const char* how;
            size_t wholeBytes, stripBytes;
        } ways[] = {
            {"", size_t(32) << 20, 0}, {", in one band", 0, size_t(4) << 20}, {", a band a row", 0, 1}};
        for (const auto& way : ways) {
            const std::string name = std::string(c.name) + way.how;
            const std::vector<uint8_t> png = written(c.image, way.wholeBytes, way.stripBytes);
            ASSERT_GT(png.size(), 26u) << name;
            // IHDR's data starts at 16, after the signature, length and type; width and height
            // fill eight bytes, so the depth is at 24 and the colour type at 25.
            EXPECT_EQ(png[25], c.colourType) << name;
            EXPECT_EQ(png[24], c.bitDepth) << name;
            auto back = decodePng(png);
            ASSERT_TRUE(back.ok()) << name << ": " << back.error().message;
            // Qt reads the same bytes as a second opinion: a mistake shared by this project's
            // writer and reader would cancel out in the check of back alone.
            QImage qt;
            ASSERT_TRUE(qt.loadFromData(png.data(), int(png.size()), "PNG")) << name;
            qt = qt.convertToFormat(QImage::Format_ARGB32);
            for (int i = 0; i < c.image.width * c.image.height; ++i) {
                // The match is exact even where alpha is 0, so the colour bits of transparent
                // pixels have to survive the palette as well.
                EXPECT_EQ(back.value().pixels[i], c.image.pixels[i]) << name << " pixel " << i;
                EXPECT_EQ(qt.pixel(i % c.image.width, i / c.image.width), c.image.pixels[i])
                    << name << " " << i;
            }
        }
    }
}

// The data of a PNG's IDAT chunks, one piece each.
std::vector<std::span<const uint8_t>> idatChunks(const std::vector<uint8_t>& png) {
    std::vector<std::span<const uint8_t>> chunks;
    // Starts past the 8-byte signature. A chunk takes 12 bytes besides its data: length, type and
    // CRC. The spans point into png, which has to outlive them.
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length =
            size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) chunks.emplace_back(png.data() + at + 8, length);
        at += 12 + length;
    }
    return chunks;
}

// The zlib stream of a PNG: its IDAT chunks' data, put together.
std::vector<uint8_t> idatStream(const std::vector<uint8_t>& png) {
    // Chunk borders may fall anywhere in the compressed data, so the pieces mean something just
    // when joined in file order.
    std::vector<uint8_t> stream;
    for (std::span<const uint8_t> chunk : idatChunks(png))
        stream.insert(stream.end(), chunk.begin(), chunk.end());
    return stream;
}

// Bands of a few rows, several compressed at once, each primed with the rows before it: noise whose rows
// repeat every five, so that matches reach back across bands, reads back, and zlib finds the stream whole
// and its checksum right.
TEST(PngFile, a_picture_written_in_many_bands_reads_back) {
    constexpr int kWidth = 600, kHeight = 400;
    std::vector<uint32_t> noise(size_t(kWidth) * kHeight);
    uint32_t x = 1;
    // The first five rows, 3000 pixels, come from a generator and hardly compress; a later pixel
    // copies the one five rows above it. Alpha is forced to 0xFF, so the picture is written as
    // RGB.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] =
            i < size_t(kWidth) * 5 ? (x = x * 1664525u + 1013904223u) | 0xFF000000u : noise[i - kWidth * 5];
    const Image image = pictureOf(kWidth, kHeight, noise, false);
    // The strip sizes are about 7 rows, about 40 rows, and more than the whole picture, which
    // gives a single band.
    for (size_t stripBytes : {size_t(kWidth) * 3 * 7, size_t(kWidth) * 3 * 40, size_t(4) << 20}) {
        const std::vector<uint8_t> png = written(image, 0, stripBytes);
        auto back = decodePng(png);
        ASSERT_TRUE(back.ok()) << stripBytes << ": " << back.error().message;
        EXPECT_TRUE(std::equal(noise.begin(), noise.end(), back.value().pixels.get())) << stripBytes;
        const std::vector<uint8_t> stream = idatStream(png);
        // A row is a filter byte and 600 * 3 colour bytes, 1801 in all, so the stream must unpack
        // to exactly 400 * 1801 = 720400 bytes. A longer one would not fit the buffer and
        // uncompress would fail.
        std::vector<uint8_t> rows(size_t(kHeight) * (kWidth * 3 + 1));
        uLongf size = uLongf(rows.size());
        EXPECT_EQ(uncompress(rows.data(), &size, stream.data(), uLong(stream.size())), Z_OK) << stripBytes;
        EXPECT_EQ(size, rows.size()) << stripBytes;
    }
}

// A picture over 1 MB of rows: in bands when a write may use threads, in one piece when it has one, and the
// same pixels either way.
TEST(PngFile, a_write_with_one_thread_compresses_in_one_piece_and_with_more_in_bands) {
    // 500 rows of 700 * 3 + 1 bytes make 1050500, just over the 1048576 of 1 MB.
    std::vector<uint32_t> noise(700 * 500);
    uint32_t x = 7;
    for (uint32_t& p : noise)
        p = (x = x * 1664525u + 1013904223u) | 0xFF000000u;
    const Image image = pictureOf(700, 500, noise, false);
    for (unsigned threads : {1u, 4u}) {
        setPngThreads(threads);
        std::vector<uint8_t> png;
        ASSERT_TRUE(writePng(image, [&](std::span<const uint8_t> piece) {
                        png.insert(png.end(), piece.begin(), piece.end());
                        return true;
                    }).ok());
        // The number of IDAT chunks shows which way was taken: more than one for bands, a single
        // one for one piece.
        EXPECT_EQ(idatChunks(png).size() > 1, threads > 1) << threads;
        auto back = decodePng(png);
        ASSERT_TRUE(back.ok()) << threads;
        EXPECT_TRUE(std::equal(noise.begin(), noise.end(), back.value().pixels.get())) << threads;
    }
    // The thread count is not an argument of writePng but a setting that stays in force after the
    // call, so it is set to 0 again for the tests that follow.
    setPngThreads(0);
}

TEST(PngFile, a_refusing_sink_ends_the_write_with_an_error) {
    const Image image = pictureOf(2, 1, {0xFF000000, 0xFFFFFFFF}, false);
    const size_t whole = written(image).size();
    // The limits stop the write at different stages: at the first piece, once the 8 bytes of a
    // signature would be used up, and about halfway through the file.
    for (size_t allowed : {size_t(0), size_t(8), whole / 2}) {
        size_t taken = 0, callsAfterRefusal = 0;
        bool refused = false;
        const Status status = writePng(image, [&](std::span<const uint8_t> piece) {
            if (refused) ++callsAfterRefusal;
            // Sets the flag and returns false in one expression. A piece that would pass the limit
            // is refused whole and adds nothing to taken.
            if (taken + piece.size() > allowed) return !(refused = true);
            taken += piece.size();
            return true;
        });
        ASSERT_FALSE(status.ok()) << allowed;
        EXPECT_EQ(status.error().kind, ErrorKind::CannotWrite);
        // After one refusal the writer must stop calling the sink, not merely report the error at
        // the end.
        EXPECT_EQ(callsAfterRefusal, 0u) << allowed;
    }
    // A default image has no pixels to write, so the error is due even though this sink takes
    // everything.
    EXPECT_FALSE(writePng(Image{}, [](std::span<const uint8_t>) { return true; }).ok());
}

} // namespace
} // namespace orvane::pictures
