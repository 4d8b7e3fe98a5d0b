// What only pixels show: raster operations, clipping, hatches, bitmaps and the scale of vectors, drawn by the
// QPainter canvas onto an image.

#include "metafile_builder.h"
#include "pictures/qt/qt_pictures.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/records.h"

#include <gtest/gtest.h>

namespace orvane::pictures::wmf {
namespace {

using test::Build;
using test::cat;
using test::colorRef;
using test::Placeable;
using test::Rec;
using test::w;

constexpr uint32_t kSrcCopy = 0x00CC0020, kSrcAnd = 0x008800C6, kSrcPaint = 0x00EE0086;

QImage render(std::vector<Rec> records, QSize size = {100, 100}, Placeable frame = {}) {
    auto mf = parseMetafile(test::buildMetafile(Build{std::move(records), frame}));
    EXPECT_TRUE(mf.ok());
    if (!mf.ok()) return {};
    return qt::renderMetafile(*mf.value(), size);
}

QRgb at(const QImage& image, int x, int y) {
    return image.pixel(x, y);
}
constexpr QRgb kBlank = 0x00000000;

Rec brush(uint32_t rgb, int style = 0, int hatch = 0) {
    return {rec::CreateBrushIndirect, cat({{w(style)}, colorRef(rgb), {w(hatch)}})};
}
Rec pen(uint32_t rgb, int width = 0, int style = 0) {
    return {rec::CreatePenIndirect, cat({{w(style), w(width), 0}, colorRef(rgb)})};
}
Rec select(int index) {
    return {rec::SelectObject, {w(index)}};
}
Rec rect(int l, int t, int r, int b) {
    return {rec::Rectangle, {w(b), w(r), w(t), w(l)}};
}
Rec nullPen() {
    return pen(0, 0, 5);
}

TEST(MetafilePainter, xor_pen_inverts_and_a_second_pass_restores) {
    const Rec line1 = {rec::MoveTo, {w(50), w(10)}}, line2 = {rec::LineTo, {w(50), w(90)}};
    // On white paint, a red XOR line shows cyan; drawn twice, white again.
    auto once = render({nullPen(),
                        select(0),
                        brush(0xFFFFFF),
                        select(1),
                        rect(0, 0, 101, 101),
                        pen(0xFF0000),
                        select(2),
                        {rec::SetRop2, {7}},
                        line1,
                        line2});
    EXPECT_EQ(at(once, 50, 50), 0xFF00FFFFu);
    auto twice = render({nullPen(),
                         select(0),
                         brush(0xFFFFFF),
                         select(1),
                         rect(0, 0, 101, 101),
                         pen(0xFF0000),
                         select(2),
                         {rec::SetRop2, {7}},
                         line1,
                         line2,
                         line1,
                         line2});
    EXPECT_EQ(at(twice, 50, 50), 0xFFFFFFFFu);
    // The blank paper counts as white: R2_NOT makes it black, and an XOR that leaves white leaves it blank.
    auto inverted = render({pen(0xFF0000), select(0), {rec::SetRop2, {6}}, line1, line2});
    EXPECT_EQ(at(inverted, 50, 50), 0xFF000000u);
    auto unchanged = render({pen(0x000000), select(0), {rec::SetRop2, {7}}, line1, line2});
    EXPECT_EQ(at(unchanged, 50, 50), kBlank);
}

TEST(MetafilePainter, excluded_and_intersected_clips_keep_paint_out) {
    auto image = render({nullPen(),
                         select(0),
                         brush(0x0000FF),
                         select(1),
                         {rec::IntersectClipRect, {w(90), w(90), w(10), w(10)}},
                         {rec::ExcludeClipRect, {w(60), w(60), w(40), w(40)}},
                         rect(0, 0, 101, 101)});
    EXPECT_EQ(at(image, 20, 20), 0xFF0000FFu);
    EXPECT_EQ(at(image, 50, 50), kBlank); // excluded
    EXPECT_EQ(at(image, 5, 5), kBlank);   // outside the intersection
    EXPECT_EQ(at(image, 89, 89), 0xFF0000FFu);
    EXPECT_EQ(at(image, 90, 90), kBlank);

    // A clip of many rectangles is drawn through its spans rather than by the painter: the same result, for
    // shapes, lines and bitmaps alike.
    std::vector<Rec> records = {nullPen(), select(0), brush(0x0000FF), select(1)};
    for (int k = 0; k < 20; ++k)
        records.push_back({rec::ExcludeClipRect, {w(5 * k + 3), w(90), w(5 * k), w(10)}});
    records.push_back(rect(0, 0, 101, 101));
    records.push_back(pen(0xFF0000));
    records.push_back(select(2));
    records.push_back({rec::MoveTo, {w(0), w(50)}});
    records.push_back({rec::LineTo, {w(100), w(50)}});
    auto many = render(records);
    EXPECT_EQ(at(many, 5, 1), 0xFF0000FFu);
    EXPECT_EQ(at(many, 20, 1), kBlank);      // in the first excluded strip
    EXPECT_EQ(at(many, 20, 4), 0xFF0000FFu); // between strips
    EXPECT_EQ(at(many, 95, 1), 0xFF0000FFu);
    EXPECT_EQ(at(many, 50, 4), 0xFFFF0000u); // the line, between strips
    EXPECT_EQ(at(many, 50, 6), kBlank);      // line and fill both excluded
}

TEST(MetafilePainter, hatch_lines_every_eighth_pixel_over_the_background_mode) {
    auto transparent = render(
        {nullPen(), select(0), brush(0xFF0000, 2, 0), select(1), {rec::SetBkMode, {1}}, rect(0, 0, 41, 41)});
    EXPECT_EQ(at(transparent, 20, 7), 0xFFFF0000u);
    EXPECT_EQ(at(transparent, 20, 15), 0xFFFF0000u);
    EXPECT_EQ(at(transparent, 20, 10), kBlank);
    auto opaque = render({nullPen(),
                          select(0),
                          brush(0xFF0000, 2, 1),
                          select(1),
                          {rec::SetBkColor, colorRef(0x00FF00)},
                          rect(0, 0, 41, 41)});
    EXPECT_EQ(at(opaque, 7, 20), 0xFFFF0000u); // HS_VERTICAL
    EXPECT_EQ(at(opaque, 10, 20), 0xFF00FF00u);
}

TEST(MetafilePainter, bottom_up_dib_stretched_with_its_first_row_at_the_bottom) {
    // 2 x 2: bottom row red, blue; top row green, white.
    auto dib = test::makeDib(2, 2, 24, {}, {{0, 0, 255, 255, 0, 0}, {0, 255, 0, 255, 255, 255}});
    auto image = render({{rec::StretchDib, cat({{uint16_t(kSrcCopy), uint16_t(kSrcCopy >> 16), 0, 2, 2, 0, 0,
                                                 w(40), w(40), w(10), w(10)},
                                                test::bytesToWords(dib)})}});
    EXPECT_EQ(at(image, 15, 15), 0xFF00FF00u); // top left: green
    EXPECT_EQ(at(image, 45, 15), 0xFFFFFFFFu);
    EXPECT_EQ(at(image, 15, 45), 0xFFFF0000u); // bottom left: red
    EXPECT_EQ(at(image, 45, 45), 0xFF0000FFu);
    EXPECT_EQ(at(image, 5, 5), kBlank);
}

TEST(MetafilePainter, mask_and_sprite_leave_the_paper_blank_around_the_sprite) {
    // The mask is white around a black centre; the sprite black around a red centre.
    auto mask = test::makeDib(3, 1, 24, {}, {{255, 255, 255, 0, 0, 0, 255, 255, 255}});
    auto sprite = test::makeDib(3, 1, 24, {}, {{0, 0, 0, 0, 0, 255, 0, 0, 0}});
    auto blt = [](uint32_t rop, const std::vector<uint8_t>& bits) {
        return Rec{rec::StretchDib,
                   cat({{uint16_t(rop), uint16_t(rop >> 16), 0, 1, 3, 0, 0, w(30), w(90), w(0), w(0)},
                        test::bytesToWords(bits)})};
    };
    auto image = render({blt(kSrcAnd, mask), blt(kSrcPaint, sprite)});
    EXPECT_EQ(at(image, 15, 15), kBlank);
    EXPECT_EQ(at(image, 45, 15), 0xFFFF0000u);
    EXPECT_EQ(at(image, 75, 15), kBlank);
}

TEST(MetafilePainter, flood_fills_stop_at_the_border_colour_or_keep_to_the_surface_colour) {
    // A black outline on the blank paper (white to a flood fill); green fills from its inside.
    const std::vector<Rec> outline = {pen(0x000000),        select(0),       brush(0, 1), select(1),
                                      rect(20, 20, 60, 60), brush(0x00FF00), select(2)};
    auto border = outline;
    border.push_back({rec::FloodFill, cat({colorRef(0x000000), {w(40), w(40)}})});
    auto b = render(border);
    EXPECT_EQ(at(b, 40, 40), 0xFF00FF00u);
    EXPECT_EQ(at(b, 21, 21), 0xFF00FF00u);
    EXPECT_EQ(at(b, 20, 40), 0xFF000000u); // the border stays
    EXPECT_EQ(at(b, 10, 10), kBlank);      // outside stays
    auto surface = outline;
    surface.push_back({rec::ExtFloodFill, cat({{1}, colorRef(0xFFFFFF), {w(5), w(5)}})}); // FLOODFILLSURFACE
    auto f = render(surface);
    EXPECT_EQ(at(f, 5, 5), 0xFF00FF00u);
    EXPECT_EQ(at(f, 40, 40), kBlank); // the outline keeps the fill out
}

TEST(MetafilePainter, vectors_scale_with_the_box_and_cosmetic_pens_stay_one_pixel) {
    // A 1-unit box drawn ten times over: a 10-pixel square with a 1-pixel outline, not a blown-up bitmap.
    const Placeable tenByTen{0, 0, 10, 10, 96};
    auto image = render({pen(0x000000), select(0), brush(0x0000FF), select(1), rect(2, 2, 5, 5)}, {100, 100},
                        tenByTen);
    EXPECT_EQ(at(image, 20, 35), 0xFF000000u); // the outline's left edge
    EXPECT_EQ(at(image, 21, 35), 0xFF0000FFu); // inside, a pixel on
    EXPECT_EQ(at(image, 35, 35), 0xFF0000FFu);
    EXPECT_EQ(at(image, 19, 35), kBlank);
    // A wide pen scales: 2 units at ten times is 20 pixels.
    auto wide =
        render({pen(0x000000, 2), select(0), {rec::MoveTo, {w(5), w(0)}}, {rec::LineTo, {w(5), w(10)}}},
               {100, 100}, tenByTen);
    EXPECT_EQ(at(wide, 50, 41), 0xFF000000u);
    EXPECT_EQ(at(wide, 50, 58), 0xFF000000u);
    EXPECT_EQ(at(wide, 50, 65), kBlank);
}

} // namespace
} // namespace orvane::pictures::wmf
