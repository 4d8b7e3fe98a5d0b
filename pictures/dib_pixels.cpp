// The pixel stage for uncompressed bits: palette depths, 24 and 32 bpp, bit fields and 64 bpp.
// Every routine writes each output pixel once, straight into the caller's buffer, row by row.

#include "pictures/dib_stages.h"

#include "pictures/cpu_features.h"
#include "pictures/dib_lookup.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvane::pictures::dib {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t* outRow(const Header& h, uint32_t* out, int storedRow) {
    const int y = h.topDown() ? storedRow : h.height - 1 - storedRow;
    return out + size_t(y) * size_t(h.width);
}

template <int Bits> void unpackIndexed(const uint8_t* src, uint32_t* dst, int width, const uint32_t* pal) {
    constexpr int perByte = 8 / Bits;
    constexpr unsigned mask = (1u << Bits) - 1;
    const int whole = width / perByte;
    for (int i = 0; i < whole; ++i) {
        const unsigned b = src[i];
        for (int k = 0; k < perByte; ++k)
            dst[k] = pal[(b >> (8 - Bits * (k + 1))) & mask];
        dst += perByte;
    }
    if (const int left = width - whole * perByte) {
        const unsigned b = src[whole];
        for (int k = 0; k < left; ++k)
            dst[k] = pal[(b >> (8 - Bits * (k + 1))) & mask];
    }
}

uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

void unpack24Scalar(const uint8_t* src, uint32_t* dst, int width) {
    int x = 0;
    // Four pixels from three little-endian words: fewer loads than byte by byte.
    for (; x + 4 <= width; x += 4, src += 12) {
        const uint32_t a = load32(src), b = load32(src + 4), c = load32(src + 8);
        dst[x] = kOpaque | (a & 0xFFFFFF);
        dst[x + 1] = kOpaque | (a >> 24) | ((b & 0xFFFF) << 8);
        dst[x + 2] = kOpaque | (b >> 16) | ((c & 0xFF) << 16);
        dst[x + 3] = kOpaque | (c >> 8);
    }
    for (; x < width; ++x, src += 3)
        dst[x] = kOpaque | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
}

// 32-bit pixels copied with alpha forced opaque.
void copyOpaqueScalar(const uint8_t* src, uint32_t* dst, int width) {
    for (int x = 0; x < width; ++x)
        dst[x] = kOpaque | load32(src + 4 * x);
}

#if defined(__x86_64__)
// Byte shuffles do the 24-to-32 spread in one instruction per four pixels; every x86-64 made since 2006 has
// them, and the check below keeps the scalar path for the rest.
__attribute__((target("ssse3"))) void unpack24Ssse3(const uint8_t* src, uint32_t* dst, int width) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    int x = 0;
    // Each 16-byte load uses 12 bytes; stop while 4 spare bytes remain inside the row.
    for (; x + 18 <= width; x += 16, src += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 24));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 36));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm_or_si128(_mm_shuffle_epi8(a, spread), opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4),
                         _mm_or_si128(_mm_shuffle_epi8(b, spread), opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 8),
                         _mm_or_si128(_mm_shuffle_epi8(c, spread), opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 12),
                         _mm_or_si128(_mm_shuffle_epi8(d, spread), opaque));
    }
    unpack24Scalar(src, dst + x, width - x);
}

void copyOpaque(const uint8_t* src, uint32_t* dst, int width) {
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(a, opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4), _mm_or_si128(b, opaque));
    }
    copyOpaqueScalar(src + 4 * x, dst + x, width - x);
}

// A straight copy that also gathers the OR and AND of every pixel (for the alpha checks).
void copyTracking(const uint8_t* src, uint32_t* dst, int width, uint32_t& orAll, uint32_t& andAll) {
    __m128i o = _mm_setzero_si128(), a = _mm_set1_epi32(-1);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), v);
        o = _mm_or_si128(o, v);
        a = _mm_and_si128(a, v);
    }
    alignas(16) uint32_t ov[4], av[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ov), o);
    _mm_store_si128(reinterpret_cast<__m128i*>(av), a);
    for (int i = 0; i < 4; ++i) {
        orAll |= ov[i];
        andAll &= av[i];
    }
    for (; x < width; ++x) {
        const uint32_t v = load32(src + 4 * x);
        dst[x] = v;
        orAll |= v;
        andAll &= v;
    }
}

