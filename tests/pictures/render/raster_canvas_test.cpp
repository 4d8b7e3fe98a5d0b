// What only pixels show, drawn by the raster canvas through the player: raster operations, clipping, hatches,
// bitmaps, the scale of vectors, aliased cosmetic lines, text placement, and coordinates far past what
// Cairo's fixed point holds.

#include "metafile_builder.h"
#include "pictures/render/raster_canvas.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/records.h"
#include "tests/support/symbol_glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace orvane::pictures::wmf {
namespace {

using test::Build;
using test::cat;
using test::colorRef;
using test::Placeable;
using test::Rec;
using test::w;

constexpr uint32_t kSrcCopy = 0x00CC0020, kSrcAnd = 0x008800C6, kSrcPaint = 0x00EE0086;

struct Size {
    int width, height;
};

Image render(std::vector<Rec> records, Size size = {100, 100}, Placeable frame = {}) {
    auto mf = parseMetafile(test::buildMetafile(Build{std::move(records), frame}));
    EXPECT_TRUE(mf.ok());
    if (!mf.ok()) return {};
    auto image = render::renderMetafile(*mf.value(), size.width, size.height);
    EXPECT_TRUE(image.ok());
    return image.ok() ? image.value() : Image{};
}

uint32_t at(const Image& image, int x, int y) {
    if (!image.pixels || x < 0 || y < 0 || x >= image.width || y >= image.height) return 0xDEADBEEF;
    return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
}
constexpr uint32_t kBlank = 0x00000000;

// A pixel the picture must hold: where, and its colour.
struct Probe {
    int x, y;
    uint32_t colour;
};
void expectPixels(const Image& image, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes)
        EXPECT_EQ(at(image, p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
}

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

// Paper left blank stays blank, in canvases small and large (a large one comes from a mapping of its own,
// already zeroed, and is not cleared again), after memory of each kind has been used and freed: a black
// square in the top left corner, and the lower half of the canvas untouched.
TEST(RasterCanvas, undrawn_paper_is_blank_at_every_size) {
    for (int round = 0; round < 2; ++round) {
        for (Size size : {Size{4, 4}, Size{700, 700}, Size{2000, 1500}}) {
            const Image image =
                render({nullPen(), select(0), brush(0x000000), select(1), rect(0, 0, 10, 10)}, size);
            ASSERT_EQ(image.width, size.width);
            const size_t count = size_t(size.width) * size_t(size.height);
            EXPECT_TRUE(std::all_of(image.pixels.get() + count / 2 + size_t(size.width),
                                    image.pixels.get() + count, [](uint32_t p) { return p == kBlank; }))
                << size.width << " x " << size.height;
            // Leave the memory dirty for the next round.
            std::memset(image.pixels.get(), 0xA5, count * 4);
        }
    }
}

TEST(RasterCanvas, xor_pen_inverts_and_a_second_pass_restores) {
    const Rec line1 = {rec::MoveTo, {w(50), w(10)}}, line2 = {rec::LineTo, {w(50), w(90)}};
    // On white paint, a red XOR line shows cyan; drawn twice, white again.
    auto passes = [&](int count) {
        std::vector<Rec> records = {
            nullPen(),     select(0), brush(0xFFFFFF),    select(1), rect(0, 0, 101, 101),
            pen(0xFF0000), select(2), {rec::SetRop2, {7}}};
        for (int k = 0; k < count; ++k)
            records.insert(records.end(), {line1, line2});
        return render(records);
    };
    EXPECT_EQ(at(passes(1), 50, 50), 0xFF00FFFFu);
    EXPECT_EQ(at(passes(2), 50, 50), 0xFFFFFFFFu);
    // The blank paper counts as white: R2_NOT makes it black, and an XOR that leaves white leaves it blank.
    auto inverted = render({pen(0xFF0000), select(0), {rec::SetRop2, {6}}, line1, line2});
    EXPECT_EQ(at(inverted, 50, 50), 0xFF000000u);
    auto unchanged = render({pen(0x000000), select(0), {rec::SetRop2, {7}}, line1, line2});
    EXPECT_EQ(at(unchanged, 50, 50), kBlank);
}

TEST(RasterCanvas, excluded_and_intersected_clips_keep_paint_out) {
    auto image = render({nullPen(),
                         select(0),
                         brush(0x0000FF),
                         select(1),
                         {rec::IntersectClipRect, {w(90), w(90), w(10), w(10)}},
                         {rec::ExcludeClipRect, {w(60), w(60), w(40), w(40)}},
                         rect(0, 0, 101, 101)});
    expectPixels(image, {{20, 20, 0xFF0000FFu},
                         {50, 50, kBlank}, // excluded
                         {5, 5, kBlank},   // outside the intersection
                         {89, 89, 0xFF0000FFu},
                         {90, 90, kBlank}});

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
    expectPixels(many, {
                           {5, 1, 0xFF0000FFu},
                           {20, 1, kBlank},      // in the first excluded strip
                           {20, 4, 0xFF0000FFu}, // between strips
                           {95, 1, 0xFF0000FFu},
                           {50, 4, 0xFFFF0000u}, // the line, between strips
                           {50, 6, kBlank}       // line and fill both excluded
                       });
}

TEST(RasterCanvas, hatch_lines_every_eighth_pixel_over_the_background_mode) {
    auto transparent = render(
        {nullPen(), select(0), brush(0xFF0000, 2, 0), select(1), {rec::SetBkMode, {1}}, rect(0, 0, 41, 41)});
    expectPixels(transparent, {{20, 7, 0xFFFF0000u}, {20, 15, 0xFFFF0000u}, {20, 10, kBlank}});
    auto opaque = render({nullPen(),
                          select(0),
                          brush(0xFF0000, 2, 1),
                          select(1),
                          {rec::SetBkColor, colorRef(0x00FF00)},
                          rect(0, 0, 41, 41)});
    EXPECT_EQ(at(opaque, 7, 20), 0xFFFF0000u); // HS_VERTICAL
    EXPECT_EQ(at(opaque, 10, 20), 0xFF00FF00u);
}

TEST(RasterCanvas, bottom_up_dib_stretched_with_its_first_row_at_the_bottom) {
    // 2 x 2: bottom row red, blue; top row green, white.
    auto dib = test::makeDib(2, 2, 24, {}, {{0, 0, 255, 255, 0, 0}, {0, 255, 0, 255, 255, 255}});
    auto image = render({{rec::StretchDib, cat({{uint16_t(kSrcCopy), uint16_t(kSrcCopy >> 16), 0, 2, 2, 0, 0,
                                                 w(40), w(40), w(10), w(10)},
                                                test::bytesToWords(dib)})}});
    expectPixels(image, {{15, 15, 0xFF00FF00u}, // top left: green
                         {45, 15, 0xFFFFFFFFu},
                         {15, 45, 0xFFFF0000u}, // bottom left: red
                         {45, 45, 0xFF0000FFu},
                         {5, 5, kBlank}});
}

TEST(RasterCanvas, mask_and_sprite_leave_the_paper_blank_around_the_sprite) {
    // The mask is white around a black centre; the sprite black around a red centre.
    auto mask = test::makeDib(3, 1, 24, {}, {{255, 255, 255, 0, 0, 0, 255, 255, 255}});
    auto sprite = test::makeDib(3, 1, 24, {}, {{0, 0, 0, 0, 0, 255, 0, 0, 0}});
    auto blt = [](uint32_t rop, const std::vector<uint8_t>& bits) {
        return Rec{rec::StretchDib,
                   cat({{uint16_t(rop), uint16_t(rop >> 16), 0, 1, 3, 0, 0, w(30), w(90), w(0), w(0)},
                        test::bytesToWords(bits)})};
    };
    auto image = render({blt(kSrcAnd, mask), blt(kSrcPaint, sprite)});
    expectPixels(image, {{15, 15, kBlank}, {45, 15, 0xFFFF0000u}, {75, 15, kBlank}});
}

TEST(RasterCanvas, flood_fills_stop_at_the_border_colour_or_keep_to_the_surface_colour) {
    // A black outline on the blank paper (white to a flood fill); green fills from its inside.
    const std::vector<Rec> outline = {pen(0x000000),        select(0),       brush(0, 1), select(1),
                                      rect(20, 20, 60, 60), brush(0x00FF00), select(2)};
    auto border = outline;
    border.push_back({rec::FloodFill, cat({colorRef(0x000000), {w(40), w(40)}})});
    auto b = render(border);
    expectPixels(b, {
                        {40, 40, 0xFF00FF00u},
                        {21, 21, 0xFF00FF00u},
                        {20, 40, 0xFF000000u}, // the border stays
                        {10, 10, kBlank}       // outside stays
                    });
    auto surface = outline;
    surface.push_back({rec::ExtFloodFill, cat({{1}, colorRef(0xFFFFFF), {w(5), w(5)}})}); // FLOODFILLSURFACE
    auto f = render(surface);
    EXPECT_EQ(at(f, 5, 5), 0xFF00FF00u);
    EXPECT_EQ(at(f, 40, 40), kBlank); // the outline keeps the fill out
}

TEST(RasterCanvas, vectors_scale_with_the_box_and_cosmetic_pens_stay_one_pixel) {
    // A 1-unit box drawn ten times over: a 10-pixel square with a 1-pixel outline, not a blown-up bitmap.
    const Placeable tenByTen{0, 0, 10, 10, 96};
    auto image = render({pen(0x000000), select(0), brush(0x0000FF), select(1), rect(2, 2, 5, 5)}, {100, 100},
                        tenByTen);
    expectPixels(image, {{20, 35, 0xFF000000u}, // the outline's left edge
                         {21, 35, 0xFF0000FFu}, // inside, a pixel on
                         {35, 35, 0xFF0000FFu},
                         {19, 35, kBlank}});
    // A wide pen scales: 2 units at ten times is 20 pixels.
    auto wide =
        render({pen(0x000000, 2), select(0), {rec::MoveTo, {w(5), w(0)}}, {rec::LineTo, {w(5), w(10)}}},
               {100, 100}, tenByTen);
    expectPixels(wide, {{50, 41, 0xFF000000u}, {50, 58, 0xFF000000u}, {50, 65, kBlank}});
}

Rec moveTo(int x, int y) {
    return {rec::MoveTo, {w(y), w(x)}};
}
Rec lineTo(int x, int y) {
    return {rec::LineTo, {w(y), w(x)}};
}
Rec font(const std::string& face, int height, int charset = 0) {
    return {rec::CreateFontIndirect,
            cat({{w(height), 0, 0, 0, 400, 0, uint16_t(charset << 8), 0, 0}, test::packBytes(face + '\0')})};
}
Rec textOut(int x, int y, const std::string& text) {
    return {rec::TextOut, cat({{w(int(text.size()))}, test::packBytes(text), {w(y), w(x)}})};
}

struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1; // inclusive bounds of the pixels drawn
    int pixels = 0, partial = 0;                      // drawn, and drawn with an alpha under 255
};
Ink inkOf(const Image& image) {
    Ink ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t a = at(image, x, y) >> 24;
            if (!a) continue;
            ++ink.pixels;
            ink.partial += a < 255;
            ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
            ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
        }
    return ink;
}

