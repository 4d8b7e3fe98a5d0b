#include "pictures/qt/qt_pictures.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace orvane::pictures {
namespace {

Image solidImage(int width, int height, uint32_t argb) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels = allocatePixels(size_t(width) * height);
    for (int i = 0; i < width * height; ++i)
        image.pixels[i] = argb;
    image.hasAlpha = (argb >> 24) != 0xFF;
    return image;
}

TEST(ToQImage, shares_the_pixels_and_keeps_them_alive) {
    QImage view;
    const uint32_t* pixels = nullptr;
    {
        Image image = solidImage(3, 2, 0x80112233);
        pixels = image.pixels.get();
        view = qt::toQImage(image);
    }
    ASSERT_EQ(view.format(), QImage::Format_ARGB32);
    EXPECT_EQ(view.size(), QSize(3, 2));
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(view.constBits()), pixels);
    EXPECT_EQ(view.pixel(2, 1), 0x80112233u); // still there after the Image went

    // A write goes to a copy of the QImage's own, never into the shared pixels.
    Image image = solidImage(1, 1, 0xFF000000);
    QImage copy = qt::toQImage(image);
    copy.setPixel(0, 0, 0xFFFFFFFF);
    EXPECT_EQ(image.pixels[0], 0xFF000000u);
    EXPECT_TRUE(qt::toQImage(Image{}).isNull());
}

} // namespace
} // namespace orvane::pictures
