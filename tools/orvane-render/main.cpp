// orvane-render INPUT OUTPUT [--size WxH | --thumbnail N]
// orvane-render --to DIR [--format png|svg|pdf] [--size WxH | --thumbnail N] FILE...
//
// Loads INPUT through the picture facility and writes its picture: as a PNG with alpha, or as SVG or PDF when
// OUTPUT ends in .svg or .pdf. At its natural size, scaled to fill WxH (aspect not kept) as the preview box
// shows it, or fitted within N x N keeping the aspect (never enlarged) as a file manager's thumbnailer wants
// it. With --to, every FILE is written to DIR/NAME.EXT (NAME: the file's name without its extension) over
// all cores. Other tools call this; keep the interface stable.
//
// Exit status: 0 written; 1 an input could not be loaded; 2 bad arguments; 3 an output could not be written
// (over a batch, 3 before 1). Each failure is one line on stderr, "orvane-render: INPUT: MESSAGE", and
// leaves no output file; a drawing that stopped at its bound is written with
// "orvane-render: INPUT: warning: MESSAGE".

#include "pictures/limits.h"
#include "tools/orvane-render/job.h"
#include "tools/orvane-render/output_file.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One thread a core, but no more than half the machine's memory holds at one decoded picture at the pixel
// cap each (a 66 KB run-length bitmap may decode to 1 GiB), so that a folder of such files cannot exhaust it.
size_t batchThreads(size_t jobs) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    size_t byMemory = cores;
    if (pages > 0 && pageSize > 0) {
        const double perJob = double(orvane::pictures::kMaxPixels) * 4 * 1.1;
        byMemory = std::max<size_t>(1, size_t(double(pages) * double(pageSize) / 2 / perJob));
    }
    return std::max<size_t>(1, std::min({cores, byMemory, jobs}));
}

using namespace orvane::render;
namespace pictures = orvane::pictures;

int usage(const std::string& problem) {
    std::fprintf(stderr,
                 "orvane-render: %s (usage: orvane-render INPUT OUTPUT[.png|.svg|.pdf] [--size WxH | "
                 "--thumbnail N], or orvane-render --to DIR [--format png|svg|pdf] [--size WxH | --thumbnail "
                 "N] FILE...)\n",
                 problem.c_str());
    return kUsage;
}

std::optional<int> parseSide(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

std::optional<Size> parseSize(std::string_view text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = parseSide(text.substr(0, x)), height = parseSide(text.substr(x + 1));
    if (!width || !height || !pictures::pixelCountFits(uint64_t(*width), uint64_t(*height)))
        return std::nullopt;
    return Size{*width, *height};
}

std::optional<Format> parseFormat(std::string_view text) {
    if (text == "png") return Format::Png;
    if (text == "svg") return Format::Svg;
    if (text == "pdf") return Format::Pdf;
    return std::nullopt;
}

const char* extensionOf(Format format) {
    switch (format) {
    case Format::Svg:
        return ".svg";
    case Format::Pdf:
        return ".pdf";
    case Format::Png:
        break;
    }
    return ".png";
}

// The input's file name without its folder and its last extension ("a/b.c.wmf" gives "b.c").
std::string stemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) name.resize(dot);
    return name;
}

// 3 (an output not written) wins over 1 (an input not loaded).
int combine(int a, int b) {
    if (a == kCannotWrite || b == kCannotWrite) return kCannotWrite;
    return std::max(a, b);
}

// What a batch prints: one line per failure or warning and, on a terminal, one progress line kept last; and
// the batch's exit status, the worst of its files'.
class Reporter {
  public:
    Reporter(size_t total, bool progress) : total_(total), progress_(progress) {}

    void finished(const Job& job, const Outcome& outcome) {
        const std::lock_guard lock(mutex_);
        ++done_;
        status_ = combine(status_, outcome.status);
        if (progress_) std::fputs("\r\033[K", stderr);
        print(job.input, outcome);
        if (progress_) std::fprintf(stderr, "orvane-render: %zu of %zu files done", done_, total_);
    }
    void end() {
        if (progress_) std::fputs("\n", stderr);
    }
    int status() const { return status_; }

