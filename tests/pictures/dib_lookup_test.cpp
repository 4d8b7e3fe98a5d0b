// The 8-bit palette look-up: every wide path this processor runs gives what the plain loop gives, for every
// palette size and every row width up to a full step of the widest path and past it, and writes nothing
// past the row.

#include "pictures/dib_lookup.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace orvane::pictures::dib {
namespace {

TEST(PaletteLookup, wide_paths_match_the_plain_loop_over_every_palette_size_and_width) {
    using Path = PaletteLookup::Path;
    std::vector<Path> wide;
    for (Path path : {Path::Avx2, Path::Vbmi})
        if (PaletteLookup::runs(path)) wide.push_back(path);
    if (wide.empty()) GTEST_SKIP() << "this processor runs the plain loop only";

    std::mt19937 rng(19);
    std::vector<int> widths;
    for (int w = 1; w <= 64; ++w)
        widths.push_back(w);
    for (int w : {65, 127, 128, 129, 200, 320})
        widths.push_back(w);
    constexpr uint32_t kGuard = 0xDEADBEEF;
    for (int size = 1; size <= 256; ++size) {
        std::array<uint32_t, 256> colors{};
        for (int i = 0; i < size; ++i)
            colors[size_t(i)] = uint32_t(rng());
        const PaletteLookup plain(colors, Path::Scalar);
        for (int width : widths) {
            std::vector<uint8_t> src(static_cast<size_t>(width));
            for (uint8_t& index : src)
                index = uint8_t(rng() % uint32_t(size));
            std::vector<uint32_t> expected(static_cast<size_t>(width));
            plain(src.data(), expected.data(), width);
            for (Path path : wide) {
                std::vector<uint32_t> got(size_t(width) + 16, kGuard);
                PaletteLookup(colors, path)(src.data(), got.data(), width);
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(got[size_t(x)], colors[src[size_t(x)]])
                        << "path " << int(path) << ", palette of " << size << ", width " << width << ", x "
                        << x;
                for (size_t x = size_t(width); x < got.size(); ++x)
                    ASSERT_EQ(got[x], kGuard) << "path " << int(path) << " wrote past a row of " << width;
            }
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(expected[size_t(x)], colors[src[size_t(x)]]) << "plain loop, width " << width;
        }
    }
}

} // namespace
} // namespace orvane::pictures::dib
