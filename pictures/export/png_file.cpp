#include "pictures/export/png_file.h"

#include "pictures/cpu_features.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace orvane::pictures {

namespace {

// Measured with bench_png, fastest of five runs on a busy machine: libdeflate at level 4 over the Up filter
// encodes the 794 x 1123 render in 6.6 ms where libspng over zlib took 13.6, and the bitmap suite's
// thumbnails in 2.0 ms against 6.8, for files a fifth to a third smaller. Level 1 took fewer instructions but
// ran slower on renders (11.9 ms), 6 made smaller files more slowly.
//
// With threads to spare, a picture over kWholeBytes goes through zlib's level 4 in bands of rows, up to
// eight at once: the 794 x 1123 render in 3.8 ms against one piece's 14.7 (at 1.45 times the processor
// time), 101 KB against 99. Level 4 is zlib's first lazy matching: on the 4800 x 1792 render its bands made
// 129 KB where level 2's made 261 and one piece 134. With one thread, one piece is the faster up to
// kWholeBytesAlone, and bands, one after another, above it: they never hold a second copy of a picture near
// the pixel cap.
constexpr int kLevel = 4;
constexpr size_t kWholeBytes = size_t(1) << 20;
constexpr size_t kWholeBytesAlone = size_t(16) << 20;
constexpr int kStreamLevel = 4;
// The bands a larger picture is compressed in, and how many at once.
constexpr size_t kStripBytes = size_t(1) << 20;
constexpr unsigned kMostThreads = 8;
constexpr size_t kStreamChunk = size_t(16) << 10;
constexpr size_t kWindow = size_t(32) << 10;

constexpr uint8_t kFilterNone = 0, kFilterUp = 2;

// The picture's colours when there are at most 256 and none is partly transparent: such a picture is written
// as a palette PNG (1 to 8 bits a pixel), a quarter of the data or less to filter and compress, and smaller.
class Palette {
  public:
    // Empty when the picture does not fit one.
    static Palette of(const Image& image) {
        Palette p;
        const uint32_t force = image.hasAlpha ? 0 : 0xFF000000u;
        const uint32_t* px = image.pixels.get();
        const size_t count = size_t(image.width) * size_t(image.height);
        uint32_t last = 0;
        bool any = false;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t c = px[i] | force;
            if (any && c == last) continue; // flat runs are most of a drawing
            const uint32_t a = c >> 24;
            if ((a != 0 && a != 255) || !p.add(c)) return {};
            last = c, any = true;
        }
        p.order();
        return p;
    }

    bool empty() const { return colors_.empty(); }
    size_t size() const { return colors_.size(); }
    // The transparent entries, which come first (tRNS then lists only them).
    size_t transparent() const { return transparent_; }
    uint32_t color(size_t i) const { return colors_[i]; }
    int bitDepth() const { return size() <= 2 ? 1 : size() <= 4 ? 2 : size() <= 16 ? 4 : 8; }
    uint8_t index(uint32_t c) const { return index_[find(c)]; }

  private:
    static constexpr size_t kSlots = 1024; // a power of two, well over 256 so that probes stay short
    static size_t hash(uint32_t c) { return (c * 0x9E3779B1u) >> 22; }
    size_t find(uint32_t c) const {
        size_t s = hash(c);
        while (used_[s] && keys_[s] != c)
            s = (s + 1) & (kSlots - 1);
        return s;
    }
    bool add(uint32_t c) {
        const size_t s = find(c);
        if (used_[s]) return true;
        if (colors_.size() == 256) return false;
        used_[s] = true, keys_[s] = c;
        colors_.push_back(c);
        return true;
    }
    void order() {
        std::stable_partition(colors_.begin(), colors_.end(), [](uint32_t c) { return c >> 24 == 0; });
        transparent_ =
            size_t(std::count_if(colors_.begin(), colors_.end(), [](uint32_t c) { return c >> 24 == 0; }));
        for (size_t i = 0; i < colors_.size(); ++i)
            index_[find(colors_[i])] = uint8_t(i);
    }

