// Decoding bitmaps from memory: ours, Qt's QImageReader, and the floor (a fresh output buffer of the decoded
// size filled by memcpy: for big pictures the output's page faults dominate any decoder).
//
// Each case is built once, in memory, before the runs. "ours" is the decode of the packed DIB; the two
// "ours_file" runs decode the whole file into a Picture that keeps its DIB, copying it from a borrowed
// buffer or taking over the file's own. The icon case decodes the 256 x 256 32-bpp entry of a
// multi-size icon: ours through decodeIconDib on that entry's bytes (what the icon decoder calls), Qt's
// through its ICO reader on the whole file; and ours on the whole file through decodePicture (load.h), which
// reads the directory and decodes every entry, as loading an icon does.

#include "pictures/dib.h"
#include "pictures/dib_lookup.h"
#include "pictures/load.h"
#include "pictures/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace orvane::pictures;

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

struct Case {
    std::string name;
    Bytes file;     // what Qt reads (a .bmp, or the .ico)
    size_t dibAt;   // where our decoder's input starts in it
    size_t dibSize; // and its length
    bool icon = false;
    int width, height;
};

// A BMP file around the given header fields, masks, table and bits; heights are stored bottom-up.
Bytes bmp(uint32_t headerSize, int width, int height, int bitCount, uint32_t compression,
          const std::vector<uint32_t>& masks, const std::vector<uint32_t>& palette, const Bytes& bits) {
    const size_t maskBytes = headerSize == 40 ? masks.size() * 4 : 0;
    const size_t offBits = 14 + headerSize + maskBytes + palette.size() * 4;
    Bytes f(offBits, 0);
    f[0] = 'B';
    f[1] = 'M';
    put32(f, 2, uint32_t(offBits + bits.size()));
    put32(f, 10, uint32_t(offBits));
    put32(f, 14, headerSize);
    put32(f, 18, uint32_t(width));
    put32(f, 22, uint32_t(height));
    put16(f, 26, 1);
    put16(f, 28, uint32_t(bitCount));
    put32(f, 30, compression);
    put32(f, 34, uint32_t(bits.size()));
    put32(f, 46, uint32_t(palette.size()));
    for (size_t i = 0; i < masks.size(); ++i)
        put32(f, 14 + 40 + 4 * i, masks[i]);
    if (headerSize == 124) put32(f, 14 + 56, 0x73524742); // 'sRGB'
    for (size_t i = 0; i < palette.size(); ++i)
        put32(f, 14 + headerSize + maskBytes + 4 * i, palette[i]);
    f.insert(f.end(), bits.begin(), bits.end());
    return f;
}

// Photo-like content: smooth gradients with a little texture, so nothing is constant.
uint8_t shade(int x, int y, int c) {
    return uint8_t((x * (3 + c) + y * (5 - c) + ((x * y) >> 7)) & 0xFF);
}

Bytes rgbBits(int w, int h, int bytesPerPixel, bool alpha) {
    const size_t stride = (size_t(w) * size_t(bytesPerPixel) + 3) & ~size_t(3);
    Bytes bits(stride * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bits.data() + size_t(y) * stride;
        for (int x = 0; x < w; ++x) {
            uint8_t* p = row + size_t(x) * size_t(bytesPerPixel);
            for (int c = 0; c < 3; ++c)
                p[c] = shade(x, y, c);
            if (bytesPerPixel == 4) p[3] = alpha ? uint8_t((x + y) & 0xFF) : 0;
        }
    }
    return bits;
}

// Clip-art: flat shapes on a flat background, as drawing programs save them.
uint8_t clipArt(int x, int y, int w, int h) {
    const int cx = w / 2, cy = h / 2;
    const long dx = x - cx, dy = y - cy;
    if (dx * dx + dy * dy < long(h / 3) * long(h / 3)) return uint8_t(10 + (y / 200) % 5);
    if (x > w / 10 && x < w / 4 && y > h / 8 && y < h * 7 / 8) return 40;
    if ((x + y) / 300 % 7 == 0) return 60;
    if (y % 500 < 4) return uint8_t(x / 16 % 256); // a striped rule: short runs, absolute mode
    return 1;
}

