// The metafile reader and player's rules, checked on metafiles built here and played onto a recording canvas.

#include "metafile_builder.h"
#include "pictures/stop.h"
#include "pictures/wmf/charset.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/player.h"
#include "pictures/wmf/recording_canvas.h"
#include "pictures/wmf/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <thread>

namespace orvane::pictures::wmf {
namespace {

using test::Build;
using test::cat;
using test::colorRef;
using test::packBytes;
using test::Placeable;
using test::Rec;
using test::w;

constexpr uint32_t kSrcCopy = 0x00CC0020, kSrcAnd = 0x008800C6, kPatCopy = 0x00F00021,
                   kDstInvert = 0x00550009;

std::shared_ptr<const Metafile> parse(const Build& build) {
    auto result = parseMetafile(test::buildMetafile(build));
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return result.ok() ? result.value() : nullptr;
}

// 100 x 100 units at 96 per inch: one unit is one pixel of a 100 x 100 target.
Build square(std::vector<Rec> records) {
    return Build{std::move(records), Placeable{}, 8, true};
}

struct Played {
    RecordingCanvas canvas;
    PlayReport report;
};

std::unique_ptr<Played> play(const Build& build, RectF target = {0, 0, 100, 100}, int canvasW = 1000,
                             int canvasH = 1000) {
    auto out = std::make_unique<Played>(Played{RecordingCanvas(canvasW, canvasH), {}});
    auto mf = parse(build);
    if (mf) out->report = playMetafile(*mf, out->canvas, target);
    return out;
}

std::vector<const RecordedCall*> callsOf(const RecordingCanvas& c, RecordedCall::Kind kind) {
    std::vector<const RecordedCall*> out;
    for (const auto& call : c.calls)
        if (call.kind == kind) out.push_back(&call);
    return out;
}

Rec pen(uint32_t rgb, int width = 0, int style = 0) {
    return {rec::CreatePenIndirect, cat({{w(style), w(width), 0}, colorRef(rgb)})};
}
Rec brush(uint32_t rgb, int style = 0, int hatch = 0) {
    return {rec::CreateBrushIndirect, cat({{w(style)}, colorRef(rgb), {w(hatch)}})};
}
Rec font(int height, std::string_view face, uint8_t charset = 0, int escapement = 0) {
    return {rec::CreateFontIndirect,
            cat({{w(height), 0, w(escapement), w(escapement), 400, 0, uint16_t(charset << 8), 0, 0},
                 packBytes(std::string(face) + '\0')})};
}
Rec select(int index) {
    return {rec::SelectObject, {w(index)}};
}
Rec moveTo(int x, int y) {
    return {rec::MoveTo, {w(y), w(x)}};
}
Rec lineTo(int x, int y) {
    return {rec::LineTo, {w(y), w(x)}};
}
Rec textOut(int x, int y, std::string_view s) {
    return {rec::TextOut, cat({{w(int(s.size()))}, packBytes(s), {w(y), w(x)}})};
}
Rec align(int mode) {
    return {rec::SetTextAlign, {w(mode)}};
}

// ---- reading ------------------------------------------------------------------------------------------

TEST(MetafileReading, natural_size_of_a_placeable_file_is_its_box_at_its_units_per_inch) {
    struct Case {
        Placeable box;
        int width, height;
    } cases[] = {
        {{0, 0, 1440, 720, 1440}, 96, 48},
        {{0, 0, 2880, 1440, 0}, 192, 96}, // units per inch 0 is read as 1440
        {{-8, -8, 1897, 684, 575}, 318, 116},
        {{0, 0, 100, 50, 96, true}, 100, 50},            // a wrong checksum is tolerated
        {{-32768, -32768, 32767, 32767, 1}, 5793, 5793}, // capped to the pixel bound, aspect kept
    };
    for (const Case& c : cases) {
        auto mf = parse(Build{{lineTo(1, 1)}, c.box});
        ASSERT_TRUE(mf);
        EXPECT_EQ(mf->width(), c.width) << c.box.right;
        EXPECT_EQ(mf->height(), c.height) << c.box.right;
        EXPECT_EQ(mf->placeable()->checksumOk, !c.box.badChecksum);
    }
}

TEST(MetafileReading, natural_size_of_a_standard_file_is_its_window_extent_or_its_drawing) {
    auto windowed = parse(
        Build{{{rec::SetWindowOrg, {w(-5), w(10)}}, {rec::SetWindowExt, {w(-50), w(200)}}, lineTo(1, 1)}});
    ASSERT_TRUE(windowed);
    EXPECT_EQ(windowed->width(), 200);
    EXPECT_EQ(windowed->height(), 50);
    EXPECT_EQ(windowed->frame().x, 10);
    EXPECT_EQ(windowed->frame().y, -5);
    EXPECT_EQ(windowed->frame().height, -50); // the flipped axis is kept for the player
    EXPECT_FALSE(windowed->placeableFrame());

    auto drawn = parse(Build{{{rec::Rectangle, {w(70), w(110), w(20), w(10)}}}});
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->width(), 100);
    EXPECT_EQ(drawn->height(), 50);
    EXPECT_EQ(drawn->frame().x, 10);
    EXPECT_EQ(drawn->frame().y, 20);

    // Large fills cost the bounds pass nothing of what they would cost a canvas: a mark after several of
    // them still widens the frame.
    Build large;
    for (int k = 0; k < 6; ++k)
        large.records.push_back({rec::Rectangle, {w(30000), w(30000), w(0), w(0)}});
    large.records.push_back({rec::Rectangle, {w(100), w(32000), w(0), w(30000)}});
    auto wide = parse(large);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->frame().width, 32000);
}

TEST(MetafileReading, a_standard_extent_of_4096_squared_units_or_more_is_in_twips) {
    struct Case {
        int extX, extY;
        int width, height;
    } cases[] = {
        {20000, 15000, 1333, 1000}, // 15 units a pixel
        {-32000, 800, 2133, 53},    // signs ignored
        {4096, 4096, 273, 273},     // the threshold itself
        {4095, 4096, 4095, 4096},   // just below: one unit a pixel
        {1276, 869, 1276, 869},     // an ordinary schematic
        {2000, 100, 2000, 100},
    };
    for (const Case& c : cases) {
        auto mf = parse(Build{{{rec::SetWindowExt, {w(c.extY), w(c.extX)}}, lineTo(1, 1)}});
        ASSERT_TRUE(mf);
        EXPECT_EQ(mf->width(), c.width) << c.extX << " x " << c.extY;
        EXPECT_EQ(mf->height(), c.height) << c.extX << " x " << c.extY;
    }
    // The drawing's bounds when there is no window extent, under the same rule.
    auto drawn = parse(Build{{{rec::Rectangle, {w(15000), w(30000), w(0), w(0)}}}});
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->width(), 2000);
    EXPECT_EQ(drawn->height(), 1000);
}

TEST(MetafileReading, broken_files_give_an_error_or_the_records_before_the_break) {
    const std::string text = "This is a readme, not a metafile.\n";
    auto notMeta = parseMetafile(std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_FALSE(notMeta.ok());
    EXPECT_EQ(notMeta.error().kind, ErrorKind::NotAPicture);
    EXPECT_FALSE(looksLikeMetafile(std::vector<uint8_t>(text.begin(), text.end())));

    auto bytes = test::buildMetafile(Build{{moveTo(1, 1)}, Placeable{}});
    EXPECT_TRUE(looksLikeMetafile(bytes));
    auto cut = parseMetafile(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 30));
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().kind, ErrorKind::Truncated);

    struct Case {
        const char* name;
        Build build;
        size_t records;
        bool truncated;
    } cases[] = {
        {"size past the end", Build{{lineTo(1, 1), {rec::LineTo, {1, 2}, 1000}}}, 1, true},
        {"zero size", Build{{lineTo(1, 1), {rec::LineTo, {1, 2}, 0}, moveTo(2, 2)}}, 1, true},
        {"size below the header", Build{{lineTo(1, 1), {rec::LineTo, {1, 2}, 2}}}, 1, true},
        {"no end record", Build{{moveTo(1, 1), lineTo(2, 2)}, std::nullopt, 8, false}, 2, false},
        {"records after the end", Build{{lineTo(1, 1), {rec::Eof, {}}, lineTo(2, 2)}}, 1, false},
    };
    for (const Case& c : cases) {
        auto mf = parse(c.build);
        ASSERT_TRUE(mf) << c.name;
        EXPECT_EQ(mf->records().size(), c.records) << c.name;
        EXPECT_EQ(mf->truncated(), c.truncated) << c.name;
    }
}

