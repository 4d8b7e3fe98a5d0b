// PNG encoding: the shared metafiles rendered at their natural size (the largest, 794 x 1123, on its own too)
// and the bitmap suite's good files as 128-pixel thumbnails, each set encoded whole by the writer and, for
// comparison, by libspng at zlib level 2 with the Up filter (the writer before libdeflate). Counters: the
// bytes written over the set and the pixels encoded per second. Skips when the shared files are absent.

#include "pictures/export/png_file.h"
#include "pictures/load.h"
#include "pictures/render/raster.h"
#include "pictures/scale.h"

#include <benchmark/benchmark.h>
#include <spng.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvane::pictures;
namespace fs = std::filesystem;

// One group of pictures that is encoded whole in each benchmark iteration. The name becomes the
// first part of the benchmark's name, as in "metafiles/ours"; the images are decoded beforehand,
// so loading and scaling stay out of the timing. An empty list is allowed and makes encode() skip.
struct Set {
    std::string name;
    std::vector<Image> images;
};

// The extension includes its dot and must match in case. A folder that can't be opened sets ec
// instead of throwing and gives an empty list. Directory order is unspecified, so the sort keeps
// the encoding order the same from run to run.
std::vector<fs::path> filesIn(const fs::path& folder, const char* extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == extension) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Built on the first call and kept until the program ends, so main() can hand out pointers to its
// elements. Files that fail to load, render or scale are left out.
const std::vector<Set>& sets() {
    static const std::vector<Set> all = [] {
        const fs::path corpus = ORVANE_CORPUS_DIR;
        Set metafiles{"metafiles", {}}, largest{"metafile_794x1123", {}}, thumbnails{"bitmap_thumbnails", {}};
        for (const fs::path& file : filesIn(corpus / "wmf", ".wmf")) {
            auto picture = loadFile(file.string());
            if (!picture || !picture.value().metafile) continue;
            auto image = render::renderMetafile(*picture.value().metafile, 0, 0);
            if (!image) continue;
            // This copy must come before the move below, which gives the image away; a picture of
            // this size is therefore in both sets.
            if (image.value().width == 794 && image.value().height == 1123)
                largest.images.push_back(image.value());
            metafiles.images.push_back(std::move(image).value());
        }
        for (const fs::path& file : filesIn(corpus / "bmpsuite" / "g", ".bmp")) {
            auto picture = loadFile(file.string());
            if (!picture) continue;
            const Image& full = picture.value().full();
            // The longer side is brought down to 128 and smaller pictures keep their size: 640 x
            // 480 gives 0.2 and so 128 x 96. For 1000 x 2 the height rounds to 0, which the max
            // below lifts to 1.
            const double scale = std::min(1.0, 128.0 / std::max(full.width, full.height));
            auto image = scaleImage(full, std::max(1, int(full.width * scale + 0.5)),
                                    std::max(1, int(full.height * scale + 0.5)));
            if (image) thumbnails.images.push_back(std::move(image).value());
        }
        return std::vector<Set>{metafiles, largest, thumbnails};
    }();
    return all;
}

// Adds up the pieces as they arrive and keeps none of them, so no file or output buffer is part of
// the measurement.
size_t ours(const Image& image) {
    size_t bytes = 0;
    writePng(image, [&](std::span<const uint8_t> piece) {
        bytes += piece.size();
        return true;
    });
    return bytes;
}

// The writer as it was: libspng, zlib level 2, the Up filter, RGB or RGBA rows.
size_t libspng(const Image& image) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    size_t bytes = 0;
    spng_set_png_stream(
        ctx.get(),
        [](spng_ctx*, void* user, void*, size_t length) {
            *static_cast<size_t*>(user) += length;
            return 0;
        },
        &bytes);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 2);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(image.width);
    ihdr.height = uint32_t(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = image.hasAlpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx.get(), &ihdr);
    // Progressive mode only starts the encoding here, so no pixels are passed; the options and
    // header must be set by now. The rows follow one by one, and the finalize flag ends the PNG
    // after the last one, which completes the byte count.
    spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    const size_t channels = image.hasAlpha ? 4 : 3, width = size_t(image.width);
    std::vector<uint8_t> row(width * channels);
    for (int y = 0; y < image.height; ++y) {
        // Rows lie end to end without padding. Widening y first keeps the offset from overflowing
        // an int.
        const uint32_t* in = image.pixels.get() + size_t(y) * width;
        for (size_t x = 0; x < width; ++x) {
            uint8_t* o = row.data() + x * channels;
            // A pixel holds alpha in its top byte, then red, green and blue: 0x80112233 becomes 11
            // 22 33, then 80 if there is alpha.
            o[0] = uint8_t(in[x] >> 16), o[1] = uint8_t(in[x] >> 8), o[2] = uint8_t(in[x]);
            if (channels == 4) o[3] = uint8_t(in[x] >> 24);
        }
        spng_encode_row(ctx.get(), row.data(), row.size());
    }
    return bytes;
}

void encode(benchmark::State& state, const Set* set, size_t (*writer)(const Image&)) {
    if (set->images.empty()) {
        state.SkipWithError("the shared files are absent");
        return;
    }
    size_t bytes = 0, pixels = 0;
    for (auto _ : state) {
        // Starts again in each iteration, so the counter shows one pass over the set however many
        // iterations run.
        bytes = 0;
        for (const Image& image : set->images)
            bytes += writer(image);
        benchmark::DoNotOptimize(bytes);
    }
    for (const Image& image : set->images)
        pixels += size_t(image.width) * size_t(image.height);
    state.counters["bytes"] = double(bytes);
    // The library multiplies this one-pass count by the iterations and divides by the time:
    // 1,000,000 pixels in 10 iterations over 0.5 s give 20,000,000 per second.
    state.counters["pixels_per_s"] =
        benchmark::Counter(double(pixels), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The reference matters: each benchmark keeps the address of its set and reads it only when
    // the benchmarks run, after this loop.
    for (const Set& set : sets()) {
        benchmark::RegisterBenchmark((set.name + "/ours").c_str(), encode, &set, &ours)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((set.name + "/libspng_level2_up").c_str(), encode, &set, &libspng)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