Bytes rle8Bits(int w, int h) {
    Bytes out;
    std::vector<uint8_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            row[size_t(x)] = clipArt(x, h - 1 - y, w, h);
        int x = 0;
        while (x < w) {
            int run = 1;
            while (x + run < w && run < 255 && row[size_t(x + run)] == row[size_t(x)])
                ++run;
            if (run >= 3 || w - x < 3) {
                out.push_back(uint8_t(run));
                out.push_back(row[size_t(x)]);
                x += run;
                continue;
            }
            // Literal stretch until a run of 3 starts.
            int n = 0;
            while (x + n < w && n < 255) {
                if (x + n + 2 < w && row[size_t(x + n)] == row[size_t(x + n + 1)] &&
                    row[size_t(x + n)] == row[size_t(x + n + 2)])
                    break;
                ++n;
            }
            if (n < 3) {
                for (int i = 0; i < n; ++i) {
                    out.push_back(1);
                    out.push_back(row[size_t(x + i)]);
                }
            } else {
                out.push_back(0);
                out.push_back(uint8_t(n));
                out.insert(out.end(), row.begin() + x, row.begin() + x + n);
                if (n & 1) out.push_back(0);
            }
            x += n;
        }
        out.push_back(0);
        out.push_back(y + 1 == h ? 1 : 0);
    }
    return out;
}

std::vector<uint32_t> greyPalette() {
    std::vector<uint32_t> p(256);
    for (uint32_t i = 0; i < 256; ++i)
        p[i] = (i * 0x010101u) ^ (i << 16 & 0x800000);
    return p;
}

Case bmpCase(std::string name, Bytes file, int w, int h) {
    Case c{std::move(name), std::move(file), 14, 0, false, w, h};
    c.dibSize = c.file.size() - 14;
    return c;
}