TEST(RasterCanvas, cosmetic_lines_are_aliased_on_the_pixels_they_cross_without_their_last) {
    auto across = render({pen(0x000000), select(0), moveTo(10, 50), lineTo(90, 50)});
    expectPixels(across, {{10, 50, 0xFF000000u},
                          {89, 50, 0xFF000000u},
                          {90, 50, kBlank}, // GDI leaves out the last pixel
                          {50, 49, kBlank},
                          {50, 51, kBlank}});
    // A diagonal: one fully inked pixel per column, nothing half drawn.
    auto slope = render({pen(0x000000), select(0), moveTo(10, 10), lineTo(50, 30)});
    const Ink ink = inkOf(slope);
    EXPECT_EQ(ink.partial, 0);
    EXPECT_EQ(ink.pixels, 40);
    EXPECT_EQ(at(slope, 10, 10), 0xFF000000u);
    EXPECT_EQ(ink.x1, 49);
    // A wide pen is antialiased along its slanted edges.
    auto wide = render({pen(0x000000, 5), select(0), moveTo(10, 10), lineTo(80, 50)});
    EXPECT_GT(inkOf(wide).partial, 20);
}

TEST(RasterCanvas, binary_raster_operations_combine_the_pen_with_the_painted_pixels) {
    struct Case {
        int rop;
        uint32_t expected; // a red pen over green paint
    } cases[] = {
        {9, 0xFF000000u},  // R2_MASKPEN: red AND green
        {15, 0xFFFFFF00u}, // R2_MERGEPEN: red OR green
        {7, 0xFFFFFF00u},  // R2_XORPEN
        {4, 0xFF00FFFFu},  // R2_NOTCOPYPEN: not red
        {6, 0xFFFF00FFu},  // R2_NOT: not green
        {1, 0xFF000000u},  // R2_BLACK
        {11, 0xFF00FF00u}, // R2_NOP
    };
    for (const Case& c : cases) {
        auto image = render({nullPen(),
                             select(0),
                             brush(0x00FF00),
                             select(1),
                             rect(0, 0, 101, 101),
                             pen(0xFF0000, 3),
                             select(2),
                             {rec::SetRop2, {uint16_t(c.rop)}},
                             moveTo(10, 50),
                             lineTo(90, 50)});
        EXPECT_EQ(at(image, 50, 50), c.expected) << "R2 " << c.rop;
        EXPECT_EQ(at(image, 50, 60), 0xFF00FF00u) << "R2 " << c.rop;
    }
    // SRCINVERT: a bitmap XORed onto the paint.
    auto dib = test::makeDib(1, 1, 24, {}, {{255, 0, 0}}); // blue
    auto image = render({nullPen(),
                         select(0),
                         brush(0xFFFFFF),
                         select(1),
                         rect(0, 0, 101, 101),
                         {rec::StretchDib, cat({{0x0046, 0x0066, 0, 1, 1, 0, 0, w(20), w(20), w(10), w(10)},
                                                test::bytesToWords(dib)})}});
    EXPECT_EQ(at(image, 15, 15), 0xFFFFFF00u);
    EXPECT_EQ(at(image, 5, 5), 0xFFFFFFFFu);
}