// The OR and AND of every pixel, without copying (the alpha check that must precede a copy).
void scan(const uint8_t* src, int width, uint32_t& orAll, uint32_t& andAll) {
    __m128i o = _mm_setzero_si128(), a = _mm_set1_epi32(-1);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
        o = _mm_or_si128(o, v);
        a = _mm_and_si128(a, v);
    }
    alignas(16) uint32_t ov[4], av[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ov), o);
    _mm_store_si128(reinterpret_cast<__m128i*>(av), a);
    for (int i = 0; i < 4; ++i) {
        orAll |= ov[i];
        andAll &= av[i];
    }
    for (; x < width; ++x) {
        orAll |= load32(src + 4 * x);
        andAll &= load32(src + 4 * x);
    }
}

void unpack24(const uint8_t* src, uint32_t* dst, int width) {
    if (cpuFeatures().ssse3)
        unpack24Ssse3(src, dst, width);
    else
        unpack24Scalar(src, dst, width);
}
#else
void unpack24(const uint8_t* src, uint32_t* dst, int width) {
    unpack24Scalar(src, dst, width);
}
void scan(const uint8_t* src, int width, uint32_t& orAll, uint32_t& andAll) {
    for (int x = 0; x < width; ++x) {
        orAll |= load32(src + 4 * x);
        andAll &= load32(src + 4 * x);
    }
}
void copyOpaque(const uint8_t* src, uint32_t* dst, int width) {
    copyOpaqueScalar(src, dst, width);
}
void copyTracking(const uint8_t* src, uint32_t* dst, int width, uint32_t& orAll, uint32_t& andAll) {
    for (int x = 0; x < width; ++x) {
        const uint32_t v = load32(src + 4 * x);
        dst[x] = v;
        orAll |= v;
        andAll &= v;
    }
}
#endif

// One colour channel of a bit-field pixel, widened to 8 bits by proper scaling (5-bit 31 becomes 255).
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    uint64_t max = 0;
    std::vector<uint8_t> table; // for channels of up to 16 bits: the widened value of each raw value

    explicit Channel(uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
        max = (uint64_t(1) << bits) - 1;
        if (bits <= 16) {
            table.resize(size_t(max) + 1);
            for (uint64_t v = 0; v <= max; ++v)
                table[size_t(v)] = uint8_t((v * 255 + max / 2) / max);
        }
    }
    uint32_t raw(uint32_t pixel) const { return (pixel & mask) >> shift; }
    uint32_t widen(uint32_t raw) const {
        if (!table.empty()) return table[raw];
        if (max == 0) return 0; // a channel with no bits is dark
        return uint32_t((uint64_t(raw) * 255 + max / 2) / max);
    }
};

} // namespace

bool unpackRgb(const Header& h, const Palette& palette, std::span<const uint8_t> bits, uint32_t* out) {
    const size_t stride = size_t(rowStride(h));
    const uint32_t* pal = palette.colors.data();
    const uint8_t* base = bits.data();
    if (h.info.bitCount == 32) {
        // As the major browsers do: the fourth byte is alpha only when some pixel has a non-zero one.
        bool anyAlpha = false, allOpaque = true;
        for (int y = 0; y < h.height && !(anyAlpha && !allOpaque); ++y) {
            uint32_t orAll = 0, andAll = 0xFFFFFFFFu;
            scan(base + size_t(y) * stride, h.width, orAll, andAll);
            anyAlpha = anyAlpha || (orAll & kOpaque) != 0;
            allOpaque = allOpaque && (andAll & kOpaque) == kOpaque;
        }
        const bool useAlpha = anyAlpha && !allOpaque;
        for (int y = 0; y < h.height; ++y) {
            const uint8_t* src = base + size_t(y) * stride;
            uint32_t* dst = outRow(h, out, y);
            if (anyAlpha) {
                std::memcpy(dst, src, size_t(h.width) * 4); // B, G, R, A in memory is native ARGB32
                if constexpr (std::endian::native == std::endian::big)
                    for (int x = 0; x < h.width; ++x)
                        dst[x] = __builtin_bswap32(dst[x]);
            } else {
                copyOpaque(src, dst, h.width);
            }
        }
        return useAlpha;
    }
    std::optional<PaletteLookup> lookup8;
    if (h.info.bitCount == 8) lookup8.emplace(palette.colors);
    for (int y = 0; y < h.height; ++y) {
        const uint8_t* src = base + size_t(y) * stride;
        uint32_t* dst = outRow(h, out, y);
        switch (h.info.bitCount) {
        case 1:
            unpackIndexed<1>(src, dst, h.width, pal);
            break;
        case 2:
            unpackIndexed<2>(src, dst, h.width, pal);
            break;
        case 4:
            unpackIndexed<4>(src, dst, h.width, pal);
            break;
        case 8:
            (*lookup8)(src, dst, h.width);
            break;
        case 24:
            unpack24(src, dst, h.width);
            break;
        default:
            break;
        }
    }
    return false;
}

