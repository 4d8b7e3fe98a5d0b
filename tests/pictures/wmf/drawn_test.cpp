// The player's rules where only pixels show them: small metafiles built here, drawn through the raster
// canvas.

#include "keeping_runs.h"
#include "metafile_builder.h"
#include "pictures/render/raster_canvas.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/records.h"
#include "tests/support/symbol_glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace orvane::pictures::wmf {
namespace {

using test::Build;
using test::cat;
using test::KeepingRuns;
using test::packBytes;
using test::Placeable;
using test::Rec;
using test::w;

Image draw(const Build& build, int width, int height) {
    auto mf = parseMetafile(test::buildMetafile(build));
    EXPECT_TRUE(mf.ok()) << (mf.ok() ? "" : mf.error().message);
    if (!mf.ok()) return {};
    auto image = render::renderMetafile(*mf.value(), width, height);
    EXPECT_TRUE(image.ok());
    return image.ok() ? image.value() : Image{};
}

uint32_t at(const Image& image, int x, int y) {
    return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
}

// The topmost row with ink in columns [x0, x1), or -1.
int topInk(const Image& image, int x0, int x1) {
    for (int y = 0; y < image.height; ++y)
        for (int x = x0; x < x1; ++x)
            if ((at(image, x, y) >> 24) != 0) return y;
    return -1;
}

Rec font(int height, std::string_view face, uint8_t charset = 0) {
    return {rec::CreateFontIndirect, cat({{w(height), 0, 0, 0, 400, 0, uint16_t(charset << 8), 0, 0},
                                          packBytes(std::string(face) + '\0')})};
}

TEST(MetafileDrawn, a_placeable_file_whose_viewport_equals_its_window_is_drawn_whole) {
    // Drawn at one unit per pixel through its own viewport, the square at 250..750 would lie off the
    // 96-pixel picture, leaving it blank; the frame maps it to 24..72.
    const Image image = draw(Build{{{rec::SetMapMode, {8}},
                                    {rec::SetWindowOrg, {0, 0}},
                                    {rec::SetWindowExt, {w(1000), w(1000)}},
                                    {rec::SetViewportOrg, {0, 0}},
                                    {rec::SetViewportExt, {w(1000), w(1000)}},
                                    {rec::CreatePenIndirect, {5, 0, 0, 0, 0}},
                                    {rec::SelectObject, {0}},
                                    {rec::CreateBrushIndirect, {0, 0x00FF, 0, 0}},
                                    {rec::SelectObject, {1}},
                                    {rec::Rectangle, {w(750), w(750), w(250), w(250)}}},
                                   Placeable{0, 0, 1000, 1000, 1000}},
                             96, 96);
    ASSERT_EQ(image.width, 96);
    EXPECT_EQ(at(image, 48, 48), 0xFFFF0000u);
    EXPECT_EQ(at(image, 25, 25), 0xFFFF0000u);
    EXPECT_EQ(at(image, 70, 70), 0xFFFF0000u);
    EXPECT_EQ(at(image, 10, 10), 0u);
    EXPECT_EQ(at(image, 80, 80), 0u);
}

TEST(MetafileDrawn, eto_pdy_raises_the_next_glyph) {
    constexpr uint16_t kEtoPdy = 0x2000;
    auto drawPair = [&](int dy) {
        return draw(
            Build{{font(-40, "Arial"),
                   {rec::SelectObject, {0}},
                   {rec::SetBkMode, {1}},
                   {rec::SetTextAlign, {24}},
                   {rec::ExtTextOut, cat({{w(70), w(10), 2, kEtoPdy}, packBytes("II"), {40, w(dy), 40, 0}})}},
                  Placeable{0, 0, 100, 100, 96}},
            100, 100);
    };
    const Image level = drawPair(0), raised = drawPair(12);
    const int first = topInk(level, 0, 45), second = topInk(level, 45, 100);
    ASSERT_GT(first, 0);
    EXPECT_EQ(second, first); // side by side on one baseline
    EXPECT_EQ(topInk(raised, 0, 45), first);
    EXPECT_EQ(topInk(raised, 45, 100), first - 12); // the second glyph 12 pixels up
}

bool inkIn(const Image& image, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((at(image, x, y) >> 24) != 0) return true;
    return false;
}

TEST(MetafileDrawn, every_code_the_windows_symbol_faces_have_a_glyph_for_is_inked) {
    // Each face's table of codes 0x20 to 0xFF, one code to a 48-pixel cell, 16 to a row; the codes where
    // the Windows face itself has no glyph (the space among them) stay blank.
    struct Range {
        int first, last;
    };
    struct Face {
        const char* name;
        std::vector<Range> blank;
    } faces[] = {
        {"Symbol", {{0x20, 0x20}, {0x7F, 0x9F}, {0xF0, 0xF0}, {0xFF, 0xFF}}},
        {"Wingdings", {{0x20, 0x20}, {0x7F, 0x7F}}},
        {"Wingdings 2", {{0x20, 0x20}, {0x7F, 0x7F}, {0xFA, 0xFF}}},
        {"Wingdings 3", {{0x20, 0x20}, {0x7F, 0x7F}, {0xF1, 0xFF}}},
        {"Webdings", {{0x20, 0x20}, {0x7F, 0x7F}}},
    };
    constexpr int kCell = 48;
    for (const Face& face : faces) {
        std::vector<Rec> records = {font(-24, face.name, 2),
                                    {rec::SelectObject, {0}},
                                    {rec::SetBkMode, {1}},
                                    {rec::SetTextAlign, {24}}};
        for (int code = 0x20; code <= 0xFF; ++code) {
            const int cell = code - 0x20;
            const std::string byte(1, char(code));
            records.push_back(
                {rec::TextOut,
                 cat({{1}, packBytes(byte), {w(cell / 16 * kCell + 32), w(cell % 16 * kCell + 8)}})});
        }
        const Image image = draw(Build{records, Placeable{0, 0, 16 * kCell, 14 * kCell, 96}}, 0, 0);
        ASSERT_EQ(image.width, 16 * kCell);
        std::string missing, stray;
        for (int code = 0x20; code <= 0xFF; ++code) {
            const int cell = code - 0x20, x = cell % 16 * kCell, y = cell / 16 * kCell;
            const bool blank = std::any_of(face.blank.begin(), face.blank.end(),
                                           [&](const Range& r) { return code >= r.first && code <= r.last; });
            char hex[8];
            std::snprintf(hex, sizeof hex, " %02X", code);
            if (inkIn(image, x, y, x + kCell, y + kCell) == blank) (blank ? stray : missing) += hex;
        }
        EXPECT_EQ(missing, "") << face.name << ": codes with a glyph in Windows drawn blank";
        EXPECT_EQ(stray, "") << face.name << ": codes without a glyph in Windows inked";
    }
}

TEST(MetafileDrawn, mt_extra_ampersand_is_a_dot_accent) {
    // One "&" in MT Extra and one in Arial, 40 pixels to the em on one baseline at y 60.
    const Image image = draw(Build{{font(-40, "MT Extra", 2),
                                    font(-40, "Arial"),
                                    {rec::SelectObject, {0}},
                                    {rec::SetBkMode, {1}},
                                    {rec::SetTextAlign, {24}},
                                    {rec::TextOut, cat({{1}, packBytes("&"), {w(60), w(10)}})},
                                    {rec::SelectObject, {1}},
                                    {rec::TextOut, cat({{1}, packBytes("&"), {w(60), w(70)}})}},
                                   Placeable{0, 0, 120, 80, 96}},
                             0, 0);
    auto inkedRows = [&](int x0, int x1) {
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height; ++y)
            if (inkIn(image, x0, y, x1, y + 1)) bottom = y, top = top < 0 ? y : top;
        return std::pair{top, bottom};
    };
    const auto [dotTop, dotBottom] = inkedRows(0, 60);
    const auto [ampTop, ampBottom] = inkedRows(60, 120);
    ASSERT_GE(dotTop, 0);
    ASSERT_GE(ampTop, 0);
    EXPECT_LT(dotBottom - dotTop, 10); // a dot, not an ampersand's full height
    EXPECT_LT(dotBottom, 60 - 15);     // high above the baseline, where an accent sits
    EXPECT_GT(ampBottom - ampTop, 20); // the same byte in a text face
}