TEST(MetafileReading, a_file_cut_short_before_it_draws_or_that_draws_nothing_is_refused) {
    struct Case {
        const char* name;
        Build build;
        ErrorKind kind;
        const char* message;
    } cases[] = {
        {"cut short before drawing", Build{{moveTo(1, 1), {rec::LineTo, {1, 2}, 1000}}}, ErrorKind::Truncated,
         "the metafile is cut short"},
        {"no records", Build{}, ErrorKind::Corrupt, "the metafile draws nothing"},
        {"state only", Build{{{rec::SetWindowExt, {w(100), w(100)}}, pen(0xFF0000), select(0), moveTo(5, 5)}},
         ErrorKind::Corrupt, "the metafile draws nothing"},
        {"a polygon of no points", Build{{{rec::Polygon, {0}}}}, ErrorKind::Corrupt,
         "the metafile draws nothing"},
    };
    for (const Case& c : cases) {
        auto result = parseMetafile(test::buildMetafile(c.build));
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().kind, c.kind) << c.name;
        EXPECT_EQ(result.error().message, c.message) << c.name;
    }

    // A drawing clipped away still counts as drawn (the file is blank by its own choice).
    auto clipped = parse(Build{
        {{rec::IntersectClipRect, {w(0), w(0), w(0), w(0)}}, {rec::Rectangle, {w(9), w(9), w(1), w(1)}}}});
    EXPECT_TRUE(clipped);

    // Cut short after drawing: what was drawn is shown, and the play says it is incomplete.
    auto cut = play(square({lineTo(10, 10), {rec::LineTo, {1, 2}, 1000}}));
    EXPECT_EQ(callsOf(cut->canvas, RecordedCall::Kind::Stroke).size(), 1u);
    EXPECT_FALSE(cut->report.complete);
    ASSERT_TRUE(cut->report.error.has_value());
    EXPECT_EQ(cut->report.error->kind, ErrorKind::Truncated);
}

// ---- mapping --------------------------------------------------------------------------------------------

TEST(MetafilePlayer, mapping_modes_window_and_viewport_place_a_point) {
    struct Case {
        const char* name;
        std::vector<Rec> setup;
        int x, y;
        double cx, cy;
        RectF target = {0, 0, 100, 100};
    } cases[] = {
        {"the frame fills the target", {}, 50, 25, 50, 25},
        {"the frame scaled to the target", {}, 50, 25, 100, 25, {0, 0, 200, 100}},
        {"window origin and extent",
         {{rec::SetWindowOrg, {w(10), w(10)}}, {rec::SetWindowExt, {w(200), w(200)}}},
         50,
         25,
         20,
         7.5},
        // A placeable file's viewport is the player's: the file's own origin and extent are ignored, its
        // offsets and scales apply to the player's.
        {"viewport origin ignored", {{rec::SetViewportOrg, {w(20), w(10)}}}, 50, 25, 50, 25},
        {"viewport extent ignored", {{rec::SetViewportExt, {w(50), w(50)}}}, 50, 25, 50, 25},
        {"ScaleViewportExt", {{rec::ScaleViewportExt, {2, 1, 2, 1}}}, 50, 25, 25, 12.5},
        {"MM_TEXT ignores the extents",
         {{rec::SetWindowExt, {w(400), w(400)}}, {rec::SetMapMode, {1}}},
         50,
         25,
         50,
         25},
        {"MM_TWIPS, y up", {{rec::SetMapMode, {6}}}, 1440, -720, 96, 48},
        {"MM_LOMETRIC", {{rec::SetMapMode, {2}}}, 254, -254, 96, 96},
        {"MM_HIENGLISH", {{rec::SetMapMode, {5}}}, 1000, -500, 96, 48},
        {"MM_ISOTROPIC keeps the aspect",
         {{rec::SetMapMode, {7}}, {rec::SetWindowExt, {w(100), w(200)}}},
         100,
         100,
         50,
         50},
        {"an invalid mode keeps the current one",
         {{rec::SetWindowExt, {w(200), w(200)}}, {rec::SetMapMode, {0}}},
         50,
         25,
         25,
         12.5},
        {"a zero extent is refused", {{rec::SetWindowExt, {w(0), w(200)}}}, 50, 25, 50, 25},
        {"ScaleWindowExt", {{rec::ScaleWindowExt, {1, 2, 1, 2}}}, 50, 25, 25, 12.5},
        {"OffsetWindowOrg", {{rec::OffsetWindowOrg, {w(0), w(10)}}}, 50, 25, 40, 25},
        {"OffsetViewportOrg", {{rec::OffsetViewportOrg, {w(5), w(0)}}}, 50, 25, 50, 30},
    };
    for (const Case& c : cases) {
        std::vector<Rec> records = c.setup;
        records.push_back(moveTo(c.x, c.y));
        records.push_back(lineTo(c.x, c.y));
        auto p = play(square(records), c.target);
        auto strokes = callsOf(p->canvas, RecordedCall::Kind::Stroke);
        ASSERT_EQ(strokes.size(), 1u) << c.name;
        EXPECT_NEAR(strokes[0]->path.points[0].x, c.cx, 1e-9) << c.name;
        EXPECT_NEAR(strokes[0]->path.points[0].y, c.cy, 1e-9) << c.name;
    }
}

TEST(MetafilePlayer, a_placeable_file_that_sets_its_own_viewport_is_drawn_whole) {
    // MM_ANISOTROPIC, window and viewport both 0,0 1000 x 1000: at one unit per pixel the square would lie
    // off a 100 x 100 picture; the frame maps it onto the target.
    auto p = play(Build{{{rec::SetMapMode, {8}},
                         {rec::SetWindowOrg, {0, 0}},
                         {rec::SetWindowExt, {w(1000), w(1000)}},
                         {rec::SetViewportOrg, {0, 0}},
                         {rec::SetViewportExt, {w(1000), w(1000)}},
                         {rec::Rectangle, {w(1000), w(1000), w(0), w(0)}}},
                        Placeable{0, 0, 1000, 1000, 960}});
    auto fills = callsOf(p->canvas, RecordedCall::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->path.points[0].x, 0);
    EXPECT_EQ(fills[0]->path.points[2].x, 99);
    EXPECT_EQ(fills[0]->path.points[2].y, 99);

    // A standard file keeps its viewport: there the natural size is the device.
    auto standard = play(Build{{{rec::SetMapMode, {8}},
                                {rec::SetWindowExt, {w(100), w(100)}},
                                {rec::SetViewportExt, {w(50), w(50)}},
                                moveTo(40, 40),
                                lineTo(40, 40)}});
    auto strokes = callsOf(standard->canvas, RecordedCall::Kind::Stroke);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_NEAR(strokes[0]->path.points[0].x, 20, 1e-9);
}

// ---- objects and state ------------------------------------------------------------------------------------

Rgb strokeColor(const Played& p, size_t n) {
    return callsOf(p.canvas, RecordedCall::Kind::Stroke).at(n)->pen.color;
}

TEST(MetafilePlayer, a_new_object_takes_the_lowest_free_slot) {
    auto p = play(square({pen(0xFF0000),
                          pen(0x00FF00),
                          {rec::DeleteObject, {0}},
                          pen(0x0000FF),
                          select(0),
                          lineTo(1, 1),
                          select(1),
                          lineTo(2, 2)}));
    EXPECT_EQ(strokeColor(*p, 0), 0x0000FFu);
    EXPECT_EQ(strokeColor(*p, 1), 0x00FF00u);
}

