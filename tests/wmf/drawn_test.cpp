// The player's rules where only pixels show them: small metafiles built here, drawn through the raster
// canvas.

#include "metafile_builder.h"
#include "pictures/render/raster.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/records.h"
#include "tests/support/symbol_glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvane::pictures::wmf {
namespace {

using test::Build;
using test::cat;
using test::packBytes;
using test::Placeable;
using test::Rec;
using test::w;

// Parses and renders in one step. The ASSERT macros need a void function, so a failure is recorded
// with EXPECT and an empty image comes back; a caller must check the size or find ink before
// indexing pixels.
Image draw(const Build& build, int width, int height) {
    auto mf = parseMetafile(test::buildMetafile(build));
    EXPECT_TRUE(mf.ok()) << (mf.ok() ? "" : mf.error().message);
    if (!mf.ok()) return {};
    auto image = render::renderMetafile(*mf.value(), width, height);
    EXPECT_TRUE(image.ok());
    return image.ok() ? image.value() : Image{};
}

// Pixels lie row by row with no bounds check: in a 96-wide image, (48, 48) is index 48 * 96 + 48 =
// 4656. The casts come before the multiplication so that it is done in size_t.
uint32_t at(const Image& image, int x, int y) {
    return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
}

// The topmost row with ink in columns [x0, x1), or -1.
int topInk(const Image& image, int x0, int x1) {
    // Any alpha above zero counts as ink, so a faint antialiased edge sets the row too. Columns
    // must stay within the image's width.
    for (int y = 0; y < image.height; ++y)
        for (int x = x0; x < x1; ++x)
            if ((at(image, x, y) >> 24) != 0) return y;
    return -1;
}

// A negative height asks for the character height rather than the cell height. The charset sits in
// the high byte of its word, so charset 2 is stored as 0x0200, and the face name carries its own
// closing zero.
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
    // Stops here if drawing failed, since the checks below would index an empty image.
    ASSERT_EQ(image.width, 96);
    // At 1000 units to the inch and 96 pixels, 250 maps to 24 and 750 to 72. So 25 and 70 fall
    // just inside the square, 10 and 80 outside. Pen style 5 draws no outline, which leaves only
    // the red brush.
    EXPECT_EQ(at(image, 48, 48), 0xFFFF0000u);
    EXPECT_EQ(at(image, 25, 25), 0xFFFF0000u);
    EXPECT_EQ(at(image, 70, 70), 0xFFFF0000u);
    EXPECT_EQ(at(image, 10, 10), 0u);
    EXPECT_EQ(at(image, 80, 80), 0u);
}

TEST(MetafileDrawn, eto_pdy_raises_the_next_glyph) {
    constexpr uint16_t kEtoPdy = 0x2000;
    // One unit is one pixel here. With this option the spacing array holds pairs of x and y steps,
    // so {40, dy} moves the second glyph to x = 10 + 40 = 50 and up by dy. Alignment 24 puts the
    // baseline at y = 70, and background mode 1 keeps the text's box from counting as ink.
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
    // Column 45 parts the glyphs: the first starts at 10, the second at 50.
    const int first = topInk(level, 0, 45), second = topInk(level, 45, 100);
    // Rules out both missing ink (-1) and a glyph cut off at the top row, either of which would
    // spoil the comparisons.
    ASSERT_GT(first, 0);
    EXPECT_EQ(second, first); // side by side on one baseline
    EXPECT_EQ(topInk(raised, 0, 45), first);
    EXPECT_EQ(topInk(raised, 45, 100), first - 12); // the second glyph 12 pixels up
}

// A canvas that hands every call on to the raster canvas, keeping the text runs it is given.
class KeepingRuns final : public Canvas {
  public:
    // Only a reference is kept, so the inner canvas must outlive this one.
    explicit KeepingRuns(Canvas& inner) : inner_(inner) {}
    void setClip(const Region* clip) override { inner_.setClip(clip); }
    void fillPath(const Path& p, FillRule r, const Brush& b, const Background& bk, Rop2 op) override {
        inner_.fillPath(p, r, b, bk, op);
    }
    void strokePath(const Path& p, const Pen& pen, const Background& bk, Rop2 op) override {
        inner_.strokePath(p, pen, bk, op);
    }
    // Measurements come from the inner canvas too, so the player lays text out just as it would
    // without the wrapper.
    FontMetrics metrics(const Font& f) override { return inner_.metrics(f); }
    void advances(const TextRun& run, std::vector<double>& out) override { inner_.advances(run, out); }
    void drawText(const TextRun& run) override {
        // The run is copied before it is drawn, so a test can read or alter it once playing is
        // over.
        runs.push_back(run);
        inner_.drawText(run);
    }
    void drawImage(const Image& i, const RectF& s, const RectF& d, BlitOp op) override {
        inner_.drawImage(i, s, d, op);
    }
    int width() const override { return inner_.width(); }
    int height() const override { return inner_.height(); }
    std::vector<TextRun> runs;

  private:
    Canvas& inner_;
};

TEST(MetafileDrawn, symbol_multiply_and_not_signs_are_the_glyphs_of_those_names) {
    const unsigned multiply = test::namedSymbolGlyph("multiply"),
                   logicalNot = test::namedSymbolGlyph("logicalnot");
    // Zero stands for a glyph that was not found; without both there is nothing to compare with,
    // so the test is skipped rather than failed.
    if (multiply == 0 || logicalNot == 0) GTEST_SKIP() << "no Symbol stand-in with named glyphs";
    auto mf = parseMetafile(
        test::buildMetafile(Build{{font(-40, "Symbol", 2),
                                   {rec::SelectObject, {0}},
                                   {rec::SetBkMode, {1}},
                                   {rec::SetTextAlign, {24}},
                                   {rec::TextOut, cat({{2}, packBytes("\xB4\xD8"), {w(60), w(10)}})}},
                                  Placeable{0, 0, 120, 80, 96}}));
    ASSERT_TRUE(mf.ok());
    // Both buffers start as zeros, so a nonzero pixel was drawn. The canvases write into them
    // directly, with a row stride of 120 * 4 = 480 bytes.
    std::vector<uint32_t> played(120 * 80, 0), byName(120 * 80, 0);
    render::RasterCanvas canvas(played.data(), 120, 80, 120 * 4);
    KeepingRuns keeping(canvas);
    playMetafile(*mf.value(), keeping, {0, 0, 120, 80});
    canvas.flush();
    // Both characters must arrive in a single run, and runs[0] is read right after this.
    ASSERT_EQ(keeping.runs.size(), 1u);
    // Bytes B4 and D8 are read in the Symbol encoding; taken as Latin-1 they would be an acute
    // accent and a slashed O.
    EXPECT_EQ(keeping.runs[0].text, U"\u00D7\u00AC"); // what the text means, for search and copy

    // The same run, its glyphs named by code instead of by the file's bytes.
    TextRun named = keeping.runs[0];
    // The lookup mode and the codes change together, since the mode says how the codes are read.
    // The rest of the copied run stays as played, so only the choice of glyphs can make the pixels
    // differ.
    named.lookup = TextRun::Lookup::GlyphIndices;
    named.codes = {uint16_t(multiply), uint16_t(logicalNot)};
    render::RasterCanvas reference(byName.data(), 120, 80, 120 * 4);
    reference.drawText(named);
    reference.flush();
    // Two blank buffers would also be equal, so first make sure that something was drawn.
    EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](uint32_t p) { return p != 0; }));
    EXPECT_EQ(played, byName);
}

} // namespace
} // namespace orvane::pictures::wmf
