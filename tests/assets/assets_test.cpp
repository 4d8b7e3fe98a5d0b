// The program carries the checked-in files unchanged, and its own picture facility reads them as what they
// are meant to be.

#include "assets/assets.h"
#include "pictures/load.h"
#include "pictures/qt/qt_pictures.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

namespace {
namespace assets = orvane::assets;
namespace pictures = orvane::pictures;
using pictures::Image;
using pictures::Picture;
using pictures::PictureKind;

// Decoded as the program decodes them.
std::shared_ptr<const Picture> decoded(const QByteArray& bytes) {
    auto result = pictures::decodePicture(
        {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())});
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return result.ok() ? std::make_shared<const Picture>(std::move(result).value()) : nullptr;
}

QByteArray checkedIn(const char* name) {
    QFile file(QStringLiteral(ORVANE_ASSETS_DIR "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

uint32_t pixel(const Image& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
}

TEST(Assets, embedded_bytes_are_the_checked_in_files) {
    const struct {
        const char* name;
        QByteArray embedded;
    } cases[] = {{"eye.ico", assets::eyeIcon()},
                 {"tick.ico", assets::tickIcon()},
                 {"portrait.dib", assets::portrait()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = checkedIn(c.name);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(c.embedded, file);
    }
}

// The 16 colours of the standard palette, as opaque pixels.
const std::set<uint32_t> standardColours = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

TEST(Assets, the_eye_is_an_opaque_sixteen_colour_icon_on_white) {
    const auto eye = decoded(assets::eyeIcon());
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->kind, PictureKind::Icon);
    ASSERT_EQ(eye->images.size(), 1u);
    const Image& image = eye->images[0];
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.bitCount, 4);
    EXPECT_FALSE(image.hasAlpha);
    std::set<uint32_t> used;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            used.insert(pixel(image, x, y));
    for (uint32_t c : used)
        EXPECT_TRUE(standardColours.count(c)) << std::hex << c;
    // White ground; black, both greys, blue and teal drawn on it.
    EXPECT_EQ(pixel(image, 0, 0), 0xFFFFFFFFu);
    for (uint32_t c : {0xFF000000u, 0xFF808080u, 0xFFC0C0C0u, 0xFF0000FFu, 0xFF008080u})
        EXPECT_TRUE(used.count(c)) << std::hex << c;
}

TEST(Assets, the_tick_is_black_and_rises_to_the_right_on_a_transparent_ground) {
    const auto tick = decoded(assets::tickIcon());
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->kind, PictureKind::Icon);
    ASSERT_EQ(tick->images.size(), 1u);
    const Image& image = tick->images[0];
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.bitCount, 4);
    EXPECT_TRUE(image.hasAlpha);
    // Every pixel is either clear or black; the stroke's ends: the left one low, the right one high.
    int leftmost = 32, rightmost = -1, leftY = 0, rightY = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = pixel(image, x, y);
            if (p >> 24 == 0) continue;
            ASSERT_EQ(p, 0xFF000000u) << x << "," << y;
            if (x < leftmost) leftmost = x, leftY = y;
            if (x > rightmost) rightmost = x, rightY = y;
        }
    EXPECT_EQ(pixel(image, 0, 0) >> 24, 0u);
    EXPECT_LT(leftmost, 8);
    EXPECT_GT(rightmost, 24);
    EXPECT_LT(rightY, leftY - 8);
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

TEST(Assets, the_portrait_is_an_uncompressed_eight_bit_picture_with_a_full_palette) {
    const auto portrait = decoded(assets::portrait());
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->width, 166);
    EXPECT_EQ(portrait->height, 264);
    ASSERT_EQ(portrait->images.size(), 1u);
    const Image& image = portrait->images[0];
    EXPECT_EQ(image.bitCount, 8);
    EXPECT_FALSE(image.hasAlpha);
    // The packed DIB as stored: a 40-byte header, BI_RGB, 256 palette entries, then the rows.
    ASSERT_NE(portrait->dib, nullptr);
    const std::vector<uint8_t>& dib = *portrait->dib;
    ASSERT_GE(dib.size(), 40u);
    EXPECT_EQ(le32(dib, 0), 40u);
    EXPECT_EQ(le32(dib, 16), 0u);   // BI_RGB
    EXPECT_EQ(le32(dib, 32), 256u); // colours used
    EXPECT_EQ(dib.size(), 40u + 256 * 4 + 168u * 264);
    // A picture, not a flat field: many of the palette's colours are on it.
    std::set<uint32_t> used;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            used.insert(pixel(image, x, y));
    EXPECT_GT(used.size(), 200u);
}

} // namespace
