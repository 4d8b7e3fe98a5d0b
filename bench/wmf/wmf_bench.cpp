// Metafiles of typical clip-art size (2,000 to 20,000 records: polygons, text with widths, bitmaps), built
// here, and the file shape that stresses clipping (thousands of ExcludeClipRect between drawings). Each is
// played onto a canvas that draws nothing (the player's own cost) and rendered onto an image at its natural
// size (the whole cost). Counters: records per second, and the time of one file.

#include "metafile_builder.h"
#include "pictures/export/png_file.h"
#include "pictures/render/raster.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/player.h"
#include "pictures/wmf/recording_canvas.h"
#include "pictures/wmf/records.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace orvane::pictures;
using namespace orvane::pictures::wmf;
using test::cat;
using test::colorRef;
using test::Rec;
using test::w;

// An 800 x 600 drawing in twips-like units (8000 x 6000), with object churn as drawing programs write it.
std::vector<uint8_t> clipArt(int shapes, int texts, int bitmaps, int excludes) {
    std::mt19937 rng(1234);
    auto coord = [&](int max) { return int(rng() % uint32_t(max)); };
    std::vector<Rec> records = {
        {rec::SetMapMode, {8}}, {rec::SetWindowOrg, {0, 0}}, {rec::SetWindowExt, {6000, 8000}}};
    records.push_back({rec::CreateFontIndirect, cat({{w(-160), 0, 0, 0, 400, 0, 0, 0, 0},
                                                     test::packBytes(std::string("Arial") + '\0')})});
    records.push_back({rec::SelectObject, {0}});
    records.push_back({rec::SaveDc, {}});
    for (int k = 0; k < excludes; ++k) {
        const int x = coord(7900), y = coord(5900);
        records.push_back({rec::ExcludeClipRect, {w(y + 60), w(x + 90), w(y), w(x)}});
    }
    const auto dib =
        test::makeDib(64, 64, 24, {}, std::vector<std::vector<uint8_t>>(64, std::vector<uint8_t>(192, 0x80)));
    const auto dibWords = test::bytesToWords(dib);
    for (int k = 0; k < shapes; ++k) {
        records.push_back({rec::CreatePenIndirect, cat({{0, w(coord(3)), 0}, colorRef(rng() & 0xFFFFFF)})});
        records.push_back({rec::SelectObject, {1}});
        records.push_back({rec::CreateBrushIndirect, cat({{0}, colorRef(rng() & 0xFFFFFF), {0}})});
        records.push_back({rec::SelectObject, {2}});
        const int n = 5 + coord(25), cx = coord(7600), cy = coord(5600);
        Rec poly{rec::Polygon, {w(n)}};
        // A simple polygon, as drawn shapes are: points round the centre by angle, at random radii.
        for (int p = 0; p < n; ++p) {
            const double angle = 6.283185307 * p / n, radius = 50 + coord(150);
            poly.words.push_back(w(cx + 200 + int(radius * std::cos(angle))));
            poly.words.push_back(w(cy + 200 + int(radius * std::sin(angle))));
        }
        records.push_back(std::move(poly));
        records.push_back({rec::DeleteObject, {1}});
        records.push_back({rec::DeleteObject, {2}});
        if (k < texts) {
            const std::string text = "Label " + std::to_string(k);
            std::vector<uint16_t> dx(text.size(), 90);
            records.push_back(
                {rec::ExtTextOut,
                 cat({{w(coord(5800)), w(coord(7000)), w(int(text.size())), 0}, test::packBytes(text), dx})});
        }
        if (k < bitmaps)
            records.push_back({rec::StretchDib, cat({{0x0020, 0x00CC, 0, 64, 64, 0, 0, 640, 640,
                                                      w(coord(5300)), w(coord(7300))},
                                                     dibWords})});
    }
    records.push_back({rec::RestoreDc, {w(-1)}});
    // A placeable box of 8000 x 6000 units at 960 per inch: 800 x 600 pixels.
    return test::buildMetafile(test::Build{records, test::Placeable{0, 0, 8000, 6000, 960}});
}

std::vector<std::pair<std::string, std::shared_ptr<const Metafile>>>& files() {
    static std::vector<std::pair<std::string, std::shared_ptr<const Metafile>>> all = [] {
        std::vector<std::pair<std::string, std::shared_ptr<const Metafile>>> out;
        auto add = [&](std::string name, std::vector<uint8_t> bytes) {
            auto parsed = parseMetafile(std::move(bytes));
            if (parsed.ok()) out.emplace_back(std::move(name), parsed.value());
        };
        add("clipart_2k", clipArt(300, 60, 5, 0));
        add("clipart_20k", clipArt(2800, 600, 40, 0));
        add("excludes_14k", clipArt(800, 200, 0, 14000));
        const std::filesystem::path corpus = std::filesystem::path(ORVANE_CORPUS_DIR) / "wmf";
        if (std::filesystem::is_directory(corpus))
            for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
                if (entry.path().extension() != ".wmf") continue;
                std::ifstream in(entry.path(), std::ios::binary);
                add("corpus/" + entry.path().stem().string(),
                    std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>()));
            }
        return out;
    }();
    return all;
}

