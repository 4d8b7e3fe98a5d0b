// The picture display fills its box with its picture; the picture box takes its picture's size.

#include "forms/controls.h"
#include "forms/form.h"
#include "forms/picture_display.h"
#include "pictures/load.h"
#include "pictures/picture.h"
#include "tests/support/picture_fixtures.h"

#include <gtest/gtest.h>

namespace {
using namespace orvane;
using namespace orvane::forms;

// A 2 x 2 picture: red, green / blue, white.
std::shared_ptr<const pictures::Picture> fourColours() {
    auto p = std::make_shared<pictures::Picture>();
    p->width = p->height = 2;
    pictures::Image image{.width = 2, .height = 2, .pixels = pictures::allocatePixels(4)};
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    std::copy(std::begin(colours), std::end(colours), image.pixels.get());
    p->images.push_back(image);
    return p;
}

constexpr FormSettings settings{.width = 3000, .height = 3000, .backColor = 0x808080};
constexpr Control rows[] = {
    pictureDisplay("Framed", 150, 150, 600, 900).bordered(),
    pictureDisplay("Bare", 900, 150, 300, 300),
    pictureBox("Box", 1500, 1500, 150, 150, 0).back(0x00FF00),
};

TEST(PictureDisplay, scales_the_picture_to_fill_its_box_inside_the_border) {
    Form form(settings, rows);
    auto* framed = form.control<PictureDisplay>("Framed");
    auto* bare = form.control<PictureDisplay>("Bare");
    framed->setPicture(fourColours());
    bare->setPicture(fourColours());
    EXPECT_EQ(framed->geometry(), QRect(10, 10, 40, 60)); // the box keeps its size
    const QImage f = framed->grab().toImage();
    const QRgb border = framed->palette().color(QPalette::WindowText).rgb();
    // Inside the 1 px border the 38 x 58 area holds four quarters.
    struct Probe {
        int x, y;
        QRgb colour;
    } probes[] = {{0, 0, border},      {39, 59, border},     {1, 1, 0xFFFF0000}, {38, 1, 0xFF00FF00},
                  {1, 58, 0xFF0000FF}, {38, 58, 0xFFFFFFFF}, {5, 8, 0xFFFF0000}, {33, 50, 0xFFFFFFFF}};
    for (const Probe& p : probes)
        EXPECT_EQ(f.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    // Smooth scaling: where the quarters meet, their colours blend.
    const QRgb middle = f.pixel(19, 29);
    EXPECT_NE(middle, 0xFFFF0000u);
    EXPECT_NE(middle, 0xFFFFFFFFu);
    EXPECT_GT(qRed(middle), 0x40);
    EXPECT_GT(qBlue(middle), 0x40);
    const QImage b = bare->grab().toImage();
    EXPECT_EQ(b.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(b.pixel(19, 19), 0xFFFFFFFFu);

    framed->setPicture(nullptr); // emptied: only the border and what is behind
    EXPECT_EQ(framed->picture(), nullptr);
}

TEST(PictureDisplay, scales_once_per_picture_not_on_every_paint) {
    Form form(settings, rows);
    auto* bare = form.control<PictureDisplay>("Bare");
    bare->setPicture(fourColours());
    const qint64 scaled = bare->scaledImage().cacheKey();
    bare->grab();
    bare->grab();
    EXPECT_EQ(bare->scaledImage().cacheKey(), scaled);
    bare->setPicture(fourColours()); // a new load
    EXPECT_NE(bare->scaledImage().cacheKey(), scaled);
}

TEST(PictureDisplay, draws_a_metafile_at_the_box_size_not_a_shrunken_bitmap) {
    // A 4 x 4 drawing of a one-pixel diagonal, shown in a 38 x 58 box: drawn at the box's size its line stays
    // thin; a bitmap of its natural size stretched would make it many pixels wide.
    auto picture = std::make_shared<const pictures::Picture>(
        pictures::decodePicture(orvane::fixtures::wmfDiagonal(4, 4)).value());
    Form form(settings, rows);
    auto* framed = form.control<PictureDisplay>("Framed");
    framed->setPicture(picture);
    const QImage drawn = framed->scaledImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(drawn.size(), QSize(38, 58));
    for (int y : {10, 29, 45}) {
        int inked = 0;
        for (int x = 0; x < drawn.width(); ++x)
            inked += qAlpha(drawn.pixel(x, y)) > 0x80;
        EXPECT_GE(inked, 1) << y;
        EXPECT_LE(inked, 3) << y;
    }
}

TEST(PictureBox, takes_the_size_of_its_picture) {
    Form form(settings, rows);
    auto* box = form.control<PictureBox>("Box");
    EXPECT_EQ(box->geometry(), QRect(100, 100, 10, 10));
    box->setPicture(fourColours());
    EXPECT_EQ(box->geometry(), QRect(100, 100, 2, 2));
    EXPECT_EQ(box->grab().toImage().pixel(1, 0), 0xFF00FF00u);
}

} // namespace
