// The pixel stage for run-length bits: BI_RLE8, BI_RLE4 and OS/2's RLE24.
//
// The writing position only moves forward (rows bottom-up, pixels left to right), so every pixel the data
// skips (a delta, an early end of line or of bitmap, data that stops) is filled as it is passed over: one
// pass, no clearing first. Skipped pixels are transparent: GDI leaves them untouched, so whatever is behind
// the picture shows, which is what the suite's first reference shows. Runs that reach past the row are cut
// at its edge; data that ends without an end-of-bitmap mark ends the bitmap there.

#include "pictures/dib_stages.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvane::pictures::dib {

namespace {

// Runs are short enough that the compiler's own fill loop does not pay off; four pixels a store does.
void fill32(uint32_t* dst, int n, uint32_t value) {
    int i = 0;
#if defined(__x86_64__)
    const __m128i v = _mm_set1_epi32(int(value));
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), v);
    }
#endif
    for (; i < n; ++i)
        dst[i] = value;
}

class RleWriter {
  public:
    RleWriter(const Header& h, uint32_t* out) : h_(h), out_(out) {}

    bool done() const { return y_ >= h_.height; }
    int x() const { return x_; }
    bool skippedAny() const { return skipped_; }

    // Room left in the current row (pixels past it are dropped).
    int room() const { return x_ < h_.width ? h_.width - x_ : 0; }
    uint32_t* cursor() { return row() + x_; }
    void advance(int n) { x_ = std::min(x_ + n, h_.width); }

    void endOfLine() { skipTo(y_ + 1, 0); }
    void endOfBitmap() { skipTo(h_.height, 0); }
    void delta(int dx, int dy) {
        // Clamping keeps a hostile delta from overflowing; the bitmap ends where the delta leaves it.
        const int nx = int(std::min<long>(long(x_) + dx, h_.width));
        skipTo(y_ + dy, nx);
    }

  private:
    uint32_t* row() { return out_ + size_t(h_.height - 1 - y_) * size_t(h_.width); }

    void skipTo(int ny, int nx) {
        if (ny >= h_.height) {
            ny = h_.height;
            nx = 0;
        }
        while (y_ < ny) {
            fill(x_, h_.width);
            ++y_;
            x_ = 0;
        }
        if (y_ < h_.height && nx > x_) {
            fill(x_, nx);
            x_ = nx;
        }
    }
    void fill(int from, int to) {
        from = std::min(from, h_.width);
        if (from >= to) return;
        fill32(row() + from, to - from, 0u);
        skipped_ = true;
    }

    const Header& h_;
    uint32_t* out_;
    int x_ = 0, y_ = 0;
    bool skipped_ = false;
};

uint32_t bgr(const uint8_t* p) {
    return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace

bool unpackRle(const Header& h, const Palette& palette, std::span<const uint8_t> bits, uint32_t* out) {
    const uint32_t* pal = palette.colors.data();
    const uint8_t* d = bits.data();
    const size_t n = bits.size();
    const Compression kind = h.compression;
    RleWriter w(h, out);
    size_t pos = 0;

    while (!w.done() && pos + 2 <= n) {
        const unsigned count = d[pos], code = d[pos + 1];
        pos += 2;
        if (count > 0) {
            // An encoded run: count pixels of one colour (RLE4: two colours alternating).
            const int put = std::min<int>(int(count), w.room());
            uint32_t* dst = w.cursor();
            if (kind == Compression::Rle8) {
                fill32(dst, put, pal[code]);
            } else if (kind == Compression::Rle4) {
                const uint32_t hi = pal[code >> 4], lo = pal[code & 15];
                for (int i = 0; i < put; ++i)
                    dst[i] = (i & 1) ? lo : hi;
            } else {
                // RLE24: the count, then one blue-green-red pixel; code is its blue.
                if (pos + 2 > n) break;
                fill32(dst, put, bgr(d + pos - 1));
                pos += 2;
            }
            w.advance(int(count));
            continue;
        }
        switch (code) {
        case 0:
            w.endOfLine();
            break;
        case 1:
            w.endOfBitmap();
            break;
        case 2:
            if (pos + 2 > n) {
                pos = n;
                break;
            }
            w.delta(d[pos], d[pos + 1]);
            pos += 2;
            break;
        default: {
            // Absolute mode: code literal pixels, padded to a 16-bit boundary.
            const size_t bytes = kind == Compression::Rle8   ? code
                                 : kind == Compression::Rle4 ? (code + 1) / 2
                                                             : size_t(code) * 3;
            const size_t avail = std::min(bytes, n - pos);
            const size_t pixels = kind == Compression::Rle8   ? avail
                                  : kind == Compression::Rle4 ? std::min<size_t>(code, avail * 2)
                                                              : avail / 3;
            const int put = int(std::min<size_t>(pixels, size_t(w.room())));
            uint32_t* dst = w.cursor();
            const uint8_t* src = d + pos;
            if (kind == Compression::Rle8) {
                for (int i = 0; i < put; ++i)
                    dst[i] = pal[src[i]];
            } else if (kind == Compression::Rle4) {
                for (int i = 0; i < put; ++i)
                    dst[i] = pal[(i & 1) ? (src[i / 2] & 15) : (src[i / 2] >> 4)];
            } else {
                for (int i = 0; i < put; ++i)
                    dst[i] = bgr(src + 3 * i);
            }
            w.advance(int(pixels));
            pos += (bytes + 1) & ~size_t(1);
            if (avail < bytes) pos = n;
            break;
        }
        }
    }
    w.endOfBitmap();
    return w.skippedAny();
}

} // namespace orvane::pictures::dib