bool unpackBitfields(const Header& h, std::span<const uint8_t> bits, uint32_t* out) {
    const size_t stride = size_t(rowStride(h));
    const uint8_t* base = bits.data();
    const Masks& m = h.masks;

    if (h.info.bitCount == 32 && m.red == 0xFF0000 && m.green == 0xFF00 && m.blue == 0xFF &&
        (m.alpha == 0 || m.alpha == 0xFF000000u)) {
        // The common layout is ARGB32 already: copy, forcing alpha when there is none.
        if (m.alpha == 0) {
            for (int y = 0; y < h.height; ++y)
                copyOpaque(base + size_t(y) * stride, outRow(h, out, y), h.width);
            return false;
        }
        uint32_t orAll = 0, andAll = 0xFFFFFFFFu;
        for (int y = 0; y < h.height; ++y)
            copyTracking(base + size_t(y) * stride, outRow(h, out, y), h.width, orAll, andAll);
        if ((orAll & kOpaque) == 0) {
            // An alpha mask whose every value is zero is taken as unused, as browsers do.
            for (size_t i = 0, n = size_t(h.width) * size_t(h.height); i < n; ++i)
                out[i] |= kOpaque;
            return false;
        }
        return (andAll & kOpaque) != kOpaque;
    }

    const Channel red(m.red), green(m.green), blue(m.blue), alpha(m.alpha);
    const bool hasAlphaMask = m.alpha != 0;
    uint32_t orAlpha = 0, andAlpha = 0xFF;
    for (int y = 0; y < h.height; ++y) {
        const uint8_t* src = base + size_t(y) * stride;
        uint32_t* dst = outRow(h, out, y);
        for (int x = 0; x < h.width; ++x) {
            const uint32_t v =
                h.info.bitCount == 16 ? uint32_t(src[2 * x] | src[2 * x + 1] << 8) : load32(src + 4 * x);
            uint32_t a = 0xFF;
            if (hasAlphaMask) {
                const uint32_t rawA = alpha.raw(v);
                orAlpha |= rawA;
                a = alpha.widen(rawA);
                andAlpha &= a;
            }
            dst[x] = a << 24 | red.widen(red.raw(v)) << 16 | green.widen(green.raw(v)) << 8 |
                     blue.widen(blue.raw(v));
        }
    }
    // An alpha mask whose every value is zero is taken as unused at 32 bits, as browsers do. At 16 bits
    // the mask is kept as stored, as the BMP Suite's reference pictures (and ImageMagick) show it: such a
    // header names its alpha bits on purpose, since BI_RGB's 16 bits leave the top one unused, never alpha.
    if (hasAlphaMask && orAlpha == 0 && h.info.bitCount != 16) {
        for (size_t i = 0, n = size_t(h.width) * size_t(h.height); i < n; ++i)
            out[i] |= kOpaque;
        return false;
    }
    return hasAlphaMask && andAlpha != 0xFF;
}

namespace {
// 64 bpp holds linear light as signed 2.13 fixed point (8192 is 1.0); the screen wants sRGB.
const std::vector<uint8_t>& linearToSrgb() {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(8193);
        for (int i = 0; i <= 8192; ++i) {
            const double l = i / 8192.0;
            const double s = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
            t[size_t(i)] = uint8_t(std::lround(s * 255));
        }
        return t;
    }();
    return table;
}
int clampFixed(int v) {
    return v < 0 ? 0 : v > 8192 ? 8192 : v;
}
} // namespace

bool unpack64(const Header& h, std::span<const uint8_t> bits, uint32_t* out) {
    const std::vector<uint8_t>& toSrgb = linearToSrgb();
    const size_t stride = size_t(rowStride(h));
    unsigned orAlpha = 0, andAlpha = 0xFF;
    for (int y = 0; y < h.height; ++y) {
        const uint8_t* src = bits.data() + size_t(y) * stride;
        uint32_t* dst = outRow(h, out, y);
        for (int x = 0; x < h.width; ++x, src += 8) {
            auto field = [&](int i) {
                return clampFixed(int16_t(uint16_t(src[2 * i] | src[2 * i + 1] << 8)));
            };
            const unsigned a = unsigned((field(3) * 255 + 4096) / 8192);
            orAlpha |= a;
            andAlpha &= a;
            dst[x] = a << 24 | uint32_t(toSrgb[size_t(field(2))]) << 16 |
                     uint32_t(toSrgb[size_t(field(1))]) << 8 | toSrgb[size_t(field(0))];
        }
    }
    if (orAlpha == 0) {
        for (size_t i = 0, n = size_t(h.width) * size_t(h.height); i < n; ++i)
            out[i] |= kOpaque;
        return false;
    }
    return andAlpha != 0xFF;
}

} // namespace orvane::pictures::dib
