#include "pictures/export/png_file.h"

#include <spng.h>

#include <memory>
#include <string>
#include <vector>

namespace orvane::pictures {

namespace {

// Measured on the bitmap suite's pictures scaled up four times: level 2 with the Up filter alone encodes 4 to
// 6 times faster than level 6 trying every filter, for files 1.1 to 1.4 times larger; Up beat Sub, None and
// Paeth at level 2 on both time and size.
constexpr int kLevel = 2;
constexpr int kFilters = SPNG_FILTER_CHOICE_UP;

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

struct Output {
    const ByteSink* sink;
    bool refused = false;
};

int toSink(spng_ctx*, void* user, void* data, size_t length) {
    auto* out = static_cast<Output*>(user);
    if (!(*out->sink)(std::span<const uint8_t>(static_cast<const uint8_t*>(data), length))) {
        out->refused = true;
        return SPNG_IO_ERROR;
    }
    return 0;
}

Error failed(int status) {
    return {ErrorKind::CannotWrite, std::string("cannot encode the PNG: ") + spng_strerror(status)};
}

} // namespace

Status writePng(const Image& image, const ByteSink& sink) {
    if (!image.pixels || image.width <= 0 || image.height <= 0)
        return Error{ErrorKind::Corrupt, "cannot encode an empty picture"};
    std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return Error{ErrorKind::CannotWrite, "out of memory for the PNG encoder"};
    Output out{&sink};
    spng_set_png_stream(ctx.get(), toSink, &out);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, kLevel);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, kFilters);

    const bool alpha = image.hasAlpha;
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(image.width);
    ihdr.height = uint32_t(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    if (int status = spng_set_ihdr(ctx.get(), &ihdr); status != 0) return failed(status);
    if (int status = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                                       SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
        status != 0)
        return out.refused ? Error{ErrorKind::CannotWrite, "the output refused the data"} : failed(status);

    // One row of the stream's bytes at a time: never a second copy of the picture.
    const size_t width = size_t(image.width), channels = alpha ? 4 : 3;
    std::vector<uint8_t> row(width * channels);
    int status = 0;
    for (int y = 0; y < image.height && status == 0; ++y) {
        const uint32_t* in = image.pixels.get() + size_t(y) * width;
        uint8_t* o = row.data();
        for (size_t x = 0; x < width; ++x, o += channels) {
            const uint32_t p = in[x];
            o[0] = uint8_t(p >> 16);
            o[1] = uint8_t(p >> 8);
            o[2] = uint8_t(p);
            if (alpha) o[3] = uint8_t(p >> 24);
        }
        status = spng_encode_row(ctx.get(), row.data(), row.size());
    }
    if (status != SPNG_EOI)
        return out.refused ? Error{ErrorKind::CannotWrite, "the output refused the data"} : failed(status);
    return {};
}

} // namespace orvane::pictures