TEST(RasterCanvas, dashed_pens_keep_gdi_dash_lengths_and_opaque_gaps) {
    auto image = render({{rec::SetBkColor, colorRef(0x00FF00)},
                         pen(0x000000, 0, 1),
                         select(0),
                         moveTo(0, 10),
                         lineTo(100, 10),
                         {rec::SetBkMode, {1}},
                         moveTo(0, 20),
                         lineTo(100, 20)});
    // PS_DASH: 18 on, 6 off.
    expectPixels(image, {
                            {5, 10, 0xFF000000u},
                            {17, 10, 0xFF000000u},
                            {20, 10, 0xFF00FF00u}, // the gap takes the background
                            {26, 10, 0xFF000000u},
                            {20, 20, kBlank} // transparent background: the gap stays
                        });

    // A subpath of one point is the one pixel that holds it, dashed or not.
    for (auto style : {Pen::Style::Solid, Pen::Style::Dash}) {
        std::vector<uint32_t> pixels(20 * 20, 0);
        render::RasterCanvas canvas(pixels.data(), 20, 20, 20 * 4);
        Path dot;
        dot.points = {{7.5, 9.5}};
        dot.close(false);
        canvas.strokePath(dot, Pen{.style = style}, {}, Rop2::CopyPen);
        canvas.flush();
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF000000u), 1) << int(style);
        EXPECT_EQ(pixels[9 * 20 + 7], 0xFF000000u) << int(style);
    }
}