void playNull(benchmark::State& state, const Metafile* mf) {
    for (auto _ : state) {
        RecordingCanvas canvas(mf->width(), mf->height(), false);
        auto report = playMetafile(*mf, canvas, {0, 0, double(mf->width()), double(mf->height())});
        benchmark::DoNotOptimize(report);
    }
    state.counters["records/s"] =
        benchmark::Counter(double(mf->records().size()), benchmark::Counter::kIsIterationInvariantRate);
}

void renderFile(benchmark::State& state, const Metafile* mf) {
    for (auto _ : state) {
        auto image = render::renderMetafile(*mf, 0, 0);
        benchmark::DoNotOptimize(image.ok() ? image.value().pixels.get() : nullptr);
    }
    state.counters["records/s"] =
        benchmark::Counter(double(mf->records().size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records"] = double(mf->records().size());
}

// Hostile strokes: thousands of ellipses the size of the picture outlined by a pen a pixel and a quarter wide
// at the preview's size, so antialiased, at the preview's size and at natural size.
std::vector<uint8_t> wideStrokedEllipses(int count) {
    test::Build build;
    build.placeable = test::Placeable{0, 0, 8000, 6000, 96};
    build.records.push_back({0x020B, {0, 0}});           // SetWindowOrg
    build.records.push_back({0x020C, {6000, 8000}});     // SetWindowExt: y, x
    build.records.push_back({0x02FC, {1, 0, 0, 0}});     // CreateBrushIndirect: hollow
    build.records.push_back({0x012D, {0}});              // SelectObject
    build.records.push_back({0x02FA, {0, 50, 0, 0, 0}}); // CreatePenIndirect: solid, 50 units wide
    build.records.push_back({0x012D, {1}});              // SelectObject
    for (int k = 0; k < count; ++k)                      // Ellipse: bottom, right, top, left
        build.records.push_back(
            {0x0418, {test::w(6000 - k % 50), test::w(8000 - k % 70), test::w(k % 50), test::w(k % 70)}});
    return test::buildMetafile(build);
}

// Hostile fills: two thousand small rectangles under a monochrome pattern brush of 2896 x 2896 pixels, which
// is coloured once for all of them.
std::vector<uint8_t> monoPatternFills() {
    constexpr int side = 2896, rowWords = side / 16;
    test::Build build;
    build.placeable = test::Placeable{0, 0, 8000, 6000, 96};
    build.records = {{0x020B, {0, 0}}, {0x020C, {6000, 8000}}}; // SetWindowOrg, SetWindowExt: y, x
    // CreatePatternBrush: a BITMAP16 of one plane and one bit a pixel, 18 unused bytes, the bits.
    test::Rec pattern{0x01F9, {0, side, side, side / 8, 0x0101, 0, 0}};
    pattern.words.resize(pattern.words.size() + 9, 0);
    for (int y = 0; y < side; ++y)
        pattern.words.insert(pattern.words.end(), rowWords, y % 2 ? 0xAAAA : 0x5555);
    build.records.push_back(std::move(pattern));
    build.records.push_back({0x012D, {0}});             // SelectObject
    build.records.push_back({0x02FA, {5, 0, 0, 0, 0}}); // CreatePenIndirect: PS_NULL
    build.records.push_back({0x012D, {1}});
    for (int k = 0; k < 2000; ++k) { // Rectangle: bottom, right, top, left
        const int x = k * 37 % 7990, y = k * 53 % 5990;
        build.records.push_back({0x041B, {test::w(y + 3), test::w(x + 3), test::w(y), test::w(x)}});
    }
    return test::buildMetafile(build);
}

// One 2896 x 2896 PNG stamped by 54 StretchDIBits records, each into one pixel (as a real file does, 63 KB
// in all): decoded once for all of them, where each record used to decode it again.
std::vector<uint8_t> sharedPngStamps() {
    constexpr int side = 2896;
    Image picture;
    picture.width = picture.height = side;
    picture.pixels = allocatePixels(size_t(side) * side);
    for (size_t k = 0; k < size_t(side) * side; ++k)
        picture.pixels[k] = 0xFF000000u | uint32_t(k / side % 256) << 8 | uint32_t(k % side % 256);
    std::vector<uint8_t> png;
    const auto written = writePng(picture, [&](std::span<const uint8_t> piece) {
        png.insert(png.end(), piece.begin(), piece.end());
        return true;
    });
    if (!written.ok()) return {};
    auto dib = test::makeDib(side, side, 0, {}, {});
    dib[16] = 5; // BI_PNG
    for (int k = 0; k < 4; ++k)
        dib[20 + k] = uint8_t(png.size() >> (8 * k)); // the stream's length
    dib.insert(dib.end(), png.begin(), png.end());
    test::Build build;
    build.placeable = test::Placeable{0, 0, 800, 600, 96};
    const auto words = test::bytesToWords(dib);
    for (int k = 0; k < 54; ++k) // StretchDIBits: SRCCOPY, DIB_RGB_COLORS, source, destination (one pixel)
        build.records.push_back(
            {0x0F43,
             cat({{0x0020, 0x00CC, 0, side, side, 0, 0, 1, 1, w(k * 14 % 600), w(k * 14 % 800)}, words})});
    return test::buildMetafile(build);
}

// As many different one-pixel bitmaps as a 4 MB file holds, each stamped once by its own StretchDIBits: each
// is looked for among those kept before it, which must not cost the square of their number.
std::vector<uint8_t> distinctPixelStamps() {
    test::Build build;
    build.placeable = test::Placeable{0, 0, 800, 600, 96};
    for (int k = 0; k < 60000; ++k) {
        const uint8_t b = uint8_t(k), g = uint8_t(k >> 8);
        const auto words = test::bytesToWords(test::makeDib(1, 1, 24, {}, {{b, g, 0x80}}));
        build.records.push_back(
            {0x0F43, cat({{0x0020, 0x00CC, 0, 1, 1, 0, 0, 1, 1, w(k / 800 % 600), w(k % 800)}, words})});
    }
    return test::buildMetafile(build);
}

// A hostile file drawn at the preview's size (the picture fitted into 300 x 250) and at natural size through
// the raster canvas. Counters: the work units the player charged, and whether the budget stopped the render.
void renderHostile(benchmark::State& state, std::vector<uint8_t> bytes, bool preview) {
    auto parsed = parseMetafile(std::move(bytes));
    if (!parsed.ok()) {
        state.SkipWithError(parsed.error().message.c_str());
        return;
    }
    const Metafile& mf = *parsed.value();
    PlayReport report;
    for (auto _ : state) {
        auto image =
            preview ? render::renderMetafile(mf, 300, 0, &report) : render::renderMetafile(mf, 0, 0, &report);
        benchmark::DoNotOptimize(image);
    }
    state.counters["work"] = double(report.work);
    state.counters["complete"] = report.complete ? 1 : 0;
}

// Hostile shapes: self-crossing polygons stretched to millions of pixels.
void renderStretched(benchmark::State& state, int polygons, int points, bool preview) {
    renderHostile(state, test::stretchedPolygons(polygons, points), preview);
}

} // namespace

int main(int argc, char** argv) {
    for (const auto& [name, mf] : files()) {
        benchmark::RegisterBenchmark(("play_null/" + name).c_str(), playNull, mf.get())
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("render/" + name).c_str(), renderFile, mf.get())
            ->Unit(benchmark::kMillisecond);
    }
    for (auto [polygons, points] : {std::pair{1, 62}, std::pair{10, 62}, std::pair{100, 62},
                                    std::pair{200, 4000}, std::pair{200, 32767}})
        for (bool preview : {true, false}) {
            const std::string name = std::string("stretched/") + (preview ? "preview/" : "natural/") +
                                     std::to_string(polygons) + "x" + std::to_string(points);
            benchmark::RegisterBenchmark(name.c_str(), renderStretched, polygons, points, preview)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        }
    for (int points : {400, 2000, 8000})
        for (bool star : {false, true}) {
            const std::string name =
                std::string("crossing_edges/") + (star ? "star/" : "comb/") + std::to_string(points);
            benchmark::RegisterBenchmark(name.c_str(), renderHostile, test::polygonOfEdges(points, star),
                                         false)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        }
    for (bool preview : {true, false})
        benchmark::RegisterBenchmark(preview ? "shared_png_stamps/preview" : "shared_png_stamps/natural",
                                     renderHostile, sharedPngStamps(), preview)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    benchmark::RegisterBenchmark("distinct_pixel_stamps/natural", renderHostile, distinctPixelStamps(), false)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("mono_pattern_fills/preview", renderHostile, monoPatternFills(), true)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    for (int count : {1000, 20000})
        for (bool preview : {true, false}) {
            const std::string name = std::string("wide_pen_ellipses/") + (preview ? "preview/" : "natural/") +
                                     std::to_string(count);
            benchmark::RegisterBenchmark(name.c_str(), renderHostile, wideStrokedEllipses(count), preview)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
