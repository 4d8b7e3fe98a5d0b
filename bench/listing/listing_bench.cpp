// A folder of 100,000 files, one in ten a picture file by its extension (in either letter case), listed
// into the file list and painted, against the least any program must do for the same list: readdir, a
// case-insensitive wildcard match (fnmatch, and a bare suffix compare as the floor) and a case-insensitive
// sort. All run in one process over one folder, so the page cache is equally warm; the ratios of the medians
// are printed at the end.
//
// Runs offscreen: bench_listing [--benchmark_* options]. ORVANE_BENCH_DIR chooses where the folder is made.

#include "forms/application.h"
#include "forms/file_list.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int fileCount = 100'000;
const char* const patterns[] = {"*.bmp", "*.dib", "*.ico", "*.wmf"};
constexpr const char* patternText = "*.bmp;*.dib;*.ico;*.wmf";

std::string folder;

void makeFolder() {
    const char* base = std::getenv("ORVANE_BENCH_DIR");
    std::string templ = std::string(base ? base : "/tmp") + "/orvane-listing-XXXXXX";
    if (!::mkdtemp(templ.data())) std::abort();
    folder = templ;
    // Names in no order, so that the sort has work to do; the extensions of the matches vary in case.
    std::mt19937 random(42);
    const char* const matching[] = {".bmp", ".BMP", ".dib", ".Ico", ".wmf"};
    const char* const other[] = {".txt", ".png", ".jpg", ".bmpx", ".doc"};
    for (int i = 0; i < fileCount; ++i) {
        char name[64];
        const unsigned tag = random();
        const bool match = i % 10 == 0;
        std::snprintf(name, sizeof name, "%c%08x-%d%s", "AbCdEfGh"[tag % 8], tag, i,
                      match ? matching[tag % 5] : other[tag % 5]);
        const int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) std::abort();
        ::close(fd);
    }
}

void removeFolder() {
    std::filesystem::remove_all(folder);
}

void BareReaddirMatchSort(benchmark::State& state) {
    std::size_t listed = 0;
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.' || e->d_type != DT_REG) continue;
            for (const char* p : patterns) {
                if (::fnmatch(p, e->d_name, FNM_CASEFOLD) == 0) {
                    names.emplace_back(e->d_name);
                    break;
                }
            }
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return ::strcasecmp(a.c_str(), b.c_str()) < 0;
        });
        benchmark::DoNotOptimize(names.data());
        listed = names.size();
    }
    state.counters["listed"] = static_cast<double>(listed);
}

// The same with the cheapest match there is for these patterns: a case-blind compare of the last four bytes.
void BareReaddirSuffixSort(benchmark::State& state) {
    std::size_t listed = 0;
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.' || e->d_type != DT_REG) continue;
            const std::size_t n = std::strlen(e->d_name);
            if (n < 4) continue;
            for (const char* p : patterns) {
                if (::strcasecmp(e->d_name + n - 4, p + 1) == 0) {
                    names.emplace_back(e->d_name, n);
                    break;
                }
            }
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return ::strcasecmp(a.c_str(), b.c_str()) < 0;
        });
        benchmark::DoNotOptimize(names.data());
        listed = names.size();
    }
    state.counters["listed"] = static_cast<double>(listed);
}

void FileListListAndPaint(benchmark::State& state) {
    orvane::forms::FileList list;
    list.setPattern(patternText);
    list.resize(121, 80); // File1's size in the main window
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        list.setPath(folder);
        // The view lays out its rows on the next turn of the event loop, then paints them.
        QCoreApplication::processEvents();
        list.repaint();
    }
    state.counters["listed"] = static_cast<double>(list.names().size());
}

BENCHMARK(BareReaddirMatchSort)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BareReaddirSuffixSort)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(FileListListAndPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Keeps each benchmark's median, to print the ratio of the two.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvane::forms::setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    makeFolder();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    removeFolder();
    const double list = reporter.medians["FileListListAndPaint"];
    for (const char* bare : {"BareReaddirMatchSort", "BareReaddirSuffixSort"}) {
        if (reporter.medians[bare] > 0 && list > 0)
            std::printf("file list / %s (medians): %.2fx\n", bare, list / reporter.medians[bare]);
    }
    benchmark::Shutdown();
    return 0;
}