TEST(MetafileDrawn, symbol_multiply_and_not_signs_are_the_glyphs_of_those_names) {
    const unsigned multiply = test::namedSymbolGlyph("multiply"),
                   logicalNot = test::namedSymbolGlyph("logicalnot");
    if (multiply == 0 || logicalNot == 0) GTEST_SKIP() << "no Symbol stand-in with named glyphs";
    auto mf = parseMetafile(
        test::buildMetafile(Build{{font(-40, "Symbol", 2),
                                   {rec::SelectObject, {0}},
                                   {rec::SetBkMode, {1}},
                                   {rec::SetTextAlign, {24}},
                                   {rec::TextOut, cat({{2}, packBytes("\xB4\xD8"), {w(60), w(10)}})}},
                                  Placeable{0, 0, 120, 80, 96}}));
    ASSERT_TRUE(mf.ok());
    std::vector<uint32_t> played(120 * 80, 0), byName(120 * 80, 0);
    render::RasterCanvas canvas(played.data(), 120, 80, 120 * 4);
    KeepingRuns keeping(canvas);
    playMetafile(*mf.value(), keeping, {0, 0, 120, 80});
    canvas.flush();
    ASSERT_EQ(keeping.runs.size(), 1u);
    EXPECT_EQ(keeping.runs[0].text, U"\u00D7\u00AC"); // what the text means, for search and copy

    // The same run, its glyphs named by code instead of by the file's bytes.
    TextRun named = keeping.runs[0];
    named.lookup = TextRun::Lookup::GlyphIndices;
    named.codes = {uint16_t(multiply), uint16_t(logicalNot)};
    render::RasterCanvas reference(byName.data(), 120, 80, 120 * 4);
    reference.drawText(named);
    reference.flush();
    EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](uint32_t p) { return p != 0; }));
    EXPECT_EQ(played, byName);
}