// A multi-size icon: 16, 32, 48 (8 bpp) and 256 (32 bpp with alpha), stored as DIBs.
Case iconCase() {
    struct Entry {
        int size, bits;
        Bytes dib;
    };
    std::vector<Entry> entries = {{16, 8, {}}, {32, 8, {}}, {48, 8, {}}, {256, 32, {}}};
    for (Entry& e : entries) {
        const Bytes pixels =
            e.bits == 32 ? rgbBits(e.size, e.size, 4, true) : Bytes(size_t(e.size) * size_t(e.size), 7);
        const Bytes mask(size_t((e.size + 31) / 32 * 4) * size_t(e.size), 0);
        Bytes file = bmp(40, e.size, e.size * 2, e.bits, 0, {},
                         e.bits == 8 ? greyPalette() : std::vector<uint32_t>{}, pixels);
        e.dib.assign(file.begin() + 14, file.end());
        e.dib.insert(e.dib.end(), mask.begin(), mask.end());
    }
    Bytes ico(6 + 16 * entries.size(), 0);
    put16(ico, 2, 1);
    put16(ico, 4, uint32_t(entries.size()));
    size_t at = ico.size(), dibAt = 0, dibSize = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t d = 6 + 16 * i;
        ico[d] = uint8_t(entries[i].size & 0xFF);
        ico[d + 1] = uint8_t(entries[i].size & 0xFF);
        put16(ico, d + 4, 1);
        put16(ico, d + 6, uint32_t(entries[i].bits));
        put32(ico, d + 8, uint32_t(entries[i].dib.size()));
        put32(ico, d + 12, uint32_t(at));
        if (entries[i].size == 256) dibAt = at, dibSize = entries[i].dib.size();
        at += entries[i].dib.size();
    }
    for (const Entry& e : entries)
        ico.insert(ico.end(), e.dib.begin(), e.dib.end());
    Case c{"icon_256x256_32bpp", std::move(ico), dibAt, dibSize, true, 256, 256};
    return c;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = [] {
        std::vector<Case> v;
        v.push_back(bmpCase("rgb24_8000x6000",
                            bmp(40, 8000, 6000, 24, 0, {}, {}, rgbBits(8000, 6000, 3, false)), 8000, 6000));
        v.push_back(
            bmpCase("bitfields32_6000x4000",
                    bmp(40, 6000, 4000, 32, 3, {0xFF0000, 0xFF00, 0xFF}, {}, rgbBits(6000, 4000, 4, false)),
                    6000, 4000));
        v.push_back(bmpCase("v5_alpha_6000x4000",
                            bmp(124, 6000, 4000, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, {},
                                rgbBits(6000, 4000, 4, true)),
                            6000, 4000));
        {
            Bytes bits(size_t(8000) * 6000);
            for (int y = 0; y < 6000; ++y)
                for (int x = 0; x < 8000; ++x)
                    bits[size_t(y) * 8000 + size_t(x)] = shade(x, y, 1);
            v.push_back(
                bmpCase("pal8_8000x6000", bmp(40, 8000, 6000, 8, 0, {}, greyPalette(), bits), 8000, 6000));
        }
        v.push_back(bmpCase("rle8_clipart_8000x6000",
                            bmp(40, 8000, 6000, 8, 1, {}, greyPalette(), rle8Bits(8000, 6000)), 8000, 6000));
        v.push_back(bmpCase("rgb24_320x240", bmp(40, 320, 240, 24, 0, {}, {}, rgbBits(320, 240, 3, false)),
                            320, 240));
        {
            Bytes bits(size_t(320) * 240);
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x)
                    bits[size_t(y) * 320 + size_t(x)] = shade(x, y, 2);
            v.push_back(bmpCase("pal8_320x240", bmp(40, 320, 240, 8, 0, {}, greyPalette(), bits), 320, 240));
        }
        v.push_back(iconCase());
        return v;
    }();
    return all;
}

// The decode alone: the packed DIB (or icon entry) to pixels.
void ours(benchmark::State& state, const Case* c) {
    const std::span<const uint8_t> dib(c->file.data() + c->dibAt, c->dibSize);
    for (auto _ : state) {
        Result<Image> r = c->icon ? decodeIconDib(dib) : decodePackedDib(dib);
        if (!r) state.SkipWithError(r.error().message.c_str());
        benchmark::DoNotOptimize(r);
    }
}

// The whole file into a Picture that keeps a copy of its DIB (the copy costs about as much as the floor).
void oursKeepingDib(benchmark::State& state, const Case* c) {
    for (auto _ : state) {
        Result<Picture> r = decodeBmpFile(c->file);
        if (!r) state.SkipWithError(r.error().message.c_str());
        benchmark::DoNotOptimize(r);
    }
}

// The whole file into a Picture that takes over the file's buffer as its DIB (how the loader can call it).
void oursMovingFile(benchmark::State& state, const Case* c) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint8_t> file(c->file);
        state.ResumeTiming();
        Result<Picture> r = decodeBmpFile(std::move(file));
        if (!r) state.SkipWithError(r.error().message.c_str());
        benchmark::DoNotOptimize(r);
    }
}

// The whole icon file as the loader reads it: the directory, then every entry (the 256 x 256 one dominates).
void oursWholeIcon(benchmark::State& state, const Case* c) {
    for (auto _ : state) {
        Result<Picture> r = decodePicture(c->file);
        if (!r)
            state.SkipWithError(r.error().message.c_str());
        else if (r.value().full().width != c->width)
            state.SkipWithError("the full picture is not the largest entry");
        benchmark::DoNotOptimize(r);
    }
}

