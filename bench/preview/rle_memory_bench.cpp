// Peak memory of each step on a run-length bitmap of 16384 x 16384 pixels in 66 KB (one decoded copy is
// 1 GiB): a selection with its preview, "&View", and "&Copy" then a paste as BMP and as PNG. Each step's peak
// is counted from what the program held just before it (the kernel's peak is reset there), against the goal
// of one decoded copy plus 10%.

#include "forms/application.h"
#include "forms/file_list.h"
#include "forms/picture_display.h"
#include "forms/picture_work.h"
#include "forms/window_model.h"
#include "windows/orvane_1.h"
#include "windows/orvane_3.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImageWriter>
#include <QMimeData>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
using namespace orvane;

constexpr int kSide = 16384;
const double kDecodedMiB = double(kSide) * kSide * 4 / (1024.0 * 1024.0);

double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// Forgets the peak so far: from here VmHWM counts from what is resident now.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// An 8-bpp run-length BMP: each row one run of 255 pixels and an end of line, the rest skipped (transparent).
std::filesystem::path writeRleBitmap() {
    const auto dir = std::filesystem::temp_directory_path() / "orvane-bench-rle";
    std::filesystem::create_directories(dir);
    const auto path = dir / "rle16384.bmp";
    std::vector<uint8_t> bits;
    for (int y = 0; y < kSide; ++y)
        bits.insert(bits.end(), {255, uint8_t(y), 0, 0});
    bits.insert(bits.end(), {0, 1});
    std::vector<uint8_t> file{'B', 'M'};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        file.push_back(uint8_t(v));
        file.push_back(uint8_t(v >> 8));
    };
    const uint32_t offset = 14 + 40 + 256 * 4;
    put32(offset + uint32_t(bits.size()));
    put32(0);
    put32(offset);
    put32(40);
    put32(kSide);
    put32(kSide);
    put16(1);
    put16(8);
    put32(1); // BI_RLE8
    put32(uint32_t(bits.size()));
    put32(2835);
    put32(2835);
    put32(256);
    put32(0);
    for (uint32_t i = 0; i < 256; ++i)
        put32(i << 16 | (255 - i) << 8 | 0x40);
    file.insert(file.end(), bits.begin(), bits.end());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), long(file.size()));
    return path;
}

std::filesystem::path path;

windows::orvane_1& mainWindow() {
    auto& window = forms::windows().refer<windows::orvane_1>();
    auto* file1 = window.control<forms::FileList>("File1");
    file1->setPath(path.parent_path().string());
    forms::windows().show<windows::orvane_1>();
    const QSignalBlocker quiet(file1);
    file1->setSelectedRow(0);
    return window;
}

void report(benchmark::State& state, double before) {
    const double added = statusMiB("VmHWM") - before;
    state.counters["added_MiB"] = added;
    state.counters["decoded_copy_MiB"] = kDecodedMiB;
    state.counters["goal_MiB"] = 1.1 * kDecodedMiB;
}

void BM_Preview(benchmark::State& state) {
    auto& window = mainWindow();
    for (auto _ : state) {
        const double before = statusMiB("VmRSS");
        resetPeak();
        window.File1_Click();
        forms::finishPictureWork();
        window.control<forms::PictureDisplay>("Image1")->repaint();
        report(state, before);
    }
    forms::windows().discardAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_View(benchmark::State& state) {
    auto& window = mainWindow();
    for (auto _ : state) {
        const double before = statusMiB("VmRSS");
        resetPeak();
        window.Command1_Click();
        forms::finishPictureWork();
        forms::windows().find<windows::orvane_3>()->repaint();
        report(state, before);
    }
    forms::windows().discardAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What a paste asks of the clipboard: the target's bytes, as the X11 clipboard gives them to another program
// (a target the data does not name itself is encoded from its image, as Qt does).
QByteArray pasted(const QString& mime, const char* format) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data->hasFormat(mime)) return data->data(mime);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(qvariant_cast<QImage>(data->imageData()));
    return bytes;
}

void copyThenPaste(benchmark::State& state, const QString& mime, const char* format) {
    auto& window = mainWindow();
    window.File1_Click();
    forms::finishPictureWork();
    for (auto _ : state) {
        const double before = statusMiB("VmRSS");
        resetPeak();
        window.Command2_Click();
        benchmark::DoNotOptimize(pasted(mime, format).size());
        report(state, before);
    }
    QGuiApplication::clipboard()->clear();
    forms::windows().discardAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_CopyPastedAsBmp(benchmark::State& state) {
    copyThenPaste(state, QStringLiteral("image/bmp"), "bmp");
}
void BM_CopyPastedAsPng(benchmark::State& state) {
    copyThenPaste(state, QStringLiteral("image/png"), "png");
}

BENCHMARK(BM_Preview)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPastedAsBmp)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPastedAsPng)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    path = writeRleBitmap();
    QApplication app(argc, argv);
    forms::setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