    std::vector<uint32_t> colors_;
    size_t transparent_ = 0;
    std::array<bool, kSlots> used_{};
    std::array<uint32_t, kSlots> keys_{};
    std::array<uint8_t, kSlots> index_{};
};

// The PNG form of one picture: its header's fields and how each row's bytes are made and filtered.
struct Layout {
    const Image& image;
    const Palette& palette;
    int channels = 0; // 3 or 4 for true colour, 0 for a palette
    size_t rowBytes = 0;

    Layout(const Image& im, const Palette& pal) : image(im), palette(pal) {
        if (palette.empty()) {
            channels = image.hasAlpha ? 4 : 3;
            rowBytes = size_t(image.width) * size_t(channels);
        } else {
            rowBytes = (size_t(image.width) * size_t(palette.bitDepth()) + 7) / 8;
        }
    }
    size_t filteredBytes() const { return (rowBytes + 1) * size_t(image.height); }

    // Row y filtered into out, its filter byte first. A palette's rows go unfiltered (filters help smooth
    // colour, not indices); true colour's take the Up filter, which beat Sub, Paeth and none on the shared
    // metafiles. Up subtracts byte from byte, so it is done on the pixels as they are, four at a time,
    // before their bytes are put in PNG's order.
    void filtered(int y, uint8_t* out) const {
        const size_t width = size_t(image.width);
        const uint32_t* in = image.pixels.get() + size_t(y) * width;
        if (channels == 0) {
            out[0] = kFilterNone;
            indices(in, out + 1);
            return;
        }
        out[0] = kFilterUp;
        ++out;
        const uint32_t* above = y > 0 ? in - width : nullptr;
        size_t x = 0;
        for (; x + 4 <= width; x += 4) {
            U32x4 p;
            std::memcpy(&p, in + x, 16);
            if (above) {
                U32x4 q;
                std::memcpy(&q, above + x, 16);
                p = U32x4(U8x16(p) - U8x16(q));
            }
            if (channels == 4) {
                // 0xAARRGGBB to the bytes R, G, B, A.
                const U32x4 rgba = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p << 16 & 0xFF0000u);
                std::memcpy(out + 4 * x, &rgba, 16);
            } else {
                uint32_t v[4];
                std::memcpy(v, &p, 16);
                for (size_t k = 0; k < 4; ++k)
                    rgb(v[k], out + 3 * (x + k));
            }
        }
        for (; x < width; ++x) {
            uint32_t p = in[x];
            if (above) p = subtractBytes(p, above[x]);
            if (channels == 4) {
                uint8_t* o = out + 4 * x;
                rgb(p, o);
                o[3] = uint8_t(p >> 24);
            } else {
                rgb(p, out + 3 * x);
            }
        }
    }

  private:
    typedef uint32_t U32x4 __attribute__((vector_size(16)));
    typedef uint8_t U8x16 __attribute__((vector_size(16)));

    static uint32_t subtractBytes(uint32_t a, uint32_t b) {
        uint32_t d = 0;
        for (int shift = 0; shift < 32; shift += 8)
            d |= uint32_t(uint8_t((a >> shift) - (b >> shift))) << shift;
        return d;
    }
    static void rgb(uint32_t p, uint8_t* o) {
        o[0] = uint8_t(p >> 16), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p);
    }

    // One row's palette indices, packed big-end first as PNG packs them.
    void indices(const uint32_t* in, uint8_t* out) const {
        const size_t width = size_t(image.width);
        const uint32_t force = image.hasAlpha ? 0 : 0xFF000000u;
        const int depth = palette.bitDepth(), perByte = 8 / depth;
        uint32_t last = ~(in[0] | force);
        uint8_t index = 0;
        auto indexOf = [&](size_t x) {
            const uint32_t c = in[x] | force;
            if (c != last) last = c, index = palette.index(c);
            return index;
        };
        if (depth == 8) {
            for (size_t x = 0; x < width; ++x)
                out[x] = indexOf(x);
            return;
        }
        std::memset(out, 0, rowBytes);
        for (size_t x = 0; x < width; ++x)
            out[x / size_t(perByte)] |= uint8_t(indexOf(x) << (8 - depth * int(x % size_t(perByte) + 1)));
    }
};