TEST(MetafilePlayer, slots_beyond_the_header_count_bad_indices_and_deleted_selections) {
    Build beyond = square({pen(0xFF0000), pen(0x00FF00), pen(0x0000FF), select(2), lineTo(1, 1)});
    beyond.objects = 1;
    EXPECT_EQ(strokeColor(*play(beyond), 0), 0x0000FFu);

    // An index past the table, or of an empty slot, changes nothing.
    auto bad = play(square({pen(0xFF0000), select(0), select(500), select(7), lineTo(1, 1)}));
    EXPECT_EQ(strokeColor(*bad, 0), 0xFF0000u);

    // A selected object that is deleted stays in use until another is selected.
    auto deleted =
        play(square({pen(0xFF0000), select(0), {rec::DeleteObject, {0}}, pen(0x00FF00), lineTo(1, 1)}));
    EXPECT_EQ(strokeColor(*deleted, 0), 0xFF0000u);
}

TEST(MetafilePlayer, restore_dc_relative_and_absolute) {
    std::vector<Rec> saves = {pen(0x000001),     pen(0x000002),     pen(0x000003),
                              select(0),         {rec::SaveDc, {}}, select(1),
                              {rec::SaveDc, {}}, select(2),         {rec::SaveDc, {}}};
    auto relative = saves;
    relative.insert(relative.end(), {{rec::RestoreDc, {w(-2)}},
                                     lineTo(1, 1),
                                     {rec::RestoreDc, {w(-1)}},
                                     lineTo(2, 2),
                                     {rec::RestoreDc, {w(-1)}},
                                     lineTo(3, 3)});
    auto r = play(square(relative));
    EXPECT_EQ(strokeColor(*r, 0), 0x000002u);
    EXPECT_EQ(strokeColor(*r, 1), 0x000001u);
    EXPECT_EQ(strokeColor(*r, 2), 0x000001u); // nothing left to restore

    auto absolute = saves;
    absolute.insert(absolute.end(), {{rec::RestoreDc, {w(2)}},
                                     lineTo(1, 1),
                                     {rec::RestoreDc, {w(2)}},
                                     lineTo(2, 2),
                                     {rec::RestoreDc, {w(1)}},
                                     lineTo(3, 3)});
    auto a = play(square(absolute));
    EXPECT_EQ(strokeColor(*a, 0), 0x000002u);
    EXPECT_EQ(strokeColor(*a, 1), 0x000002u); // state 2 went with the first restore
    EXPECT_EQ(strokeColor(*a, 2), 0x000001u);

    // The mapping and the clip come back too.
    auto m = play(square({{rec::SaveDc, {}},
                          {rec::SetWindowExt, {w(200), w(200)}},
                          {rec::ExcludeClipRect, {w(10), w(10), w(0), w(0)}},
                          {rec::RestoreDc, {w(-1)}},
                          moveTo(50, 50),
                          lineTo(50, 50)}));
    auto strokes = callsOf(m->canvas, RecordedCall::Kind::Stroke);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0]->path.points[0].x, 50);
    EXPECT_FALSE(strokes[0]->clip.has_value());
}

TEST(MetafilePlayer, pens_width_in_logical_units_zero_as_one_pixel_and_dashes_only_when_thin) {
    struct Case {
        int width, style;
        double canvasWidth;
        bool cosmetic;
        Pen::Style drawn;
    } cases[] = {
        {0, 0, 1, true, Pen::Style::Solid},   {1, 0, 2, false, Pen::Style::Solid},
        {5, 0, 10, false, Pen::Style::Solid}, {0, 1, 1, true, Pen::Style::Dash},
        {5, 2, 10, false, Pen::Style::Solid}, // Windows 3.x draws wide pens solid
    };
    for (const Case& c : cases) {
        auto p = play(square({pen(0, c.width, c.style), select(0), lineTo(10, 10)}), {0, 0, 200, 200});
        auto strokes = callsOf(p->canvas, RecordedCall::Kind::Stroke);
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_EQ(strokes[0]->pen.width, c.canvasWidth) << c.width;
        EXPECT_EQ(strokes[0]->pen.cosmetic, c.cosmetic) << c.width;
        EXPECT_EQ(strokes[0]->pen.style, c.drawn) << c.width;
    }
    auto none = play(square({pen(0, 1, 5), select(0), lineTo(10, 10)}));
    EXPECT_TRUE(callsOf(none->canvas, RecordedCall::Kind::Stroke).empty()); // PS_NULL
}

