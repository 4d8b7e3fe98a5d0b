// Selecting a 24-bpp 8000 x 6000 bitmap and viewing it, against one decode of the same file. Each figure
// also comes as a multiple of the decode time measured in the same run ("x_decode").

#include "app/window_model.h"
#include "big_bitmap.h"
#include "forms/application.h"
#include "forms/file_list.h"
#include "forms/picture_display.h"
#include "pictures/qt/qt_pictures.h"
#include "windows/orvane_1.h"
#include "windows/orvane_1_picture.h"
#include "windows/orvane_3.h"

#include <QApplication>
#include <QCheckBox>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {
using namespace orvane;
using Clock = std::chrono::steady_clock;

std::string path;
double decodeSeconds = 0; // the median of a few decodes, measured before the benchmarks

double secondsOf(const auto& action) {
    const auto start = Clock::now();
    action();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

windows::orvane_1& mainWindow(bool checked) {
    auto& window = app::windows().refer<windows::orvane_1>();
    window.control<forms::FileList>("File1")->setPath(std::filesystem::path(path).parent_path().string());
    window.control<QCheckBox>("Check1")->setChecked(checked);
    app::windows().show<windows::orvane_1>();
    // The benchmark file selected, as a click would leave it (the step itself runs in the loop).
    auto* file1 = window.control<forms::FileList>("File1");
    const auto& names = file1->names();
    const std::string name = std::filesystem::path(path).filename();
    const QSignalBlocker quiet(file1);
    file1->setSelectedRow(int(std::find(names.begin(), names.end(), name) - names.begin()));
    return window;
}

void report(benchmark::State& state, double seconds) {
    state.SetIterationTime(seconds);
    state.counters["x_decode"] =
        benchmark::Counter(seconds / decodeSeconds, benchmark::Counter::kAvgIterations);
}

void BM_Decode(benchmark::State& state) {
    for (auto _ : state) {
        report(state, secondsOf([] { benchmark::DoNotOptimize(pictures::qt::loadFile(path)); }));
    }
}

// A selection with the box unchecked: one load, the preview scaled, and Image1 painted.
void BM_SelectPreviewPainted(benchmark::State& state) {
    auto& window = mainWindow(false);
    auto* image1 = window.control<forms::PictureDisplay>("Image1");
    for (auto _ : state) {
        report(state, secondsOf([&] {
                   windows::File1_Click(window);
                   image1->repaint();
               }));
    }
    app::windows().discardAll();
}

// "&View" with the box checked: three loads, both previews scaled, the view window made, shown and painted.
void BM_ViewChecked(benchmark::State& state) {
    auto& window = mainWindow(true);
    for (auto _ : state) {
        report(state, secondsOf([&] {
                   windows::Command1_Click(window);
                   window.control<forms::PictureDisplay>("Image1")->repaint();
                   window.control<forms::PictureDisplay>("Image2")->repaint();
                   app::windows().find<windows::orvane_3>()->repaint();
               }));
    }
    app::windows().discardAll();
}

BENCHMARK(BM_Decode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_SelectPreviewPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ViewChecked)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    forms::setUpApplication(app);
    path = bench::bigBitmap();
    std::vector<double> decodes;
    for (int i = 0; i < 5; ++i)
        decodes.push_back(secondsOf([] { benchmark::DoNotOptimize(pictures::qt::loadFile(path)); }));
    std::sort(decodes.begin(), decodes.end());
    decodeSeconds = decodes[decodes.size() / 2];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
