// PNG streams inside bitmaps and icons, through libspng.

#include "pictures/codecs.h"
#include "pictures/limits.h"

#include <spng.h>

#include <algorithm>
#include <memory>
#include <string>

namespace orvane::pictures {

namespace {

Error damaged() {
    return {ErrorKind::Corrupt, "the embedded PNG data is damaged"};
}

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// The depth the stream stored its pixels in, as a bitmap header would state it.
int storedBitCount(const spng_ihdr& ihdr) {
    const int depth = ihdr.bit_depth;
    switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return 3 * depth;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return 2 * depth;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        return 4 * depth;
    default: // greyscale, indexed
        return depth;
    }
}

// libspng writes R, G, B, A bytes; the picture holds 0xAARRGGBB words. Returns whether any is not opaque.
bool toArgb(uint32_t* row, size_t count) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(row);
    uint32_t alphas = 0xFF;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + 4 * i;
        const uint32_t pixel = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        alphas &= p[3];
        row[i] = pixel;
    }
    return alphas != 0xFF;
}

} // namespace

bool isPngStream(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= sizeof kSignature && std::equal(kSignature, kSignature + 8, bytes.begin());
}

Result<StreamSize> readPngSize(std::span<const uint8_t> bytes) {
    std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(0));
    if (!ctx) return Error{ErrorKind::Corrupt, "out of memory for the embedded PNG data"};
    spng_set_image_limits(ctx.get(), 0x7FFFFFFF, 0x7FFFFFFF);
    if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) return damaged();
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0 || ihdr.width == 0 || ihdr.height == 0) return damaged();
    return StreamSize{ihdr.width, ihdr.height};
}

Result<Image> decodePng(std::span<const uint8_t> bytes) {
    std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(0));
    if (!ctx) return Error{ErrorKind::Corrupt, "out of memory for the embedded PNG data"};
    // The sizes are ours to refuse (with the message the other decoders give), not the library's.
    spng_set_image_limits(ctx.get(), 0x7FFFFFFF, 0x7FFFFFFF);
    // Ancillary chunks are skipped unread but must not make the library cache megabytes of them.
    spng_set_chunk_limits(ctx.get(), size_t(16) << 20, size_t(16) << 20);
    if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) return damaged();

    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return damaged();
    if (ihdr.width == 0 || ihdr.height == 0) return damaged();
    if (auto tooMany = checkPixelCount(ihdr.width, ihdr.height)) return *tooMany;

    Image image;
    image.width = int(ihdr.width);
    image.height = int(ihdr.height);
    image.bitCount = storedBitCount(ihdr);
    const size_t width = ihdr.width, count = width * ihdr.height;
    image.pixels = allocatePixels(count);
    uint32_t* pixels = image.pixels.get();
    bool anyAlpha = false;
    if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
        // Interlaced passes revisit every row: the whole picture first, then one conversion.
        if (spng_decode_image(ctx.get(), pixels, count * 4, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
            return damaged();
        anyAlpha = toArgb(pixels, count);
    } else {
        // Row by row, so each row is converted while it is still in the cache.
        if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8,
                              SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
            return damaged();
        int status = 0;
        do {
            spng_row_info info{};
            if (spng_get_row_info(ctx.get(), &info) != 0) return damaged();
            uint32_t* row = pixels + size_t(info.row_num) * width;
            status = spng_decode_row(ctx.get(), row, width * 4);
            if (status == 0 || status == SPNG_EOI) anyAlpha |= toArgb(row, width);
        } while (status == 0);
        if (status != SPNG_EOI) return damaged();
    }
    image.hasAlpha = anyAlpha;
    return image;
}

} // namespace orvane::pictures
