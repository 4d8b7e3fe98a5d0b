#include "pictures/dib_lookup.h"

#include "pictures/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// GCC 12 warns inside its own header for the unmasked byte permute, whose "undefined" pass-through operand it
// takes for an uninitialised variable.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace orvane::pictures::dib {

namespace {

void lookupScalar(const uint8_t* src, uint32_t* dst, int width, const uint32_t* pal) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        dst[x] = pal[src[x]];
        dst[x + 1] = pal[src[x + 1]];
        dst[x + 2] = pal[src[x + 2]];
        dst[x + 3] = pal[src[x + 3]];
    }
    for (; x < width; ++x)
        dst[x] = pal[src[x]];
}

#if defined(__x86_64__)
// Eight pixels a gather.
__attribute__((target("avx2"))) void lookupAvx2(const uint8_t* src, uint32_t* dst, int width,
                                                const uint32_t* pal) {
    const int* table = reinterpret_cast<const int*>(pal);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i indices = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m256i low = _mm256_cvtepu8_epi32(indices);
        const __m256i high = _mm256_cvtepu8_epi32(_mm_srli_si128(indices, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_i32gather_epi32(table, low, 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x + 8), _mm256_i32gather_epi32(table, high, 4));
    }
    lookupScalar(src + x, dst + x, width - x, pal);
}

// The byte at position p of the permuted indices is pixel q's, so that the lane-wise unpacking below puts
// the pixels back in order: p = 16 lane + 4 group + e holds q = 16 group + 4 lane + e.
constexpr std::array<uint8_t, 64> kUnpackOrder = [] {
    std::array<uint8_t, 64> order{};
    for (int p = 0; p < 64; ++p)
        order[size_t(p)] = uint8_t((p % 16 / 4) * 16 + p / 16 * 4 + p % 4);
    return order;
}();

// 64 pixels a step: each of the four byte planes looked up 128 entries at a time by two permutes and chosen
// between by the index's top bit, then the planes interleaved into pixels. The last step is masked, so that
// no byte past the row is read or written.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void
lookupVbmi(const uint8_t* src, uint32_t* dst, int width,
           const std::array<std::array<uint8_t, 256>, 4>& planes) {
    __m512i table[4][4];
    for (int c = 0; c < 4; ++c)
        for (int q = 0; q < 4; ++q)
            table[c][q] = _mm512_load_si512(planes[size_t(c)].data() + 64 * q);
    const __m512i order = _mm512_loadu_si512(kUnpackOrder.data());
    for (int x = 0; x < width; x += 64, dst += 64) {
        const int left = width - x;
        const uint64_t mask = left >= 64 ? ~uint64_t(0) : (uint64_t(1) << left) - 1;
        const __m512i indices = _mm512_permutexvar_epi8(order, _mm512_maskz_loadu_epi8(mask, src + x));
        const __mmask64 high = _mm512_movepi8_mask(indices);
        __m512i plane[4];
        for (int c = 0; c < 4; ++c)
            plane[c] =
                _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(table[c][0], indices, table[c][1]),
                                       _mm512_permutex2var_epi8(table[c][2], indices, table[c][3]));
        const __m512i bgLow = _mm512_unpacklo_epi8(plane[0], plane[1]);
        const __m512i bgHigh = _mm512_unpackhi_epi8(plane[0], plane[1]);
        const __m512i raLow = _mm512_unpacklo_epi8(plane[2], plane[3]);
        const __m512i raHigh = _mm512_unpackhi_epi8(plane[2], plane[3]);
        const __m512i pixels[4] = {_mm512_unpacklo_epi16(bgLow, raLow), _mm512_unpackhi_epi16(bgLow, raLow),
                                   _mm512_unpacklo_epi16(bgHigh, raHigh),
                                   _mm512_unpackhi_epi16(bgHigh, raHigh)};
        for (int k = 0; k < 4; ++k)
            _mm512_mask_storeu_epi32(dst + 16 * k, __mmask16(mask >> (16 * k)), pixels[k]);
    }
}
#endif

} // namespace

PaletteLookup::PaletteLookup(const std::array<uint32_t, 256>& colors, Path path)
    : colors_(colors.data()), path_(runs(path) ? path : Path::Scalar) {
    if (path_ == Path::Vbmi)
        for (size_t i = 0; i < 256; ++i)
            for (size_t c = 0; c < 4; ++c)
                planes_[c][i] = uint8_t(colors[i] >> (8 * c));
}

void PaletteLookup::operator()(const uint8_t* src, uint32_t* dst, int width) const {
    switch (path_) {
#if defined(__x86_64__)
    case Path::Vbmi:
        lookupVbmi(src, dst, width, planes_);
        return;
    case Path::Avx2:
        lookupAvx2(src, dst, width, colors_);
        return;
#endif
    default:
        lookupScalar(src, dst, width, colors_);
    }
}

bool PaletteLookup::runs(Path path) {
#if defined(__x86_64__)
    switch (path) {
    case Path::Vbmi:
        return cpuFeatures().avx512vbmi;
    case Path::Avx2:
        return cpuFeatures().avx2;
    case Path::Scalar:
        break;
    }
    return true;
#else
    return path == Path::Scalar;
#endif
}

PaletteLookup::Path PaletteLookup::fastest() {
    if (runs(Path::Vbmi)) return Path::Vbmi;
#if defined(__x86_64__)
    // AMD's gathers are slow: on the Zen machine measured (bench_decode, pal8_320x240) the AVX2 path took 35
    // us against the plain loop's 23. Intel's since Skylake gather eight in about the time of four stores.
    if (runs(Path::Avx2) && cpuFeatures().intel) return Path::Avx2;
#endif
    return Path::Scalar;
}

} // namespace orvane::pictures::dib
