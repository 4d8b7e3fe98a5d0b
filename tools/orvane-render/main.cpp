// orvane-render [OPTION]... INPUT OUTPUT[.png|.svg|.pdf]
// orvane-render [OPTION]... --to DIR FILE...
//
// Loads INPUT through the picture facility and writes its picture: as a PNG with alpha, or as SVG or PDF when
// OUTPUT ends in .svg or .pdf. At its natural size, scaled to fill WxH (aspect not kept) as the preview box
// shows it, or fitted within N x N keeping the aspect (never enlarged) as a file manager's thumbnailer wants
// it. "-" is the standard input or output. With --to, every FILE is written to DIR/NAME.EXT (NAME: the
// file's name without its extension), several at once. Other tools call this; keep the interface stable.
//
// Exit status: 0 written; 1 an input could not be loaded; 2 bad arguments; 3 an output could not be written;
// 4 the drawing module could not be loaded (over a batch, 4 before 3 before 1). Each failure is one line on
// stderr, "orvane-render: INPUT: MESSAGE", and leaves no output file; a drawing that stopped at its bound is
// written with "orvane-render: INPUT: warning: MESSAGE".

#include "pictures/cpu_features.h"
#include "pictures/export/png_file.h"
#include "pictures/limits.h"
#include "tools/orvane-render/batch_jobs.h"
#include "tools/orvane-render/job.h"
#include "tools/orvane-render/output_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace orvane::render;
namespace pictures = orvane::pictures;

constexpr const char* kUsageLine = "usage: orvane-render [OPTION]... INPUT OUTPUT[.png|.svg|.pdf]\n"
                                   "       orvane-render [OPTION]... --to DIR FILE...\n";

constexpr const char* kHelp =
    "Draws a Windows bitmap (.bmp, .dib), icon or cursor (.ico, .cur) or metafile (.wmf) into a PNG, SVG or\n"
    "PDF file, at its natural size unless asked otherwise. INPUT - is the standard input, OUTPUT - the\n"
    "standard output (PNG unless --format says otherwise).\n"
    "\n"
    "  -s, --size WxH         fill W x H pixels, the aspect not kept\n"
    "  -t, --thumbnail N      fit within N x N pixels, the aspect kept, never enlarged\n"
    "      --to DIR           write every FILE to DIR/NAME.EXT, several at once\n"
    "  -f, --format FORMAT    png, svg or pdf: the outputs of --to, or the standard output\n"
    "  -q, --quiet            print failures only: no warnings, no progress line\n"
    "  -h, --help             show this help and end\n"
    "  -V, --version          show the version and end\n"
    "\n"
    "Exit status: 0 written; 1 an input could not be loaded; 2 bad arguments; 3 an output could not be\n"
    "written; 4 the drawing module could not be loaded.\n";

// Bytes a terminal would act on, written as escapes, so that a name with a newline or an escape sequence
// keeps its message on one line and the terminal as it was.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C1 controls as UTF-8 encodes them (U+0080 to U+009F: some terminals take U+009B for an escape).
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte >= 0x20 && byte != 0x7F && !c1) {
            out += char(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
            if (c1) {
                std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[++i]));
                out += escaped;
            }
        }
    }
    return out;
}