TEST(MetafileDrawn, a_blit_source_larger_than_its_bitmap_draws_only_the_bitmap) {
    // The 4 x 4 red bitmap through a source of 100 x 100 onto 100 x 100: its 16 pixels at scale 1, the rest
    // of the destination untouched. A DIB counts its source from the bottom row, a device bitmap from the
    // top.
    using test::BlitRecord;
    struct Case {
        BlitRecord record;
        test::BlitBox source, dest;
        int x0, y0, x1, y1; // where the red lands
    } cases[] = {
        {BlitRecord::StretchDib, {0, 0, 100, 100}, {0, 0, 100, 100}, 0, 96, 4, 100},
        {BlitRecord::DibStretchBlt, {0, 0, 100, 100}, {0, 0, 100, 100}, 0, 96, 4, 100},
        {BlitRecord::DibBitBlt, {0, 0, 100, 100}, {0, 0, 100, 100}, 0, 96, 4, 100},
        {BlitRecord::SetDibToDev, {0, 0, 100, 100}, {0, 0, 100, 100}, 0, 96, 4, 100},
        {BlitRecord::BitBlt, {0, 0, 100, 100}, {0, 0, 100, 100}, 0, 0, 4, 4},
        {BlitRecord::StretchBlt, {0, 0, 100, 100}, {0, 0, 100, 100}, 0, 0, 4, 4},
        // Stretched: the source of 8 x 8 is drawn at 12.5 pixels a pixel, its bitmap's quarter of it too.
        {BlitRecord::StretchDib, {0, 0, 8, 8}, {0, 0, 100, 100}, 0, 50, 50, 100},
        // Mirrored by a destination drawn right to left: the bitmap lands at the right.
        {BlitRecord::StretchDib, {0, 0, 100, 100}, {100, 0, -100, 100}, 96, 96, 100, 100},
        // A source starting before the bitmap: the part on the bitmap, offset as far into the destination
        // (for a DIB, from the bottom).
        {BlitRecord::StretchBlt, {-10, -20, 100, 100}, {0, 0, 100, 100}, 10, 20, 14, 24},
        {BlitRecord::StretchDib, {-10, -20, 100, 100}, {0, 0, 100, 100}, 10, 76, 14, 80},
        // A source reaching past the bitmap's far corner, stretched: its part on the bitmap fills a quarter.
        {BlitRecord::StretchDib, {2, 2, 4, 4}, {0, 0, 100, 100}, 0, 50, 50, 100},
    };
    for (const Case& c : cases) {
        const char* name = test::blitRecordName(c.record);
        auto mf = parseMetafile(test::redSquareBlit(c.record, c.source, c.dest));
        ASSERT_TRUE(mf.ok()) << name;
        auto rendered = render::renderMetafile(*mf.value(), 100, 100);
        ASSERT_TRUE(rendered.ok()) << name;
        const Image& image = rendered.value();
        int red = 0, other = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint32_t v = at(image, x, y);
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                if (inside && v == 0xFFFF0000u)
                    ++red;
                else if (!inside && v != 0)
                    ++other;
            }
        EXPECT_EQ(red, (c.x1 - c.x0) * (c.y1 - c.y0)) << name << " from " << c.source.width;
        EXPECT_EQ(other, 0) << name << " from " << c.source.width;
    }
}

} // namespace
} // namespace orvane::pictures::wmf
