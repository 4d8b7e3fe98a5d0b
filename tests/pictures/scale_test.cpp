// Smooth scaling without Qt: the area average down, bilinear up, alpha weighted, the preview's look.
#include "pictures/qt/qt_pictures.h"
#include "pictures/scale.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orvane::pictures {
namespace {

Image pictureOf(int width, int height, std::vector<uint32_t> values) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels = allocatePixels(values.size());
    std::copy(values.begin(), values.end(), image.pixels.get());
    image.hasAlpha = std::any_of(values.begin(), values.end(), [](uint32_t v) { return (v >> 24) != 0xFF; });
    return image;
}

std::vector<uint32_t> scaled(const Image& source, int width, int height) {
    auto result = scaleImage(source, width, height);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    if (!result.ok()) return {};
    EXPECT_EQ(result.value().width, width);
    EXPECT_EQ(result.value().height, height);
    return std::vector<uint32_t>(result.value().pixels.get(), result.value().pixels.get() + width * height);
}

TEST(ScaleImage, shrinking_averages_the_area_each_pixel_covers) {
    // Grey levels 0, 30, 60, 90 in a row: halved, each output pixel is the mean of two; to three, of 4/3.
    const Image row = pictureOf(4, 1, {0xFF000000, 0xFF1E1E1E, 0xFF3C3C3C, 0xFF5A5A5A});
    EXPECT_EQ(scaled(row, 2, 1), (std::vector<uint32_t>{0xFF0F0F0F, 0xFF4B4B4B}));
    // (0*3 + 30*1)/4 = 7.5, (30*2 + 60*2)/4 = 45, (60*1 + 90*3)/4 = 82.5
    EXPECT_EQ(scaled(row, 3, 1), (std::vector<uint32_t>{0xFF080808, 0xFF2D2D2D, 0xFF535353}));
    // Both ways at once: a 2 x 2 block to one pixel.
    const Image block = pictureOf(2, 2, {0xFF000000, 0xFF282828, 0xFF505050, 0xFF787878});
    EXPECT_EQ(scaled(block, 1, 1), (std::vector<uint32_t>{0xFF3C3C3C}));
    // A row too wide for a table of taps: the same averages, worked out as they go.
    const int wide = 4'200'000;
    std::vector<uint32_t> halves(wide, 0xFF000000);
    std::fill(halves.begin() + wide / 2, halves.end(), 0xFFC8C8C8);
    EXPECT_EQ(scaled(pictureOf(wide, 1, halves), 4, 1),
              (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFFC8C8C8, 0xFFC8C8C8}));
}

TEST(ScaleImage, growing_interpolates_between_centres_and_keeps_the_ends) {
    const Image pair = pictureOf(2, 1, {0xFF000000, 0xFF646464});
    // Output centres at source -0.25 (clamped), 0.25, 0.75, 1.25 (clamped).
    EXPECT_EQ(scaled(pair, 4, 1), (std::vector<uint32_t>{0xFF000000, 0xFF191919, 0xFF4B4B4B, 0xFF646464}));
    const Image column = pictureOf(1, 2, {0xFF000000, 0xFF646464});
    EXPECT_EQ(scaled(column, 1, 4), (std::vector<uint32_t>{0xFF000000, 0xFF191919, 0xFF4B4B4B, 0xFF646464}));
}

TEST(ScaleImage, a_transparent_pixel_gives_no_colour_to_its_neighbours) {
    // Clear red beside opaque blue: half covered, and all of the colour is the blue's.
    const Image pair = pictureOf(2, 1, {0x00FF0000, 0xFF0000FF});
    EXPECT_EQ(scaled(pair, 1, 1), (std::vector<uint32_t>{0x800000FF}));
    auto grown = scaleImage(pair, 4, 1);
    ASSERT_TRUE(grown.ok());
    EXPECT_TRUE(grown.value().hasAlpha);
    EXPECT_EQ(grown.value().pixels[1], 0x400000FFu);
    EXPECT_EQ(grown.value().pixels[0], 0u); // fully clear stays clear black
    // An opaque picture stays opaque.
    auto opaque = scaleImage(pictureOf(3, 1, {0xFF123456, 0xFF654321, 0xFFABCDEF}), 2, 5);
    ASSERT_TRUE(opaque.ok());
    EXPECT_FALSE(opaque.value().hasAlpha);
}

TEST(ScaleImage, the_same_size_shares_the_pixels_and_bad_sizes_are_refused) {
    const Image image = pictureOf(2, 1, {0xFF000000, 0xFF646464});
    auto same = scaleImage(image, 2, 1);
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(same.value().pixels.get(), image.pixels.get());
    EXPECT_FALSE(scaleImage(image, 0, 4).ok());
    EXPECT_FALSE(scaleImage(Image{}, 4, 4).ok());
    auto huge = scaleImage(image, 70000, 70000);
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().kind, ErrorKind::TooManyPixels);
}

// A picture with edges, gradients and partly transparent parts: what a preview shows.
Image testCard(int width, int height) {
    std::vector<uint32_t> values;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t alpha = (x / 7 + y / 5) % 3 == 0 ? 0xFF : (x * 255 / width) & 0xFF;
            values.push_back(alpha << 24 | uint32_t(x * 255 / width) << 16 | uint32_t(y * 255 / height) << 8 |
                             ((x ^ y) & 1 ? 0xFF : 0x20));
        }
    return pictureOf(width, height, values);
}

int premultiplied(uint32_t argb, int shift) {
    return int((argb >> shift) & 0xFF) * int(argb >> 24) / 255;
}

TEST(ScaleImage, looks_as_qt_smooth_scaling_of_the_preview) {
    const Image card = testCard(61, 37);
    const QImage qtSource = qt::toQImage(card).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{20, 11}, Case{7, 3}, Case{150, 90}, Case{30, 80}}) {
        const QImage want =
            qtSource.scaled(c.width, c.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
        const std::vector<uint32_t> got = scaled(card, c.width, c.height);
        ASSERT_EQ(got.size(), size_t(c.width * c.height));
        // Qt works in 8-bit fixed point on premultiplied pixels: compared as they show, premultiplied.
        int worst = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint32_t a = got[size_t(y) * c.width + x], b = want.pixel(x, y);
                worst = std::max(worst, std::abs(int(a >> 24) - int(b >> 24)));
                for (int shift = 0; shift < 24; shift += 8)
                    worst = std::max(worst, std::abs(premultiplied(a, shift) - premultiplied(b, shift)));
            }
        EXPECT_LE(worst, 4) << c.width << " x " << c.height;
    }
}

} // namespace
} // namespace orvane::pictures