TEST(RasterCanvas, text_sits_on_its_reference_point_as_the_alignment_says) {
    // "H" at 40 pixels: its ink is above the baseline, from the reference point on.
    const std::vector<Rec> setup = {font("Arial", -40), select(0), {rec::SetBkMode, {1}}};
    auto withAlign = [&](int align) {
        auto records = setup;
        records.push_back({rec::SetTextAlign, {uint16_t(align)}});
        records.push_back(textOut(50, 60, "H"));
        return inkOf(render(records));
    };
    const Ink top = withAlign(0), baseline = withAlign(24), right = withAlign(2 | 24);
    ASSERT_GT(top.pixels, 0);
    EXPECT_GT(top.partial, 0); // antialiased
    // TA_TOP: the cell starts at y = 60 and the baseline lies Arial's own ascent below it (0.905 em, 36
    // pixels; its stand-in's is 1.075 em), so the capital, 0.72 em tall, stands on y = 96.
    EXPECT_NEAR(top.y1, 95, 1);
    EXPECT_NEAR(top.y0, 67, 1);
    EXPECT_GE(top.x0, 50);
    EXPECT_LE(top.x0, 56);
    // TA_BASELINE: the capital stands on y = 60, about 0.72 em tall.
    EXPECT_NEAR(baseline.y1, 59, 1);
    EXPECT_NEAR(baseline.y1 - baseline.y0 + 1, 29, 2);
    // TA_RIGHT: it ends at x = 50.
    EXPECT_LE(right.x1, 50);
    EXPECT_GE(right.x1, 44);
}

