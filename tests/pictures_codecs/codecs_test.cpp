// PNG and JPEG streams as bitmaps and icons embed them, decoded in the core; PNG written for speed.
#include "pictures/codecs.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace orvane::pictures {
namespace {

// The buffer writes into bytes, so the vector is built only after save has returned. A failed save
// is recorded without stopping the test, because ASSERT macros can't be used in a function that
// returns a value.
std::vector<uint8_t> encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Computes the CRC that PNG chunks carry, low bit first, starting from all ones and inverted at
// the end. 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
// polynomial is applied without a branch.
uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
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
            const uint32_t want = c.source.pixel(x, 0);
            // Half-transparent red must come back as 0x80FF0000; a colour multiplied by its alpha
            // would have red near 0x80 and fail. A fully transparent pixel shows no colour, so
            // only its alpha is compared.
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
    // JPEG is lossy, so the grey may drift: 0x80 is 128, and a blue value from 125 to 131 passes.
    EXPECT_NEAR(int(result.value().pixels[0] & 0xFF), 0x80, 3);
}

TEST(Codecs, bad_and_huge_data_are_refused) {
    QImage small(4, 4, QImage::Format_ARGB32);
    small.fill(0xFF000000);
    std::vector<uint8_t> huge = encoded(small, "PNG");
    // IHDR's width and height (big-endian) at 16 and 20, then its CRC over type and data at 29.
    for (int at : {16, 20}) {
        huge[at] = 0;
        huge[at + 1] = 0x01;
        huge[at + 2] = 0x11;
        huge[at + 3] = 0x70; // 70000
    }
    // The 17 bytes are the chunk's 4-byte type and 13 bytes of data. With a stale CRC the file
    // could be refused as damaged, while the test wants the refusal to be for its size.
    const uint32_t crc = crc32(huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
    std::vector<uint8_t> cut = encoded(small, "PNG");
    // IHDR's CRC fills bytes 29 to 32, so 30 bytes end one byte into it, before any pixel data.
    cut.resize(30);
    // A whole PNG signature, then four bytes: too few for a chunk's length and type.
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

} // namespace
} // namespace orvane::pictures
