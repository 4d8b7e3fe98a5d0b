// Selecting a 24-bpp 8000 x 6000 bitmap and viewing it, against one decode of the same file. Every iteration
// also decodes the file once on its own, untimed, so that "x_decode" (the step's time over the decode's,
// summed over the iterations) holds however busy the machine is.

#include "big_bitmap.h"
#include "forms/application.h"
#include "forms/file_list.h"
#include "forms/picture_display.h"
#include "forms/picture_work.h"
#include "forms/window_model.h"
#include "pictures/load.h"
#include "windows/orvane_1.h"
#include "windows/orvane_3.h"

#include <QApplication>
#include <QCheckBox>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

namespace {
using namespace orvane;
using Clock = std::chrono::steady_clock;

std::string path;

double secondsOf(const auto& action) {
    const auto start = Clock::now();
    action();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

windows::orvane_1& mainWindow(bool checked) {
    auto& window = forms::windows().refer<windows::orvane_1>();
    window.control<forms::FileList>("File1")->setPath(std::filesystem::path(path).parent_path().string());
    window.control<QCheckBox>("Check1")->setChecked(checked);
    forms::windows().show<windows::orvane_1>();
    // The benchmark file selected, as a click would leave it (the step itself runs in the loop).
    auto* file1 = window.control<forms::FileList>("File1");
    const auto& names = file1->names();
    const std::string name = std::filesystem::path(path).filename();
    const QSignalBlocker quiet(file1);
    file1->setSelectedRow(int(std::find(names.begin(), names.end(), name) - names.begin()));
    return window;
}

double decodeOnce() {
    return secondsOf([] { benchmark::DoNotOptimize(pictures::loadFile(path)); });
}

// Times the step, and beside it one decode; reports the step's time and the ratio of the sums.
void measure(benchmark::State& state, const std::function<void()>& step) {
    double steps = 0, decodes = 0;
    for (auto _ : state) {
        decodes += decodeOnce();
        const double seconds = secondsOf(step);
        steps += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["x_decode"] = steps / decodes;
    state.counters["decode_ms"] = 1000 * decodes / double(state.iterations());
}

void BM_Decode(benchmark::State& state) {
    measure(state, [] { decodeOnce(); });
}

// A selection with the box unchecked: one load, the preview scaled, and Image1 painted.
void BM_SelectPreviewPainted(benchmark::State& state) {
    auto& window = mainWindow(false);
    auto* image1 = window.control<forms::PictureDisplay>("Image1");
    measure(state, [&] {
        window.File1_Click();
        forms::finishPictureWork();
        image1->repaint();
    });
    forms::windows().discardAll();
}

// "&View" with the box checked: three loads, both previews scaled, the view window made, shown and painted.
void BM_ViewChecked(benchmark::State& state) {
    auto& window = mainWindow(true);
    measure(state, [&] {
        window.Command1_Click();
        forms::finishPictureWork();
        window.control<forms::PictureDisplay>("Image1")->repaint();
        window.control<forms::PictureDisplay>("Image2")->repaint();
        forms::windows().find<windows::orvane_3>()->repaint();
    });
    forms::windows().discardAll();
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