// A placeable frame of one unit drawn 512 pixels wide: 32767 units are then 16.8 million pixels, twice what
// Cairo's fixed point holds.
constexpr Placeable kOneUnit{0, 0, 1, 1, 96};
constexpr Size kHuge{512, 512};

TEST(RasterCanvas, coordinates_past_cairos_range_draw_what_they_mean) {
    auto poly = [](std::initializer_list<std::pair<int, int>> points) {
        Rec r{rec::Polygon, {w(int(points.size()))}};
        for (auto [x, y] : points)
            r.words.push_back(w(x)), r.words.push_back(w(y));
        return r;
    };
    // A band far wider than the canvas covers all of it.
    auto band = render({nullPen(), select(0), brush(0x0000FF), select(1),
                        poly({{-32767, 0}, {32767, 0}, {32767, 1}, {-32767, 1}})},
                       kHuge, kOneUnit);
    EXPECT_EQ(inkOf(band).pixels, 512 * 512);
    // A triangle under the diagonal keeps its diagonal.
    auto triangle =
        render({nullPen(), select(0), brush(0x0000FF), select(1), poly({{0, 0}, {32767, 32767}, {0, 32767}})},
               kHuge, kOneUnit);
    EXPECT_EQ(at(triangle, 100, 300), 0xFF0000FFu);
    EXPECT_EQ(at(triangle, 300, 100), kBlank);
    // A wide pen whose line lies off the canvas still reaches into it; its far ends are cut away.
    auto stroke =
        render({pen(0x000000, 6), select(0), moveTo(-32767, -2), lineTo(32767, -2)}, kHuge, kOneUnit);
    EXPECT_EQ(at(stroke, 256, 400), 0xFF000000u);
    EXPECT_EQ(at(stroke, 0, 0), 0xFF000000u);
}

TEST(RasterCanvas, bitmaps_and_glyphs_of_millions_of_pixels_draw_the_part_on_the_canvas) {
    std::vector<uint32_t> pixels(512 * 512, 0);
    render::RasterCanvas canvas(pixels.data(), 512, 512, 512 * 4);
    // A 2 x 2 bitmap over 16.8 million pixels, of which the canvas holds a piece of its bottom-right pixel.
    Image image;
    image.width = image.height = 2;
    image.pixels = allocatePixels(4);
    const uint32_t colours[4] = {0xFF00FF00, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF};
    std::memcpy(image.pixels.get(), colours, sizeof colours);
    canvas.drawImage(image, {0, 0, 2, 2}, {-16'380'000, -16'380'000, 16'776'000, 16'776'000}, Rop2::CopyPen);
    canvas.flush();
    EXPECT_EQ(pixels[256 * 512 + 256], 0xFF0000FFu);
    // An "I" a million pixels tall covers the canvas with its stem, as outlines rather than a bitmap.
    std::fill(pixels.begin(), pixels.end(), 0);
    TextRun run;
    run.font.face = "Arial";
    run.font.height = 1'000'000;
    run.text = U"I";
    run.origins = {{-100'000, 500'000}};
    canvas.drawText(run);
    canvas.flush();
    EXPECT_EQ(pixels[256 * 512 + 256], 0xFF000000u);
}

