// What a V5 bitmap's colour profile costs to apply: the same 1920 x 1080 picture decoded with LCS_sRGB (no
// conversion), with an embedded profile (every pixel through Little CMS, in place), and at 8 bits with the
// profile (only the palette converted). The profile is a small matrix-and-curves one, as cameras and
// editors write.

#include "pictures/dib.h"
#include "tests/support/colour_profile.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdint>
#include <vector>

using namespace orvane::pictures;

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

Bytes adobeLikeProfile() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Bytes bytes = orvane::testing::profileBytes(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

constexpr int kWidth = 1920, kHeight = 1080;

// A packed V5 DIB, its bits photo-like gradients, with the profile after the bits when given.
Bytes v5(int bitCount, bool withProfile) {
    Bytes dib(124, 0);
    put32(dib, 0, 124);
    put32(dib, 4, kWidth);
    put32(dib, 8, kHeight);
    dib[12] = 1;
    dib[14] = uint8_t(bitCount);
    if (bitCount == 8) {
        put32(dib, 32, 256);
        for (uint32_t i = 0; i < 256; ++i)
            put32(dib, dib.size(), (i * 7 % 256) << 16 | i << 8 | (255 - i));
    }
    put32(dib, 56, withProfile ? 0x4D424544 : 0x73524742); // 'MBED' or 'sRGB'
    const size_t stride = size_t(kWidth * bitCount / 8 + 3) / 4 * 4;
    for (int y = 0; y < kHeight; ++y)
        for (size_t x = 0; x < stride; ++x)
            dib.push_back(uint8_t((x * 3 + size_t(y) * 5 + (x * y % 17)) & 0xFF));
    if (withProfile) {
        const Bytes profile = adobeLikeProfile();
        put32(dib, 112, uint32_t(dib.size()));
        put32(dib, 116, uint32_t(profile.size()));
        dib.insert(dib.end(), profile.begin(), profile.end());
    }
    return dib;
}

void decode(benchmark::State& state, int bitCount, bool withProfile) {
    const Bytes dib = v5(bitCount, withProfile);
    for (auto _ : state) {
        Result<Image> image = decodePackedDib(dib);
        if (!image) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK_CAPTURE(decode, rgb24_srgb, 24, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, rgb24_embedded_profile, 24, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, pal8_srgb, 8, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, pal8_embedded_profile, 8, true)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