void qt(benchmark::State& state, const Case* c) {
    QImageReader::setAllocationLimit(0); // by default Qt refuses pictures over 256 MB
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(c->file.data()), qsizetype(c->file.size()));
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, c->icon ? "ico" : "bmp");
        if (c->icon) reader.jumpToImage(reader.imageCount() - 1);
        QImage image = reader.read();
        if (image.isNull() || image.width() != c->width)
            state.SkipWithError(reader.errorString().toUtf8().constData());
        benchmark::DoNotOptimize(image);
    }
}

// Qt's reader keeps 8-bit pictures indexed (a quarter of our output's size); this is its cost to give the
// same straight ARGB32 pixels that ours gives.
void qtToArgb32(benchmark::State& state, const Case* c) {
    QImageReader::setAllocationLimit(0);
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(c->file.data()), qsizetype(c->file.size()));
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, c->icon ? "ico" : "bmp");
        if (c->icon) reader.jumpToImage(reader.imageCount() - 1);
        QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) state.SkipWithError(reader.errorString().toUtf8().constData());
        benchmark::DoNotOptimize(image);
    }
}

// The 8-bit look-up alone, each path this processor runs, over the picture's rows into a buffer made once.
template <orvane::pictures::dib::PaletteLookup::Path path>
void lookup(benchmark::State& state, const Case* c) {
    using orvane::pictures::dib::PaletteLookup;
    if (!PaletteLookup::runs(path)) {
        state.SkipWithError("this processor does not run that path");
        return;
    }
    std::array<uint32_t, 256> colors{};
    const std::vector<uint32_t> grey = greyPalette();
    std::copy(grey.begin(), grey.end(), colors.begin());
    const PaletteLookup look(colors, path);
    const uint8_t* bits = c->file.data() + c->file.size() - size_t(c->width) * size_t(c->height);
    std::vector<uint32_t> out(size_t(c->width) * size_t(c->height));
    for (auto _ : state) {
        for (int y = 0; y < c->height; ++y)
            look(bits + size_t(y) * size_t(c->width), out.data() + size_t(y) * size_t(c->width), c->width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void floorCopy(benchmark::State& state, const Case* c) {
    const size_t count = size_t(c->width) * size_t(c->height);
    std::vector<uint32_t> source(count, 0xFF336699u);
    for (auto _ : state) {
        std::shared_ptr<uint32_t[]> out = allocatePixels(count);
        std::memcpy(out.get(), source.data(), count * 4);
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const Case& c : cases()) {
        std::vector<std::pair<const char*, void (*)(benchmark::State&, const Case*)>> runs = {
            {"ours", &ours}, {"qt", &qt}, {"floor", &floorCopy}};
        if (c.name.rfind("pal8", 0) == 0 || c.name.rfind("rle8", 0) == 0)
            runs.insert(runs.end() - 1, {"qt_to_argb32", &qtToArgb32});
        if (c.icon) runs.insert(runs.begin() + 1, {"ours_whole_file", &oursWholeIcon});
        if (c.name == "pal8_320x240") {
            using Path = orvane::pictures::dib::PaletteLookup::Path;
            runs.insert(runs.end() - 1, {{"lookup_scalar", &lookup<Path::Scalar>},
                                         {"lookup_avx2", &lookup<Path::Avx2>},
                                         {"lookup_vbmi", &lookup<Path::Vbmi>}});
        }
        if (!c.icon) {
            runs.insert(runs.begin() + 1, {"ours_file_moved_in", &oursMovingFile});
            runs.insert(runs.begin() + 1, {"ours_file_copying_dib", &oursKeepingDib});
        }
        for (auto [who, fn] : runs) {
            benchmark::RegisterBenchmark((c.name + "/" + who).c_str(), fn, &c)
                ->Unit(c.width * c.height > 1000000 ? benchmark::kMillisecond : benchmark::kMicrosecond)
                ->UseRealTime();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