class ChunkWriter {
  public:
    explicit ChunkWriter(const ByteSink& sink) : sink_(sink) {}

    bool raw(const uint8_t* data, size_t size) {
        return ok_ = ok_ && sink_(std::span<const uint8_t>(data, size));
    }
    bool chunk(const char (&type)[5], const uint8_t* data, size_t size) {
        uint8_t head[8];
        put32(head, uint32_t(size));
        std::memcpy(head + 4, type, 4);
        uint32_t crc = libdeflate_crc32(0, head + 4, 4);
        if (size) crc = libdeflate_crc32(crc, data, size);
        uint8_t tail[4];
        put32(tail, crc);
        return raw(head, 8) && (size == 0 || raw(data, size)) && raw(tail, 4);
    }
    bool ok() const { return ok_; }

    static void put32(uint8_t* at, uint32_t v) {
        at[0] = uint8_t(v >> 24), at[1] = uint8_t(v >> 16), at[2] = uint8_t(v >> 8), at[3] = uint8_t(v);
    }

  private:
    const ByteSink& sink_;
    bool ok_ = true;
};

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

Error outOfMemory() {
    return {ErrorKind::CannotWrite, "out of memory for the PNG encoder"};
}

Error refused() {
    return {ErrorKind::CannotWrite, "the output refused the data"};
}

// Every row filtered into one buffer and compressed at once.
Status compressWhole(const Layout& layout, ChunkWriter& out) {
    // Not cleared first: every byte is written.
    const size_t bytes = layout.filteredBytes();
    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(kLevel));
    if (!compressor) return outOfMemory();
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), bytes);
    std::shared_ptr<uint8_t[]> filtered, packed;
    try {
        filtered = allocateBytes(bytes);
        packed = allocateBytes(bound);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    for (int y = 0; y < layout.image.height; ++y)
        layout.filtered(y, filtered.get() + size_t(y) * (layout.rowBytes + 1));
    const size_t size =
        libdeflate_zlib_compress(compressor.get(), filtered.get(), bytes, packed.get(), bound);
    if (size == 0) return Error{ErrorKind::CannotWrite, "cannot encode the PNG: the compressor failed"};
    if (!out.chunk("IDAT", packed.get(), size)) return refused();
    return {};
}

// Adler-32 of A then B from theirs and B's length (RFC 1950's sums, carried over B's bytes).
uint32_t adlerOfBoth(uint32_t a, uint32_t b, size_t bLength) {
    constexpr uint32_t kBase = 65521;
    const uint32_t rem = uint32_t(bLength % kBase);
    const uint32_t aLow = a & 0xFFFF, aHigh = a >> 16, bLow = b & 0xFFFF, bHigh = b >> 16;
    const uint32_t low = uint32_t((uint64_t(aLow) + bLow + kBase - 1) % kBase);
    const uint32_t high = uint32_t((uint64_t(rem) * aLow + aHigh + bHigh + kBase - rem) % kBase);
    return high << 16 | low;
}

// A band of rows compressed on its own, as a piece of the one deflate stream: primed with the 32 KB of
// filtered rows before it, ended on a byte boundary by a sync flush (the last by the stream's end), so that
// the pieces put one after another are the stream.
struct Strip {
    int first = 0, rows = 0;
    std::vector<uint8_t> packed;
    uint32_t adler = 1;
    size_t bytes = 0;
    bool ok = false;
};

struct StreamEnd {
    void operator()(z_stream* s) const { deflateEnd(s); }
};