    static void print(const std::string& input, const Outcome& outcome) {
        for (const std::string& warning : outcome.warnings)
            std::fprintf(stderr, "orvane-render: %s: warning: %s\n", input.c_str(), warning.c_str());
        if (outcome.status != kOk)
            std::fprintf(stderr, "orvane-render: %s: %s\n", input.c_str(), outcome.message.c_str());
    }

  private:
    std::mutex mutex_;
    size_t done_ = 0;
    int status_ = kOk;
    const size_t total_;
    const bool progress_;
};

int runBatch(const std::string& folder, Format format, const Job& options,
             const std::vector<std::string>& inputs) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return usage("no such folder " + folder);

    std::vector<Job> jobs;
    for (const std::string& input : inputs) {
        Job job = options;
        job.input = input;
        job.format = format;
        job.output = folder + (folder.ends_with('/') ? "" : "/") + stemOf(input) + extensionOf(format);
        jobs.push_back(std::move(job));
    }

    Reporter reporter(jobs.size(), ::isatty(STDERR_FILENO) == 1);
    // Decided before anything is written: the first input in the list keeps the name.
    std::vector<bool> clashed(jobs.size(), false);
    std::map<std::string, const std::string*> taken; // output -> the input that writes it
    for (size_t i = 0; i < jobs.size(); ++i) {
        const auto [at, fresh] = taken.emplace(jobs[i].output, &jobs[i].input);
        if (fresh) continue;
        clashed[i] = true;
        reporter.finished(
            jobs[i],
            {kCannotWrite, "not written: " + jobs[i].output + " is the output of " + *at->second, {}});
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
            if (!clashed[i]) reporter.finished(jobs[i], runJob(jobs[i]));
    };
    const size_t threads = batchThreads(jobs.size());
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
    reporter.end();
    return reporter.status();
}

} // namespace

int main(int argc, char** argv) {
    // A reader that goes away is a write error, reported as one, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    rememberUmask();

    std::vector<std::string> paths;
    Job options;
    std::optional<std::string> folder;
    std::optional<Format> format;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view name) -> std::string_view {
            if (arg == name) return i + 1 < argc ? argv[++i] : "";
            return arg.substr(name.size() + 1);
        };
        auto is = [&](std::string_view name) {
            return arg == name ||
                   (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
        };
        if (optionsEnded) {
            paths.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (is("--size")) {
            const std::string_view text = value("--size");
            options.size = parseSize(text);
            if (!options.size) return usage("bad size '" + std::string(text) + "': give WxH, e.g. 128x96");
        } else if (is("--thumbnail")) {
            const std::string_view text = value("--thumbnail");
            options.thumbnail = parseSide(text);
            if (!options.thumbnail ||
                !pictures::pixelCountFits(uint64_t(*options.thumbnail), uint64_t(*options.thumbnail)))
                return usage("bad thumbnail size '" + std::string(text) + "': give N, e.g. 128");
        } else if (is("--to")) {
            folder = std::string(value("--to"));
            if (folder->empty()) return usage("give --to a folder");
        } else if (is("--format")) {
            const std::string_view text = value("--format");
            format = parseFormat(text);
            if (!format) return usage("bad format '" + std::string(text) + "': give png, svg or pdf");
        } else if (arg.starts_with("--")) {
            return usage("unknown option " + std::string(arg));
        } else {
            paths.emplace_back(arg);
        }
    }
    if (options.size && options.thumbnail) return usage("give --size or --thumbnail, not both");
    if (format && !folder)
        return usage("--format goes with --to; a single output's extension gives its format");
    if (folder) {
        if (paths.empty()) return usage("give the files to convert");
        return runBatch(*folder, format.value_or(Format::Png), options, paths);
    }
    if (paths.size() != 2) return usage("give one input and one output");

    Job job = options;
    job.input = paths[0];
    job.output = paths[1];
    job.format = formatOf(job.output);
    const Outcome outcome = runJob(job);
    Reporter::print(job.input, outcome);
    return outcome.status;
}
