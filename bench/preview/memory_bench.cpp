// Peak memory with the view window open after a selection and "&View" with the box checked (three loads of
// a 24-bpp 8000 x 6000 bitmap), against the goal of three decoded copies plus 100 MB. A process of its own,
// since the peak only ever grows.

#include "big_bitmap.h"
#include "forms/application.h"
#include "forms/file_list.h"
#include "forms/picture_work.h"
#include "forms/window_model.h"
#include "windows/orvane_1.h"
#include "windows/orvane_3.h"

#include <QApplication>
#include <QCheckBox>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
using namespace orvane;

// The process's peak resident set so far, in MiB.
double peakMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::string path;

void BM_PeakWithViewOpen(benchmark::State& state) {
    const double before = peakMiB();
    for (auto _ : state) {
        auto& window = forms::windows().refer<windows::orvane_1>();
        auto* file1 = window.control<forms::FileList>("File1");
        file1->setPath(std::filesystem::path(path).parent_path().string());
        window.control<QCheckBox>("Check1")->setChecked(true);
        forms::windows().show<windows::orvane_1>();
        const auto& names = file1->names();
        const std::string name = std::filesystem::path(path).filename();
        // The selection runs the preview sequence (two loads), then "&View" (three more).
        file1->setSelectedRow(int(std::find(names.begin(), names.end(), name) - names.begin()));
        window.Command1_Click();
        forms::finishPictureWork();
        forms::windows().find<windows::orvane_3>()->repaint();
        QCoreApplication::processEvents();
    }
    const double decoded = double(bench::kWidth) * bench::kHeight * 4 / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peakMiB();
    state.counters["before_MiB"] = before;
    state.counters["added_MiB"] = peakMiB() - before;
    state.counters["decoded_copy_MiB"] = decoded;
    state.counters["goal_MiB"] = 3 * decoded + 100;
}

BENCHMARK(BM_PeakWithViewOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    path = bench::bigBitmap();
    QApplication app(argc, argv);
    forms::setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