void compressStrip(const Layout& layout, Strip& strip, bool last) noexcept {
    strip.packed.clear();
    strip.adler = 1;
    strip.ok = false;
    try {
        const size_t row = layout.rowBytes + 1;
        z_stream stream{};
        if (deflateInit2(&stream, kStreamLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
        std::unique_ptr<z_stream, StreamEnd> end(&stream);
        // Primed with the rows before the band, filtered again here.
        const int primeRows = std::min(strip.first, int((kWindow + row - 1) / row));
        std::vector<uint8_t> filtered(size_t(std::max(primeRows, 1)) * row);
        if (primeRows > 0) {
            for (int k = 0; k < primeRows; ++k)
                layout.filtered(strip.first - primeRows + k, filtered.data() + size_t(k) * row);
            const size_t prime = std::min(kWindow, filtered.size());
            if (deflateSetDictionary(&stream, filtered.data() + filtered.size() - prime, uInt(prime)) != Z_OK)
                return;
        }
        // Then row by row through one row's buffer, the output gathered in pieces, in room for the worst
        // case taken at once (what is never written is never given memory).
        strip.packed.reserve(deflateBound(&stream, uLong(size_t(strip.rows) * row)) + 16);
        uint8_t piece[kStreamChunk];
        for (int y = strip.first; y <= strip.first + strip.rows; ++y) {
            const bool done = y == strip.first + strip.rows;
            if (!done) {
                layout.filtered(y, filtered.data());
                strip.adler = libdeflate_adler32(strip.adler, filtered.data(), row);
            }
            stream.next_in = filtered.data();
            stream.avail_in = done ? 0 : uInt(row);
            const int flush = !done ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
            do {
                stream.next_out = piece;
                stream.avail_out = sizeof piece;
                const int status = deflate(&stream, flush);
                if (status == Z_STREAM_ERROR) return;
                strip.packed.insert(strip.packed.end(), piece, piece + (sizeof piece - stream.avail_out));
            } while (stream.avail_out == 0);
        }
        strip.bytes = size_t(strip.rows) * row;
        strip.ok = true;
    } catch (const std::bad_alloc&) {
    }
}

std::atomic<unsigned> threadsPerWrite{0}; // 0: not set, the processors this process may run on

unsigned threadsFor() {
    const unsigned set = threadsPerWrite.load(std::memory_order_relaxed);
    return std::clamp(set ? set : unsigned(std::min<size_t>(usableProcessors(), kMostThreads)), 1u,
                      kMostThreads);
}

// A picture too large to compress in one piece goes in bands of rows, several compressed at once on their
// own threads, then written in order as IDAT chunks: what is held at a time is a few bands, whatever the
// picture's size.
Status compressInStrips(const Layout& layout, ChunkWriter& out, size_t stripBytes) {
    const int height = layout.image.height;
    const int workers = int(threadsFor());
    // Whole waves of bands of one size, about stripBytes each (under twice that): no wave waits on a band
    // left over. A band's rows stream through its compressor; only its output is held until written.
    const int about =
        int(std::min<size_t>((size_t(height) * (layout.rowBytes + 1)) / stripBytes, size_t(height)));
    const int waves = std::max(1, about / workers);
    const int stripRows = std::max(1, (height + waves * workers - 1) / (waves * workers));
    const int strips = (height + stripRows - 1) / stripRows;
    std::vector<Strip> wave;
    uint32_t adler = 1;
    for (int next = 0; next < strips;) {
        wave.assign(size_t(std::min(workers, strips - next)), Strip{});
        for (size_t i = 0; i < wave.size(); ++i, ++next) {
            wave[i].first = next * stripRows;
            wave[i].rows = std::min(stripRows, height - wave[i].first);
        }
        const bool lastWave = next == strips;
        {
            // The first band here, the others each on a thread of its own (here too when none can be had).
            std::vector<std::jthread> threads;
            for (size_t i = 1; i < wave.size(); ++i) {
                const bool last = lastWave && i + 1 == wave.size();
                try {
                    threads.emplace_back(
                        [&layout, &strip = wave[i], last] { compressStrip(layout, strip, last); });
                } catch (const std::exception&) { // no thread, or no room to keep it
                    compressStrip(layout, wave[i], last);
                }
            }
            compressStrip(layout, wave[0], lastWave && wave.size() == 1);
        }
        for (size_t i = 0; i < wave.size(); ++i) {
            Strip& strip = wave[i];
            // A band that found no memory beside the others gets another try here on its own.
            if (!strip.ok) compressStrip(layout, strip, lastWave && i + 1 == wave.size());
            if (!strip.ok) return outOfMemory();
            adler = strip.first == 0 ? strip.adler : adlerOfBoth(adler, strip.adler, strip.bytes);
            if (strip.first == 0) {
                // The zlib header: deflate with a 32 KB window, a fast level (2 to 5); no dictionary.
                static constexpr uint8_t kHeader[2] = {0x78, 0x5E};
                strip.packed.insert(strip.packed.begin(), kHeader, kHeader + 2);
            }
            if (lastWave && i + 1 == wave.size()) {
                uint8_t trailer[4];
                ChunkWriter::put32(trailer, adler);
                strip.packed.insert(strip.packed.end(), trailer, trailer + 4);
            }
            if (!out.chunk("IDAT", strip.packed.data(), strip.packed.size())) return refused();
            std::vector<uint8_t>().swap(strip.packed);
        }
    }
    return {};
}

} // namespace

Status writePng(const Image& image, const ByteSink& sink) {
    return detail::writePng(image, sink, threadsFor() > 1 ? kWholeBytes : kWholeBytesAlone, kStripBytes);
}

void setPngThreads(unsigned threads) {
    threadsPerWrite.store(std::min(threads, kMostThreads), std::memory_order_relaxed);
}

Status detail::writePng(const Image& image, const ByteSink& sink, size_t wholeBytes, size_t stripBytes) {
    if (!image.pixels || image.width <= 0 || image.height <= 0)
        return Error{ErrorKind::Corrupt, "cannot encode an empty picture"};
    const Palette palette = Palette::of(image);
    const Layout layout(image, palette);
    ChunkWriter out(sink);

    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t ihdr[13];
    ChunkWriter::put32(ihdr, uint32_t(image.width));
    ChunkWriter::put32(ihdr + 4, uint32_t(image.height));
    ihdr[8] = uint8_t(palette.empty() ? 8 : palette.bitDepth());
    ihdr[9] = palette.empty() ? (image.hasAlpha ? 6 : 2) : 3; // RGBA, RGB or palette
    ihdr[10] = ihdr[11] = ihdr[12] = 0;                       // deflate, adaptive filters, not interlaced
    if (!out.raw(kSignature, sizeof kSignature) || !out.chunk("IHDR", ihdr, sizeof ihdr)) return refused();
    if (!palette.empty()) {
        std::vector<uint8_t> plte(palette.size() * 3), trns(palette.transparent(), 0);
        for (size_t i = 0; i < palette.size(); ++i) {
            const uint32_t c = palette.color(i);
            plte[3 * i] = uint8_t(c >> 16), plte[3 * i + 1] = uint8_t(c >> 8), plte[3 * i + 2] = uint8_t(c);
        }
        if (!out.chunk("PLTE", plte.data(), plte.size())) return refused();
        if (!trns.empty() && !out.chunk("tRNS", trns.data(), trns.size())) return refused();
    }
    const Status data = layout.filteredBytes() <= wholeBytes ? compressWhole(layout, out)
                                                             : compressInStrips(layout, out, stripBytes);
    if (!data) return data;
    if (!out.chunk("IEND", nullptr, 0)) return refused();
    return {};
}

} // namespace orvane::pictures