int usage(const std::string& problem) {
    std::fprintf(stderr, "orvane-render: %s (orvane-render --help says more)\n", printable(problem).c_str());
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

// The worse of two exit statuses: a missing drawing module, then an output not written, then an input not
// loaded.
int combine(int a, int b) {
    auto rank = [](int status) {
        switch (status) {
        case kNoDrawing:
            return 3;
        case kCannotWrite:
            return 2;
        case kOk:
            return 0;
        default:
            return 1;
        }
    };
    return rank(a) >= rank(b) ? a : b;
}

// What a batch prints: one line per failure or warning and, on a terminal, one progress line kept last; and
// the batch's exit status, the worst of its files'.
class Reporter {
  public:
    Reporter(size_t total, bool progress, bool quiet)
        : total_(total), progress_(progress && !quiet), quiet_(quiet) {}

    void finished(const Job& job, const Outcome& outcome) {
        const std::lock_guard lock(mutex_);
        ++done_;
        status_ = combine(status_, outcome.status);
        if (progress_) std::fputs("\r\033[K", stderr);
        print(job.input, outcome, quiet_);
        if (progress_) std::fprintf(stderr, "orvane-render: %zu of %zu files done", done_, total_);
    }
    void end() {
        if (progress_) std::fputs("\n", stderr);
    }
    int status() const { return status_; }

    static void print(const std::string& input, const Outcome& outcome, bool quiet) {
        const std::string name = printable(input);
        if (!quiet)
            for (const std::string& warning : outcome.warnings)
                std::fprintf(stderr, "orvane-render: %s: warning: %s\n", name.c_str(),
                             printable(warning).c_str());
        if (outcome.status != kOk)
            std::fprintf(stderr, "orvane-render: %s: %s\n", name.c_str(), printable(outcome.message).c_str());
    }

  private:
    std::mutex mutex_;
    size_t done_ = 0;
    int status_ = kOk;
    const size_t total_;
    const bool progress_;
    const bool quiet_;
};

int runBatch(const std::string& folderName, Format format, const Job& options,
             const std::vector<std::string>& inputs, bool quiet) {
    if (std::find(inputs.begin(), inputs.end(), "-") != inputs.end())
        return usage("the standard input (-) has no name to write to in --to's folder");
    // Opened once: every output is made in this folder, whatever its name comes to mean meanwhile.
    const int folder = ::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return usage("no such folder " + folderName + " (" + std::strerror(errno) + ")");

    std::vector<Job> jobs;
    for (const std::string& input : inputs) {
        Job job = options;
        job.input = input;
        job.format = format;
        job.folder = folder;
        job.name = stemOf(input) + extensionOf(format);
        job.output = folderName + (folderName.ends_with('/') ? "" : "/") + job.name;
        jobs.push_back(std::move(job));
    }

    Reporter reporter(jobs.size(), ::isatty(STDERR_FILENO) == 1, quiet);
    // Decided before anything is written: the first input in the list keeps the name.
    std::vector<bool> clashed(jobs.size(), false);
    std::map<std::string, const std::string*> taken; // output -> the input that writes it
    for (size_t i = 0; i < jobs.size(); ++i) {
        const auto [at, fresh] = taken.emplace(jobs[i].name, &jobs[i].input);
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
    const size_t threads = batchJobs(jobs.size(), format != Format::Png);
    // Each picture's PNG its share of the processors the jobs run on.
    pictures::setPngThreads(unsigned(std::max<size_t>(1, pictures::usableProcessors() / threads)));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
    reporter.end();
    ::close(folder);
    return reporter.status();
}

enum LongOnly { kTo = 256 };

} // namespace

int main(int argc, char** argv) {
    // A reader that goes away is a write error, reported as one, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    rememberUmask();

    static const option longOptions[] = {
        {"size", required_argument, nullptr, 's'}, {"thumbnail", required_argument, nullptr, 't'},
        {"to", required_argument, nullptr, kTo},   {"format", required_argument, nullptr, 'f'},
        {"quiet", no_argument, nullptr, 'q'},      {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},    {nullptr, 0, nullptr, 0},
    };
    Job options;
    std::optional<std::string> folder;
    std::optional<Format> format;
    bool quiet = false;
    ::opterr = 0; // its messages are ours, one line each
    for (int c; (c = ::getopt_long(argc, argv, ":s:t:f:qhV", longOptions, nullptr)) != -1;) {
        const std::string_view value = ::optarg ? ::optarg : "";
        switch (c) {
        case 's':
            options.size = parseSize(value);
            if (!options.size) return usage("bad size '" + std::string(value) + "': give WxH, e.g. 128x96");
            break;
        case 't':
            options.thumbnail = parseSide(value);
            if (!options.thumbnail ||
                !pictures::pixelCountFits(uint64_t(*options.thumbnail), uint64_t(*options.thumbnail)))
                return usage("bad thumbnail size '" + std::string(value) + "': give N, e.g. 128");
            break;
        case kTo:
            folder = std::string(value);
            if (folder->empty()) return usage("give --to a folder");
            break;
        case 'f':
            format = parseFormat(value);
            if (!format) return usage("bad format '" + std::string(value) + "': give png, svg or pdf");
            break;
        case 'q':
            quiet = true;
            break;
        case 'h':
            std::fputs(kUsageLine, stdout);
            std::fputs(kHelp, stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kOk : kCannotWrite;
        case 'V':
            std::puts("orvane-render " ORVANE_VERSION);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kOk : kCannotWrite;
        case ':':
            return usage(std::string(argv[::optind - 1]) + " needs a value");
        default:
            if (::optopt != 0 && ::optopt < 256)
                return usage(std::string("unknown option -") + char(::optopt));
            return usage("unknown option " + std::string(argv[::optind - 1]));
        }
    }
    const std::vector<std::string> paths(argv + ::optind, argv + argc);

    if (options.size && options.thumbnail) return usage("give --size or --thumbnail, not both");
    if (folder) {
        if (paths.empty()) return usage("give the files to convert");
        return runBatch(*folder, format.value_or(Format::Png), options, paths, quiet);
    }
    if (paths.size() != 2) return usage("give one input and one output");

    Job job = options;
    job.input = paths[0];
    job.output = paths[1];
    if (job.output == "-") {
        job.format = format.value_or(Format::Png);
    } else {
        if (format)
            return usage(
                "--format goes with --to or the output -; a named output's extension gives its format");
        const std::optional<Format> named = formatOf(job.output);
        if (!named)
            return usage("cannot write " + job.output + ": PNG, SVG and PDF are written (.png, .svg, .pdf)");
        job.format = *named;
    }
    const Outcome outcome = runJob(job);
    Reporter::print(job.input, outcome, quiet);
    return outcome.status;
}