TEST(MetafilePlayer, rectangles_leave_out_their_right_and_bottom_edges) {
    auto p = play(square({{rec::Rectangle, {w(30), w(40), w(10), w(20)}}}));
    auto fills = callsOf(p->canvas, RecordedCall::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    const auto& pts = fills[0]->path.points;
    EXPECT_EQ(pts[0].x, 20);
    EXPECT_EQ(pts[0].y, 10);
    EXPECT_EQ(pts[2].x, 39);
    EXPECT_EQ(pts[2].y, 29);
    EXPECT_EQ(fills[0]->brush.color, 0xFFFFFFu); // the default brush is white
}

// ---- arcs -------------------------------------------------------------------------------------------------

TEST(MetafilePlayer, arcs_run_counter_clockwise_from_the_start_radial_to_the_end_radial) {
    // Box 0..101 (centre 50, radius 50); start far out at three o'clock, end at twelve o'clock.
    auto p = play(square({{rec::Arc, {w(0), w(50), w(50), w(1000), w(101), w(101), w(0), w(0)}}}));
    auto strokes = callsOf(p->canvas, RecordedCall::Kind::Stroke);
    ASSERT_EQ(strokes.size(), 1u);
    const auto& pts = strokes[0]->path.points;
    EXPECT_NEAR(pts.front().x, 100, 1e-9);
    EXPECT_NEAR(pts.front().y, 50, 1e-9);
    EXPECT_NEAR(pts.back().x, 50, 1e-9);
    EXPECT_NEAR(pts.back().y, 0, 1e-9);
    for (const PointF& pt : pts) {
        EXPECT_GE(pt.x, 50 - 1e-9); // the upper right quarter only
        EXPECT_LE(pt.y, 50 + 1e-9);
        EXPECT_NEAR(std::hypot(pt.x - 50, pt.y - 50), 50, 1e-9);
    }
    EXPECT_FALSE(p->canvas.calls.empty());

    // The reverse runs the other three quarters; a pie closes through the centre; equal radials go round.
    auto reverse = play(square({{rec::Arc, {w(50), w(101), w(0), w(50), w(101), w(101), w(0), w(0)}}}));
    const auto& rp = callsOf(reverse->canvas, RecordedCall::Kind::Stroke)[0]->path.points;
    EXPECT_TRUE(std::any_of(rp.begin(), rp.end(), [](const PointF& q) { return q.x < 1; }));
    auto pie = play(square({{rec::Pie, {w(0), w(50), w(50), w(101), w(101), w(101), w(0), w(0)}}}));
    const auto& pp = callsOf(pie->canvas, RecordedCall::Kind::Fill)[0]->path.points;
    EXPECT_NEAR(pp.back().x, 50, 1e-9);
    EXPECT_NEAR(pp.back().y, 50, 1e-9);
    auto whole = play(square({{rec::Arc, {w(50), w(101), w(50), w(101), w(101), w(101), w(0), w(0)}}}));
    const auto& wp = callsOf(whole->canvas, RecordedCall::Kind::Stroke)[0]->path.points;
    EXPECT_TRUE(std::any_of(wp.begin(), wp.end(), [](const PointF& q) { return q.x < 1; }));
    EXPECT_TRUE(std::any_of(wp.begin(), wp.end(), [](const PointF& q) { return q.y > 99; }));
}

// ---- text -------------------------------------------------------------------------------------------------

// Recording metrics for a 20-pixel font: 10 per character, ascent 16, descent 4.
std::vector<PointF> origins(const Played& p, size_t n = 0) {
    return callsOf(p.canvas, RecordedCall::Kind::Text).at(n)->text.origins;
}

TEST(MetafilePlayer, text_alignment_places_the_reference_point) {
    struct Case {
        int align;
        double x0, y;
    } cases[] = {
        {0, 50, 66},  // TA_TOP | TA_LEFT
        {24, 50, 50}, // TA_BASELINE
        {8, 50, 46},  // TA_BOTTOM
        {2, 20, 66},  // TA_RIGHT
        {6, 35, 66},  // TA_CENTER
        {2 | 24, 20, 50},
    };
    for (const Case& c : cases) {
        auto p = play(square({font(-20, "Arial"), select(0), align(c.align), textOut(50, 50, "abc")}));
        auto o = origins(*p);
        ASSERT_EQ(o.size(), 3u);
        EXPECT_NEAR(o[0].x, c.x0, 1e-9) << c.align;
        EXPECT_NEAR(o[2].x, c.x0 + 20, 1e-9) << c.align;
        EXPECT_NEAR(o[0].y, c.y, 1e-9) << c.align;
    }
}

TEST(MetafilePlayer, update_cp_writes_at_the_current_position_and_moves_it) {
    auto left = play(square({font(-20, "Arial"), select(0), align(1 | 24), moveTo(10, 40),
                             textOut(99, 99, "ab"), textOut(99, 99, "c"), lineTo(0, 0)}));
    EXPECT_NEAR(origins(*left, 0)[0].x, 10, 1e-9);
    EXPECT_NEAR(origins(*left, 0)[0].y, 40, 1e-9);
    EXPECT_NEAR(origins(*left, 1)[0].x, 30, 1e-9);
    // LineTo starts where the text left the current position.
    EXPECT_NEAR(callsOf(left->canvas, RecordedCall::Kind::Stroke)[0]->path.points[0].x, 40, 1e-9);

    auto right = play(square({font(-20, "Arial"), select(0), align(1 | 2 | 24), moveTo(90, 40),
                              textOut(0, 0, "ab"), textOut(0, 0, "c")}));
    EXPECT_NEAR(origins(*right, 0)[0].x, 70, 1e-9);
    EXPECT_NEAR(origins(*right, 1)[0].x, 60, 1e-9);
}

TEST(MetafilePlayer, ext_text_out_uses_the_widths_array_and_its_rectangle) {
    auto p = play(square({font(-20, "Arial"),
                          select(0),
                          align(24),
                          {rec::ExtTextOut, cat({{w(50), w(50), 3, 0}, packBytes("abc"), {5, 30, 7}})}}));
    auto o = origins(*p);
    ASSERT_EQ(o.size(), 3u);
    EXPECT_NEAR(o[1].x, 55, 1e-9);
    EXPECT_NEAR(o[2].x, 85, 1e-9);

    // ETO_OPAQUE | ETO_CLIPPED: the rectangle is filled with the background colour and clips the text.
    auto boxed = play(square(
        {font(-20, "Arial"),
         select(0),
         {rec::SetBkColor, colorRef(0x00FF00)},
         {rec::ExtTextOut, cat({{w(50), w(10), 2, 6, w(10), w(40), w(60), w(70)}, packBytes("ab")})}}));
    auto fills = callsOf(boxed->canvas, RecordedCall::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->brush.color, 0x00FF00u);
    EXPECT_EQ(fills[0]->path.points[0].x, 10);
    EXPECT_EQ(fills[0]->path.points[0].y, 40);
    auto texts = callsOf(boxed->canvas, RecordedCall::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_TRUE(texts[0]->clip.has_value());
    EXPECT_EQ(texts[0]->clip->bounds(), (IRect{10, 40, 60, 70}));
}

TEST(MetafilePlayer, char_extra_and_justification_widen_text_without_a_widths_array) {
    // 10 per character, plus 2 each, plus 12 spread over the two breaks the justification counted.
    auto p = play(square({font(-20, "Arial"),
                          select(0),
                          align(24),
                          {rec::SetTextCharExtra, {2}},
                          {rec::SetTextJustification, {2, 12}},
                          textOut(0, 50, "a b c")}));
    auto o = origins(*p);
    ASSERT_EQ(o.size(), 5u);
    EXPECT_NEAR(o[1].x, 12, 1e-9);
    EXPECT_NEAR(o[2].x, 30, 1e-9);
    EXPECT_NEAR(o[4].x, 60, 1e-9);
}

TEST(MetafilePlayer, escapement_turns_the_baseline_counter_clockwise) {
    auto p = play(square({font(-20, "Arial", 0, 900), select(0), align(24), textOut(50, 50, "abc")}));
    auto texts = callsOf(p->canvas, RecordedCall::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text.angle, 90);
    EXPECT_NEAR(texts[0]->text.origins[1].x, 50, 1e-9);
    EXPECT_NEAR(texts[0]->text.origins[1].y, 40, 1e-9); // up the canvas
}

TEST(MetafilePlayer, text_bytes_are_read_in_the_fonts_character_set) {
    struct Case {
        std::string_view face;
        uint8_t charset;
        std::string bytes;
        std::u32string text;
    } cases[] = {
        {"Symbol", 2, "Dap", U"\u0394\u03B1\u03C0"}, // "D" in Symbol is a Delta
        {"Symbol", 1, "D", U"\u0394"},               // Symbol whatever charset is asked
        {"Wingdings", 2, "J", U"\u263A"},
        {"Arial", 0, "\x80", U"\u20AC"},
        {"Arial", 204, "\xC0", U"\u0410"}, // RUSSIAN_CHARSET
        {"Arial", 238, "\xA3", U"\u0141"}, // EASTEUROPE_CHARSET
    };
    for (const Case& c : cases) {
        auto p = play(square({font(-20, c.face, c.charset), select(0), textOut(0, 0, c.bytes)}));
        auto texts = callsOf(p->canvas, RecordedCall::Kind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text.text, c.text) << c.face << int(c.charset);
    }
}

TEST(MetafilePlayer, eto_pdy_widths_are_dx_dy_pairs_and_a_positive_dy_raises_the_next_glyph) {
    constexpr uint16_t kEtoPdy = 0x2000;
    auto p = play(
        square({font(-20, "Arial"),
                select(0),
                align(24 | 1),
                moveTo(10, 50),
                {rec::ExtTextOut, cat({{w(0), w(0), 3, kEtoPdy}, packBytes("abc"), {5, 4, 7, w(-6), 9, 0}})},
                lineTo(0, 0)}));
    auto o = origins(*p);
    ASSERT_EQ(o.size(), 3u);
    EXPECT_NEAR(o[0].x, 10, 1e-9);
    EXPECT_NEAR(o[0].y, 50, 1e-9);
    EXPECT_NEAR(o[1].x, 15, 1e-9);
    EXPECT_NEAR(o[1].y, 46, 1e-9); // raised by 4
    EXPECT_NEAR(o[2].x, 22, 1e-9);
    EXPECT_NEAR(o[2].y, 52, 1e-9); // lowered by 6
    // Under TA_UPDATECP the current position moves by both sums: 21 along, 4 - 6 up.
    const auto& line = callsOf(p->canvas, RecordedCall::Kind::Stroke).at(0)->path.points;
    EXPECT_NEAR(line[0].x, 31, 1e-9);
    EXPECT_NEAR(line[0].y, 52, 1e-9);
}

TEST(MetafilePlayer, symbol_text_keeps_its_meaning_and_hands_the_canvas_its_byte_codes) {
    struct Case {
        std::string_view face;
        uint8_t charset;
        std::string bytes;
        std::u32string text;
        TextRun::Lookup lookup;
    } cases[] = {
        {"Symbol", 0, "\xB4\xD8", U"\u00D7\u00AC", TextRun::Lookup::ByteCodes}, // multiply and not signs
        {"MT Extra", 2, "&\xA1", U"\u02D9\u211D",
         TextRun::Lookup::ByteCodes}, // a dot accent, a double-struck R
        {"Fences", 2, "\xB4", U"\u00D7",
         TextRun::Lookup::ByteCodes}, // another SYMBOL_CHARSET face, read as Symbol
        {"Wingdings", 2, "J", U"\u263A", TextRun::Lookup::Text},
        {"Wingdings 2", 2, "J", U"\U0001F446", TextRun::Lookup::Text},
        {"Wingdings 3", 2, "J", U"\u2B85", TextRun::Lookup::Text},
        {"Webdings", 2, "J", U"\U0001F3DD", TextRun::Lookup::Text},
        {"Arial", 0, "\xB4\xD8", U"\u00B4\u00D8", TextRun::Lookup::Text},
    };
    for (const Case& c : cases) {
        auto p = play(square({font(-20, c.face, c.charset), select(0), textOut(0, 0, c.bytes)}));
        auto texts = callsOf(p->canvas, RecordedCall::Kind::Text);
        ASSERT_EQ(texts.size(), 1u) << c.face;
        EXPECT_EQ(texts[0]->text.lookup, c.lookup) << c.face;
        EXPECT_EQ(texts[0]->text.text, c.text) << c.face;
        std::vector<uint16_t> codes;
        for (unsigned char b : c.bytes)
            codes.push_back(b);
        if (c.lookup == TextRun::Lookup::ByteCodes)
            EXPECT_EQ(texts[0]->text.codes, codes) << c.face;
        else
            EXPECT_TRUE(texts[0]->text.codes.empty()) << c.face;
    }
}

TEST(MetafilePlayer, glyph_indices_of_the_core_faces_are_read_through_the_macintosh_order) {
    constexpr uint16_t kEtoGlyphIndex = 0x0010;
    auto indices = [&](std::string_view face, std::vector<uint16_t> glyphs) {
        std::vector<uint16_t> widths(glyphs.size(), 7);
        return play(
            square({font(-20, face),
                    select(0),
                    align(24),
                    {rec::ExtTextOut,
                     cat({{w(50), w(10), uint16_t(glyphs.size()), kEtoGlyphIndex}, glyphs, widths})}}));
    };
    // "Hello!" and a space: H is 43, e 72, l 79, o 82, the exclamation mark 4, the space 3.
    auto hello = indices("Arial Bold", {43, 72, 79, 79, 82, 4, 3});
    auto texts = callsOf(hello->canvas, RecordedCall::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text.text, U"Hello! ");
    EXPECT_EQ(texts[0]->text.lookup, TextRun::Lookup::Text);
    EXPECT_EQ(hello->report.skipped, 0u);
    // Past the order's 258 glyphs, and the glyphs that draw nothing, keep their place and are left out.
    auto past = indices("Times New Roman", {36, 258, 0, 37});
    texts = callsOf(past->canvas, RecordedCall::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text.text, U"AB");
    ASSERT_EQ(texts[0]->text.origins.size(), 2u);
    EXPECT_NEAR(texts[0]->text.origins[1].x, 10 + 3 * 7, 1e-9);
    EXPECT_EQ(past->report.skipped, 1u);
    EXPECT_NE(past->report.firstSkip.find("past the standard Macintosh order"), std::string::npos);
    // Another face's order is not known: nothing is drawn.
    auto other = indices("Tahoma", {43, 72});
    EXPECT_TRUE(callsOf(other->canvas, RecordedCall::Kind::Text).empty());
    EXPECT_NE(other->report.firstSkip.find("glyph order is unknown"), std::string::npos)
        << other->report.firstSkip;
}

TEST(MetafilePlayer, far_east_text_is_read_in_its_code_page_and_each_character_takes_its_bytes_widths) {
    struct Case {
        uint8_t charset;
        std::string bytes;
        std::u32string text;
    } cases[] = {
        {128, "\x93\xFA\x96\x7B", U"\u65E5\u672C"}, // SHIFTJIS_CHARSET
        {129, "\xC7\xD1\xB1\xB9", U"\uD55C\uAD6D"}, // HANGUL_CHARSET
        {130, "\xD0\x65\x8A\x82", U"\uD55C\uAD6D"}, // JOHAB_CHARSET
        {134, "\xD6\xD0\xCE\xC4", U"\u4E2D\u6587"}, // GB2312_CHARSET
        {136, "\xA4\xA4\xA4\xE5", U"\u4E2D\u6587"}, // CHINESEBIG5_CHARSET
        {128, "a\xB1\x93", U"a\uFF71\uFFFD"},       // a one-byte katakana; a lead byte at the end
        {128, "\x85\x40", U"\uFFFD@"},              // a pair the code page leaves empty
    };
    for (const Case& c : cases) {
        auto p = play(square({font(-20, "Arial", c.charset), select(0), textOut(0, 0, c.bytes)}));
        auto texts = callsOf(p->canvas, RecordedCall::Kind::Text);
        ASSERT_EQ(texts.size(), 1u) << int(c.charset);
        EXPECT_EQ(texts[0]->text.text, c.text) << int(c.charset);
    }
    // Widths are one per byte: a double-byte character advances by both of its own.
    auto p = play(
        square({font(-20, "MS Gothic", 128),
                select(0),
                align(24),
                {rec::ExtTextOut, cat({{w(10), w(50), 4, 0}, packBytes("a\xB1\x93\xFA"), {10, 20, 5, 6}})},
                {rec::ExtTextOut, cat({{w(10), w(70), 4, 0}, packBytes("\x93\xFA\x96\x7B"), {9, 9, 9}})}}));
    auto texts = callsOf(p->canvas, RecordedCall::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    ASSERT_EQ(texts[0]->text.origins.size(), 3u);
    EXPECT_NEAR(texts[0]->text.origins[1].x, 60, 1e-9);
    EXPECT_NEAR(texts[0]->text.origins[2].x, 80, 1e-9);
    EXPECT_NEAR(texts[0]->text.extent, 41, 1e-9);
    // Fewer widths than bytes: the face's own advances (half the height here), as for any short array.
    EXPECT_NEAR(texts[1]->text.origins.at(1).x, 80, 1e-9);
}

TEST(MetafilePlayer, a_face_name_is_read_in_its_character_set) {
    auto p =
        play(square({font(-20, "\x82\x6C\x82\x72 \x96\xBE\x92\xA9", 128), select(0), textOut(0, 0, "a")}));
    auto texts = callsOf(p->canvas, RecordedCall::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text.font.face, "\uFF2D\uFF33 \u660E\u671D"); // MS Mincho in Japanese
}

TEST(MetafileCharset, wingdings_maps_every_byte_from_0x20_to_unicode) {
    struct Case {
        uint8_t byte;
        char32_t code;
    } cases[] = {
        {0x21, 0x1F589}, {0x41, 0x270C}, {0x4A, 0x263A},  {0x6C, 0x25CF}, {0x81, 0x2460},
        {0x8C, 0x2776},  {0x9F, 0x2022}, {0xB7, 0x1F550}, {0xD5, 0x232B}, {0xE8, 0x1F87A},
        {0xFC, 0x2714},  {0xFF, 0x229E}, // the Windows flag has no character: the squared plus, as for its
                                         // key
    };
    for (const Case& c : cases) {
        const uint8_t b[] = {c.byte};
        EXPECT_EQ(decodeText(b, 2, "Wingdings")[0], c.code) << std::hex << int(c.byte);
    }
    size_t mapped = 0;
    for (int b = 0x20; b <= 0xFE; ++b) {
        const uint8_t one[] = {uint8_t(b)};
        mapped += decodeText(one, 2, "Wingdings")[0] < 0xF000 || decodeText(one, 2, "Wingdings")[0] > 0xF0FF;
    }
    EXPECT_EQ(mapped, size_t(0xFE - 0x20)); // all but 0x7F
}

TEST(MetafilePlayer, font_height_negative_is_the_character_height_positive_the_cell) {
    auto p = play(square({font(-20, "Arial"), font(30, "Arial"), select(0), textOut(0, 0, "a"), select(1),
                          textOut(0, 0, "a")}),
                  {0, 0, 200, 200});
    auto texts = callsOf(p->canvas, RecordedCall::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text.font.height, 40);
    EXPECT_FALSE(texts[0]->text.font.cellHeight);
    EXPECT_EQ(texts[1]->text.font.height, 60);
    EXPECT_TRUE(texts[1]->text.font.cellHeight);
}

// ---- clipping ---------------------------------------------------------------------------------------------

TEST(MetafilePlayer, clip_rectangles_intersect_exclude_and_offset) {
    auto p = play(square({{rec::IntersectClipRect, {w(90), w(90), w(10), w(10)}},
                          {rec::ExcludeClipRect, {w(60), w(60), w(40), w(40)}},
                          {rec::Rectangle, {w(100), w(100), w(0), w(0)}},
                          {rec::OffsetClipRgn, {w(5), w(0)}},
                          {rec::Rectangle, {w(100), w(100), w(0), w(0)}}}));
    auto fills = callsOf(p->canvas, RecordedCall::Kind::Fill);
    ASSERT_EQ(fills.size(), 2u);
    ASSERT_TRUE(fills[0]->clip.has_value());
    const Region& clip = *fills[0]->clip;
    EXPECT_EQ(clip.bounds(), (IRect{10, 10, 90, 90}));
    EXPECT_TRUE(clip.contains(10, 10));
    EXPECT_FALSE(clip.contains(50, 50));
    EXPECT_TRUE(clip.contains(39, 50));
    EXPECT_FALSE(clip.contains(90, 50));
    EXPECT_EQ(fills[1]->clip->bounds(), (IRect{10, 15, 90, 95}));
}

TEST(RegionTest, bands_stay_few_under_many_small_exclusions) {
    Region region(IRect{0, 0, 1000, 1000});
    for (int k = 0; k < 14000; ++k) {
        const int x = (k * 37) % 990, y = (k * 53) % 990;
        region.subtract({x, y, x + 5, y + 5});
    }
    EXPECT_LE(region.bandCount(), 1000u); // a band per pixel row at most
    EXPECT_FALSE(region.contains(0, 0));
    EXPECT_TRUE(region.contains(999, 999));
    // Rectangles come out banded, disjoint and not touching within a band.
    auto rects = region.rects();
    for (size_t k = 1; k < rects.size(); ++k)
        if (rects[k].y0 == rects[k - 1].y0) {
            EXPECT_LT(rects[k - 1].x1, rects[k].x0);
        }
    Region joined;
    for (const IRect& r : rects)
        joined.unite(r);
    EXPECT_EQ(joined, region);
}

// ---- bitmaps ----------------------------------------------------------------------------------------------

std::vector<uint16_t> dibWords() {
    // 2 x 2, 24 bpp, bottom-up: the first row in the file is the bottom one.
    return test::bytesToWords(test::makeDib(2, 2, 24, {}, {{0, 0, 255, 0, 0, 255}, {255, 0, 0, 255, 0, 0}}));
}

TEST(MetafilePlayer, stretch_dib_counts_a_bottom_up_source_from_the_bottom) {
    // The source rectangle (0, 0, 2, 1) is the bottom row: row 1 of the top-down image.
    auto p = play(square({{rec::StretchDib, cat({{uint16_t(kSrcCopy), uint16_t(kSrcCopy >> 16), 0, 1, 2, 0, 0,
                                                  w(20), w(40), w(10), w(5)},
                                                 dibWords()})}}));
    auto images = callsOf(p->canvas, RecordedCall::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->src.y, 1);
    EXPECT_EQ(images[0]->src.height, 1);
    EXPECT_EQ(images[0]->dst.x, 5);
    EXPECT_EQ(images[0]->dst.width, 40);
    EXPECT_EQ(p->canvas.lastImage.pixels[2] & 0xFFFFFF, 0xFF0000u); // bottom-left is red
    EXPECT_EQ(p->canvas.lastImage.pixels[0] & 0xFFFFFF, 0x0000FFu);
}

TEST(MetafilePlayer, set_dibits_to_device_draws_the_scans_its_bits_hold) {
    // A bitmap four rows tall whose bits hold only rows 2 and 3 from the bottom (the top half).
    auto dib = test::makeDib(1, 4, 24, {}, {{0, 0, 255}, {255, 0, 0}});
    auto p = play(square(
        {{rec::SetDibToDev, cat({{0, 2, 2, w(2), 0, w(2), w(1), w(10), w(5)}, test::bytesToWords(dib)})}}));
    auto images = callsOf(p->canvas, RecordedCall::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->imageHeight, 2);
    EXPECT_EQ(images[0]->src.y, 0);
    EXPECT_EQ(images[0]->src.height, 2);
    EXPECT_EQ(images[0]->dst.x, 5);
    EXPECT_EQ(images[0]->dst.height, 2);
    EXPECT_EQ(p->canvas.lastImage.pixels[0] & 0xFFFFFF,
              0x0000FFu); // row 3, the top: the second in the file
    EXPECT_EQ(p->canvas.lastImage.pixels[1] & 0xFFFFFF, 0xFF0000u);
}

TEST(MetafilePlayer, a_core_header_bitmap_taller_than_32767_rows_still_counts_from_the_bottom) {
    // 1 x 40000 at 1 bpp under a 12-byte core header: its 16-bit height is unsigned, so the rows run
    // bottom-up like any positive height. Table: black, white; the first row in the file, the bottom one, is
    // white, the rest black.
    constexpr int kRows = 40000;
    const uint8_t header[12] = {12, 0, 0, 0, 1, 0, uint8_t(kRows), uint8_t(kRows >> 8), 1, 0, 1, 0};
    const uint8_t table[6] = {0, 0, 0, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> dib(std::begin(header), std::end(header));
    dib.insert(dib.end(), std::begin(table), std::end(table));
    dib.resize(dib.size() + size_t(kRows) * 4, 0);
    dib[18] = 0x80;
    // The source rectangle (0, 0, 1, 1) is the bottom row: the last one of the top-down image.
    auto p = play(square({{rec::StretchDib, cat({{uint16_t(kSrcCopy), uint16_t(kSrcCopy >> 16), 0, 1, 1, 0, 0,
                                                  w(1), w(1), w(0), w(0)},
                                                 test::bytesToWords(dib)})}}));
    auto images = callsOf(p->canvas, RecordedCall::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->imageHeight, kRows);
    EXPECT_EQ(images[0]->src.y, kRows - 1);
    EXPECT_EQ(p->canvas.lastImage.pixels[kRows - 1] & 0xFFFFFF, 0xFFFFFFu);
}

TEST(MetafilePlayer, raster_operations_come_to_the_canvas_operation_or_a_fill) {
    struct Case {
        uint32_t rop;
        RecordedCall::Kind kind;
        Rop2 op;
    } cases[] = {
        {kSrcCopy, RecordedCall::Kind::Image, Rop2::CopyPen},
        {kSrcAnd, RecordedCall::Kind::Image, Rop2::MaskPen},
        {0x00EE0086, RecordedCall::Kind::Image, Rop2::MergePen},   // SRCPAINT
        {0x00660046, RecordedCall::Kind::Image, Rop2::XorPen},     // SRCINVERT
        {0x00330008, RecordedCall::Kind::Image, Rop2::NotCopyPen}, // NOTSRCCOPY
        {kPatCopy, RecordedCall::Kind::Fill, Rop2::CopyPen},
        {kDstInvert, RecordedCall::Kind::Fill, Rop2::Not},
        {0x00000042, RecordedCall::Kind::Fill, Rop2::Black}, // BLACKNESS
    };
    for (const Case& c : cases) {
        auto p = play(square({{rec::StretchDib, cat({{uint16_t(c.rop), uint16_t(c.rop >> 16), 0, 2, 2, 0, 0,
                                                      w(20), w(40), w(10), w(5)},
                                                     dibWords()})}}));
        ASSERT_EQ(p->canvas.calls.size(), 1u) << std::hex << c.rop;
        EXPECT_EQ(p->canvas.calls[0].kind, c.kind) << std::hex << c.rop;
        EXPECT_EQ(p->canvas.calls[0].rop, c.op) << std::hex << c.rop;
    }

    // MERGECOPY (pattern and source) folds a solid brush into the part of the bitmap that is drawn.
    constexpr uint32_t kMergeCopy = 0x00C000CA;
    auto merged = play(square({brush(0x00FFFF),
                               select(0),
                               {rec::StretchDib, cat({{uint16_t(kMergeCopy), uint16_t(kMergeCopy >> 16), 0, 1,
                                                       1, 1, 1, w(20), w(40), w(10), w(5)},
                                                      dibWords()})}}));
    ASSERT_EQ(merged->canvas.calls.size(), 1u);
    EXPECT_EQ(merged->canvas.calls[0].rop, Rop2::CopyPen);
    EXPECT_EQ(merged->canvas.lastImage.width, 1);
    EXPECT_EQ(merged->canvas.lastImage.pixels[0] & 0xFFFFFF, 0x0000FFu); // top right: blue and cyan
    EXPECT_EQ(merged->canvas.calls[0].src.x, 0);
}

TEST(MetafilePlayer, palette_indices_and_device_bitmaps_become_colours) {
    // DIB_PAL_COLORS: the colour table holds indices into the selected (here the default) palette.
    auto dib = test::makeDib(2, 1, 1, {}, {{0x40}});
    dib[32] = 2;                            // two colours
    const uint8_t table[] = {13, 0, 16, 0}; // red, blue
    dib.insert(dib.begin() + 40, std::begin(table), std::end(table));
    auto pal = play(square({{rec::StretchDib, cat({{uint16_t(kSrcCopy), uint16_t(kSrcCopy >> 16), 1, 1, 2, 0,
                                                    0, w(1), w(2), w(0), w(0)},
                                                   test::bytesToWords(dib)})}}));
    ASSERT_EQ(pal->canvas.lastImage.width, 2);
    EXPECT_EQ(pal->canvas.lastImage.pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pal->canvas.lastImage.pixels[1] & 0xFFFFFF, 0x0000FFu);

    // BitBlt with a monochrome device bitmap: 0 bits take the text colour, 1 bits the background.
    auto ddb = play(square(
        {{rec::SetTextColor, colorRef(0x00FF00)},
         {rec::SetBkColor, colorRef(0xFFFF00)},
         {rec::BitBlt,
          {uint16_t(kSrcCopy), uint16_t(kSrcCopy >> 16), 0, 0, 1, 2, 0, 0, 0, 2, 1, 2, 0x0101, 0x0040}}}));
    ASSERT_EQ(ddb->canvas.lastImage.width, 2);
    EXPECT_EQ(ddb->canvas.lastImage.pixels[0] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(ddb->canvas.lastImage.pixels[1] & 0xFFFFFF, 0xFFFF00u);
}

// Embedded PNG and JPEG bitmaps go through the decoders the file was loaded with; a stand-in decoder here
// shows what reaches it.
int embeddedDecodes = 0;
Result<Image> twoPixels(std::span<const uint8_t>) {
    ++embeddedDecodes;
    Image image;
    image.width = 2;
    image.height = 1;
    image.pixels = allocatePixels(2);
    image.pixels[0] = 0xFFFF0000;
    image.pixels[1] = 0xFF0000FF;
    return image;
}

uint32_t crc32(std::span<const uint8_t> bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A DIB of 2 x 1 that embeds the headers of a PNG or JPEG stream of the given size, up to where a codec's
// size pass stops reading (no pixel data); tag tells otherwise equal bitmaps apart.
std::vector<uint8_t> embeddedDib(uint32_t compression, int width, int height, uint8_t tag = 0) {
    auto dib = test::makeDib(2, 1, 0, {}, {});
    dib[16] = uint8_t(compression);
    dib[24] = tag; // horizontal resolution
    std::vector<uint8_t> stream;
    auto be32 = [&](uint32_t v) {
        for (int k = 3; k >= 0; --k)
            stream.push_back(uint8_t(v >> (8 * k)));
    };
    if (compression == 5) { // PNG: the signature, then IHDR (8-bit RGBA) and its CRC
        stream = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        be32(13);
        be32(0x49484452);
        be32(uint32_t(width));
        be32(uint32_t(height));
        stream.insert(stream.end(), {8, 6, 0, 0, 0});
        be32(crc32(std::span(stream).subspan(12)));
    } else { // JPEG: SOI, an APP0 segment, a baseline frame header of one component, then a scan header
        stream = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8};
        stream.insert(stream.end(),
                      {uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width)});
        stream.insert(stream.end(), {1, 1, 0x11, 0, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0});
    }
    dib.insert(dib.end(), stream.begin(), stream.end());
    return dib;
}

TEST(MetafilePlayer, png_and_jpeg_bitmaps_are_decoded_by_the_files_codecs_under_the_players_cap) {
    const Codecs codecs{&twoPixels, &twoPixels};
    struct Case {
        const char* name;
        uint32_t compression;
        int width, height;
        bool drawn;
    } cases[] = {
        {"PNG", 5, 2, 1, true},
        {"JPEG", 4, 2, 1, true},
        {"PNG over the cap", 5, 4096, 4096, false},
        {"JPEG over the cap", 4, 4096, 4096, false},
    };
    for (const Case& c : cases) {
        embeddedDecodes = 0;
        auto dib = embeddedDib(c.compression, c.width, c.height);
        auto bytes = test::buildMetafile(square(
            {{rec::StretchDib,
              cat({{uint16_t(kSrcCopy), uint16_t(kSrcCopy >> 16), 0, 1, 2, 0, 0, w(1), w(2), w(0), w(0)},
                   test::bytesToWords(dib)})},
             lineTo(5, 5)}));
        auto mf = parseMetafile(bytes, codecs);
        ASSERT_TRUE(mf.ok()) << c.name;
        RecordingCanvas canvas;
        const PlayReport report = playMetafile(*mf.value(), canvas, {0, 0, 100, 100});
        EXPECT_EQ(callsOf(canvas, RecordedCall::Kind::Image).size(), c.drawn ? 1u : 0u) << c.name;
        if (c.drawn) {
            EXPECT_EQ(canvas.lastImage.pixels[1] & 0xFFFFFF, 0x0000FFu) << c.name;
        } else {
            EXPECT_EQ(embeddedDecodes, 0) << c.name; // refused before decoding
            EXPECT_NE(report.firstSkip.find("over the player's cap"), std::string::npos) << report.firstSkip;
        }
    }
}

TEST(MetafilePlayer, a_bitmap_many_records_carry_is_decoded_once_and_each_decode_is_charged_before_it_runs) {
    const Codecs codecs{&twoPixels, &twoPixels};
    // Stamped into a pixel again and again: a 2896 x 2896 PNG under a DIB header of 2 x 1.
    auto stamp = [](uint8_t tag) {
        return Rec{rec::StretchDib,
                   cat({{uint16_t(kSrcCopy), uint16_t(kSrcCopy >> 16), 0, 1, 2, 0, 0, w(1), w(1), w(0), w(0)},
                        test::bytesToWords(embeddedDib(5, 2896, 2896, tag))})};
    };
    auto run = [&](const std::vector<Rec>& records) {
        embeddedDecodes = 0;
        auto mf = parseMetafile(test::buildMetafile(square(records)), codecs);
        EXPECT_TRUE(mf.ok());
        RecordingCanvas canvas;
        const PlayReport report = playMetafile(*mf.value(), canvas, {0, 0, 100, 100});
        EXPECT_EQ(callsOf(canvas, RecordedCall::Kind::Image).size(),
                  size_t(embeddedDecodes) > 0 ? records.size() : 0)
            << "every record drawn";
        return report;
    };
    const PlayReport one = run({stamp(0)});
    EXPECT_EQ(embeddedDecodes, 1);
    EXPECT_GE(one.work, 2896u * 2896u); // the stream's pixels, not the header's two

    const PlayReport shared = run(std::vector<Rec>(54, stamp(0)));
    EXPECT_TRUE(shared.complete);
    EXPECT_EQ(embeddedDecodes, 1);
    EXPECT_LT(shared.work, 2 * one.work);

    // Two bitmaps taking turns are each decoded once.
    run({stamp(1), stamp(2), stamp(1), stamp(2)});
    EXPECT_EQ(embeddedDecodes, 2);

    // As many different ones: the budget runs out, and the decode it cannot pay for is not run.
    std::vector<Rec> distinct;
    for (int k = 0; k < 200; ++k)
        distinct.push_back(stamp(uint8_t(k)));
    embeddedDecodes = 0;
    auto mf = parseMetafile(test::buildMetafile(square(distinct)), codecs);
    ASSERT_TRUE(mf.ok());
    RecordingCanvas canvas;
    const PlayReport stopped = playMetafile(*mf.value(), canvas, {0, 0, 100, 100});
    EXPECT_FALSE(stopped.complete);
    ASSERT_TRUE(stopped.error.has_value());
    EXPECT_EQ(stopped.error->kind, ErrorKind::WorkLimit);
    EXPECT_GT(embeddedDecodes, 0);
    EXPECT_LT(embeddedDecodes, 200);
}

// ---- bounds -----------------------------------------------------------------------------------------------

TEST(MetafilePlayer, hostile_counts_draw_nothing_and_never_read_past_the_record) {
    struct Case {
        const char* name;
        Rec record;
    } cases[] = {
        {"polygon count past the record", {rec::Polygon, {60000, 1, 2, 3, 4}}},
        {"polypolygon counts past the record", {rec::PolyPolygon, {3, 60000, 60000, 60000, 1, 2}}},
        {"polypolygon count of polygons past the record", {rec::PolyPolygon, {65535, 3}}},
        {"text count past the record", {rec::TextOut, {5000, 0x4141, 0, 0}}},
        {"ext text count past the record", {rec::ExtTextOut, {0, 0, 5000, 0, 0x4141}}},
        {"short rectangle", {rec::Rectangle, {1, 2}}},
        {"dib with an absurd size",
         {rec::StretchDib, cat({{0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0},
                                test::bytesToWords(test::makeDib(1, 1, 24, {}, {{}}))})}},
    };
    for (auto& c : cases) {
        if (std::string_view(c.name) == "dib with an absurd size") {
            c.record.words[11 + 2] = 0x7FFF; // width 0x7FFF7FFF... far past the bitmap bound
            c.record.words[11 + 3] = 0x7FFF;
        }
        auto p = play(square({c.record, lineTo(1, 1)})); // the record draws nothing; the next still plays
        ASSERT_EQ(p->canvas.calls.size(), 1u) << c.name;
        EXPECT_EQ(p->canvas.calls[0].kind, RecordedCall::Kind::Stroke) << c.name;
    }

    // A region whose scan count is absurd keeps the scans that are there.
    auto region = play(
        square({{rec::CreateRegion, {0, 6, 0, 0, 0, 65535, 0, 0, 0, 0, 0, 2, w(0), w(10), w(0), w(10), 2}},
                {rec::FillRegion, {0, 1}},
                brush(0xFF0000),
                {rec::FillRegion, {0, 1}}}));
    auto fills = callsOf(region->canvas, RecordedCall::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->brush.color, 0xFF0000u);
    EXPECT_EQ(fills[0]->path.points.size(), 4u);
}

TEST(MetafilePlayer, drawing_work_is_bounded_and_a_stopped_render_says_so) {
    std::vector<Rec> records;
    for (int k = 0; k < 60; ++k)
        records.push_back({rec::Rectangle, {w(100), w(100), w(0), w(0)}});
    auto p = play(square(records), {0, 0, 16384, 16384}, 16384, 16384);
    EXPECT_FALSE(p->report.complete);
    ASSERT_TRUE(p->report.error.has_value());
    EXPECT_EQ(p->report.error->kind, ErrorKind::WorkLimit);
    EXPECT_LT(callsOf(p->canvas, RecordedCall::Kind::Fill).size(), 60u);
    EXPECT_GT(callsOf(p->canvas, RecordedCall::Kind::Fill).size(), 0u);

    auto small = play(square(records));
    EXPECT_TRUE(small->report.complete);
    EXPECT_EQ(callsOf(small->canvas, RecordedCall::Kind::Fill).size(), 60u);
}

TEST(MetafilePlayer, a_stop_asked_for_ends_the_play_at_its_next_charge_with_what_it_drew) {
    std::vector<Rec> records;
    for (int k = 0; k < 60; ++k)
        records.push_back({rec::Rectangle, {w(100), w(100), w(0), w(0)}});
    const Build build = square(records);

    // Asked part way: the play ends there, drew what came before, and says it was stopped, not bounded.
    int checks = 0;
    {
        StopScope outer([&] { return ++checks > 40; });
        StopScope inner([] { return false; }); // an inner scope that never asks does not hide the outer one
        auto p = play(build);
        EXPECT_FALSE(p->report.complete);
        ASSERT_TRUE(p->report.error.has_value());
        EXPECT_EQ(p->report.error->kind, ErrorKind::Stopped);
        const size_t fills = callsOf(p->canvas, RecordedCall::Kind::Fill).size();
        EXPECT_GT(fills, 0u);
        EXPECT_LT(fills, 60u);
    }
    // Once the scopes have gone, and for a scope on another thread, the play runs to its end.
    EXPECT_TRUE(play(build)->report.complete);
    std::atomic<bool> scoped{false}, played{false};
    std::thread other([&] {
        StopScope always([] { return true; });
        scoped = true;
        while (!played)
            std::this_thread::yield();
    });
    while (!scoped)
        std::this_thread::yield();
    auto p = play(build);
    played = true;
    other.join();
    EXPECT_TRUE(p->report.complete);
    EXPECT_EQ(callsOf(p->canvas, RecordedCall::Kind::Fill).size(), 60u);
}

TEST(MetafilePlayer, the_report_says_what_was_skipped_and_why_the_first_was) {
    auto badDib = test::makeDib(2, 2, 24, {}, {{}, {}});
    badDib[14] = 7; // seven bits a pixel
    auto p = play(square({moveTo(1, 1),
                          {0x0999, {1, 2}},
                          {rec::StretchDib, cat({{uint16_t(kSrcCopy), uint16_t(kSrcCopy >> 16), 0, 2, 2, 0, 0,
                                                  w(20), w(40), w(10), w(5)},
                                                 test::bytesToWords(badDib)})},
                          {rec::Rectangle, {1, 2}},
                          lineTo(3, 3)}));
    EXPECT_TRUE(p->report.complete);
    EXPECT_EQ(p->report.skipped, 3u);
    EXPECT_EQ(p->report.firstSkip, "record 2, function 0x0999: not a record the player knows");

    auto q = play(square({{rec::StretchDib, cat({{uint16_t(kSrcCopy), uint16_t(kSrcCopy >> 16), 0, 2, 2, 0, 0,
                                                  w(20), w(40), w(10), w(5)},
                                                 test::bytesToWords(badDib)})},
                          lineTo(3, 3)}));
    EXPECT_EQ(q->report.skipped, 1u);
    EXPECT_EQ(q->report.firstSkip.rfind("record 1, StretchDIBits: its bitmap cannot be decoded: ", 0), 0u)
        << q->report.firstSkip;

    EXPECT_EQ(play(square({moveTo(1, 1), lineTo(2, 2)}))->report.skipped, 0u);
}

TEST(MetafilePlayer, drawing_is_charged_for_what_lies_inside_the_canvas_and_the_budget_stops_a_costly_one) {
    auto playAt = [](const std::vector<uint8_t>& bytes, int width, int height) {
        auto mf = parseMetafile(bytes);
        EXPECT_TRUE(mf.ok());
        RecordingCanvas canvas(width, height, false);
        return mf.ok() ? playMetafile(*mf.value(), canvas, {0, 0, double(width), double(height)})
                       : PlayReport{};
    };
    // One stretched polygon reaches millions of pixels up and down, but only the canvas's rows are worked:
    // 62 edges over a few hundred scan lines and the canvas's pixels, a small part of the budget.
    const PlayReport one = playAt(test::stretchedPolygons(1), 300, 250);
    EXPECT_TRUE(one.complete);
    EXPECT_GT(one.work, 62u * 250);
    EXPECT_LT(one.work, workBudget(300, 250) / 100);

    // Polygons of 4,000 points each crossing every scan line: the budget stops the render part way, with
    // what it drew, whatever the canvas size; what would pass the budget is not drawn.
    const auto heavy = test::stretchedPolygons(20, 4000);
    for (auto [width, height] : {std::pair{300, 250}, std::pair{441, 183}, std::pair{4000, 1660}}) {
        const PlayReport report = playAt(heavy, width, height);
        EXPECT_FALSE(report.complete) << width;
        ASSERT_TRUE(report.error.has_value()) << width;
        EXPECT_EQ(report.error->kind, ErrorKind::WorkLimit) << width;
        EXPECT_LT(report.records, 5u + 20u) << width; // stopped before the last polygon
        EXPECT_LE(report.work, workBudget(width, height)) << width;
        if (width < 1000) { // at a large size a single polygon is over the budget, and none is drawn
            EXPECT_GT(report.drawn, 1u) << width;
            EXPECT_GT(report.work, workBudget(width, height) / 2) << width;
        }
    }

    // The same thousand edges a scan line over the same rows cost the rasteriser twenty times more where
    // they all cross each other (a star) than side by side (a comb): the budget sees the crossings.
    const PlayReport star = playAt(test::polygonOfEdges(2000, true), 300, 250);
    const PlayReport comb = playAt(test::polygonOfEdges(2000, false), 300, 250);
    EXPECT_TRUE(star.complete && comb.complete);
    EXPECT_GT(star.work, 2 * comb.work);
}

} // namespace
} // namespace orvane::pictures::wmf