// The same pixels from two runs of one character at 40 pixels.
struct Drawn {
    std::vector<uint32_t> pixels;
    double advance = 0;
};
Drawn drawRun(TextRun run) {
    std::vector<uint32_t> pixels(80 * 80, 0);
    render::RasterCanvas canvas(pixels.data(), 80, 80, 80 * 4);
    run.font.height = 40;
    run.origins = {{20, 60}};
    std::vector<double> advances;
    canvas.advances(run, advances);
    run.extent = advances.empty() ? 0 : advances[0];
    canvas.drawText(run);
    canvas.flush();
    return {pixels, advances.empty() ? -1 : advances[0]};
}
bool inked(const Drawn& d) {
    return std::any_of(d.pixels.begin(), d.pixels.end(), [](uint32_t p) { return p != 0; });
}

TEST(RasterCanvas, symbol_byte_codes_draw_the_glyphs_their_bytes_name) {
    struct Case {
        uint8_t byte;
        char32_t meaning;
        const char* glyph;
    } cases[] = {{0xB4, U'\u00D7', "multiply"}, {0xD8, U'\u00AC', "logicalnot"}};
    for (const Case& c : cases) {
        TextRun byBytes;
        byBytes.font.face = "Symbol";
        byBytes.font.charset = 2;
        byBytes.text = {c.meaning};
        byBytes.lookup = TextRun::Lookup::ByteCodes;
        byBytes.codes = {c.byte};
        const unsigned index = test::namedSymbolGlyph(c.glyph);
        ASSERT_NE(index, 0u) << c.glyph;
        TextRun byIndex = byBytes;
        byIndex.lookup = TextRun::Lookup::GlyphIndices;
        byIndex.codes = {uint16_t(index)};
        const Drawn bytes = drawRun(byBytes), glyph = drawRun(byIndex);
        EXPECT_TRUE(inked(bytes)) << c.glyph;
        EXPECT_EQ(bytes.pixels, glyph.pixels) << c.glyph;
        EXPECT_DOUBLE_EQ(bytes.advance, glyph.advance) << c.glyph;
        EXPECT_GT(bytes.advance, 0) << c.glyph;
        // Looking the character itself up in this face finds another glyph (its code point holds a byte).
        TextRun byText = byBytes;
        byText.lookup = TextRun::Lookup::Text;
        EXPECT_NE(drawRun(byText).pixels, bytes.pixels) << c.glyph;
    }
    // Wingdings is charset 2 too, but its stand-in maps real Unicode: its characters are looked up.
    TextRun wing;
    wing.font.face = "Wingdings";
    wing.font.charset = 2;
    wing.text = {U'\u263A'};
    wing.lookup = TextRun::Lookup::ByteCodes;
    wing.codes = {0x4A};
    TextRun smile = wing;
    smile.font.face = "Comic Sans MS"; // the same stand-in, asked by Unicode
    smile.lookup = TextRun::Lookup::Text;
    const Drawn a = drawRun(wing), b = drawRun(smile);
    EXPECT_TRUE(inked(a));
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(RasterCanvas, a_buffer_cairo_cannot_take_draws_nothing) {
    std::vector<uint32_t> pixels(4, 0);
    render::RasterCanvas bad(pixels.data(), 2, 2, 4); // a stride shorter than a row
    EXPECT_FALSE(bad.ok());
    Path path;
    path.points = {{0, 0}, {2, 0}, {2, 2}};
    path.close(true);
    bad.fillPath(path, FillRule::Winding, Brush{}, Background{}, Rop2::CopyPen);
    EXPECT_EQ(pixels, std::vector<uint32_t>(4, 0));
    auto mf = parseMetafile(test::buildMetafile(Build{{rect(0, 0, 10, 10)}, Placeable{}}));
    ASSERT_TRUE(mf.ok());
    EXPECT_EQ(render::renderMetafile(*mf.value(), 40000, 10).error().kind, ErrorKind::TooManyPixels);
    auto natural = render::renderMetafile(*mf.value(), 0, 50);
    ASSERT_TRUE(natural.ok());
    EXPECT_EQ(natural.value().width, 50); // the aspect kept
}

TEST(RasterCanvas, renders_on_many_threads_at_once_match_one_at_a_time) {
    // Text in several faces shares the process's faces between the threads.
    std::vector<Rec> records = {{rec::SetBkMode, {1}}};
    const char* faces[] = {"Arial", "Times New Roman", "Symbol", "Courier New", "Wingdings"};
    for (int k = 0; k < 5; ++k) {
        records.push_back(font(faces[k], -14, k == 2 ? 2 : 0));
        records.push_back(select(k));
        records.push_back(textOut(2, 18 * k + 2, "Ab\xB4\xD8 x"));
    }
    const Image alone = render(records);
    std::vector<Image> images(8);
    std::vector<std::thread> threads;
    for (Image& image : images)
        threads.emplace_back([&] { image = render(records); });
    for (std::thread& t : threads)
        t.join();
    for (const Image& image : images) {
        ASSERT_TRUE(image.pixels);
        EXPECT_EQ(std::memcmp(image.pixels.get(), alone.pixels.get(), size_t(alone.width) * alone.height * 4),
                  0);
    }
}

// Division by the reciprocal gives what dividing gives, for every alpha and every channel value
// (premultiplied ones above their alpha too, which raster operations can leave).
TEST(Unpremultiply, every_alpha_and_channel_gives_the_rounded_quotient) {
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t p = a << 24 | c << 16 | (255 - c) << 8 | (c * 7 & 0xFF);
            uint32_t expected = p;
            if (a == 0) {
                expected = 0;
            } else if (a < 255) {
                auto q = [&](int shift) {
                    return std::min<uint32_t>(255, ((p >> shift & 0xFF) * 255 + a / 2) / a);
                };
                expected = a << 24 | q(16) << 16 | q(8) << 8 | q(0);
            }
            ASSERT_EQ(render::unpremultiplied(p), expected) << std::hex << p;
        }
}

// Runs passed over four at a time and the pixels between them come out as one by one; the answer says
// whether any pixel is not opaque, wherever it falls, the last few after the runs included.
TEST(Unpremultiply, runs_and_edges_come_out_as_pixel_by_pixel) {
    const uint32_t opaque = 0xFF336699, clear = 0, edge = 0x80402010, dirty = 0x00102030;
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
        bool alpha;
    };
    const Case cases[] = {
        {"all opaque, a tail of three", std::vector<uint32_t>(11, opaque), false},
        {"all transparent", std::vector<uint32_t>(8, clear), true},
        {"one edge pixel in an opaque run",
         {opaque, opaque, opaque, opaque, opaque, edge, opaque, opaque},
         true},
        {"an edge in the tail", {opaque, opaque, opaque, opaque, opaque, edge}, true},
        {"clear in the tail", {opaque, opaque, opaque, opaque, clear}, true},
        {"transparent with colour bits", {clear, clear, dirty, clear, opaque}, true},
        {"mixed", {clear, clear, clear, clear, edge, opaque, clear, edge, opaque}, true},
        {"fewer than four", {edge, opaque}, true},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels = c.pixels;
        EXPECT_EQ(render::unpremultiply(pixels.data(), pixels.size()), c.alpha) << c.name;
        for (size_t i = 0; i < pixels.size(); ++i)
            EXPECT_EQ(pixels[i], render::unpremultiplied(c.pixels[i])) << c.name << " pixel " << i;
    }
}

} // namespace
} // namespace orvane::pictures::wmf
