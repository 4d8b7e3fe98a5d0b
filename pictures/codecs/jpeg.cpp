// JPEG streams inside bitmaps, through libjpeg-turbo. libjpeg reports a fatal error by calling error_exit,
// which by default ends the process: here it jumps back to the step that called the library. Each such step
// holds only plain data, so the jump skips no destructor.

#include "pictures/codecs.h"
#include "pictures/limits.h"

#include <bit>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <span>
#include <string>

#include <jpeglib.h>

namespace orvane::pictures {

namespace {

// What libjpeg may allocate for itself (a progressive stream keeps every coefficient): the pixel cap's bytes.
constexpr long kMaxLibraryBytes = long(kMaxPixels * 4);

struct Failure {
    jpeg_error_mgr manager; // first, so libjpeg's pointer to it is a pointer to this
    std::jmp_buf jump;
};

void onFatal(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<Failure*>(cinfo->err)->jump, 1);
}
// Warnings about damaged data stay quiet: the caller reports what it could read, or the fatal error.
void onMessage(j_common_ptr, int) {}
void onOutput(j_common_ptr) {}

void onProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
        onFatal(cinfo);
}

struct Decoder {
    jpeg_decompress_struct cinfo{};
    Failure failure{};
    jpeg_progress_mgr progress{};
};

bool create(Decoder& d) {
    d.cinfo.err = jpeg_std_error(&d.failure.manager);
    d.failure.manager.error_exit = onFatal;
    d.failure.manager.emit_message = onMessage;
    d.failure.manager.output_message = onOutput;
    if (setjmp(d.failure.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.cinfo.mem->max_memory_to_use = kMaxLibraryBytes;
    d.progress.progress_monitor = onProgress;
    d.cinfo.progress = &d.progress;
    return true;
}

bool readHeader(Decoder& d, std::span<const uint8_t> bytes) {
    if (setjmp(d.failure.jump)) return false;
    jpeg_mem_src(&d.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    return jpeg_read_header(&d.cinfo, TRUE) == JPEG_HEADER_OK;
}

// CMYK as Adobe writes it (inverted) or as others do, made RGB in place.
void cmykToArgb(uint32_t* row, size_t count, bool inverted) {
    auto* bytes = reinterpret_cast<uint8_t*>(row);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + 4 * i;
        uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        row[i] = 0xFF000000u | (c * k / 255) << 16 | (m * k / 255) << 8 | (y * k / 255);
    }
}

bool readPixels(Decoder& d, uint32_t* pixels, size_t width, size_t height) {
    if (setjmp(d.failure.jump)) return false;
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg-turbo writes B, G, R, 0xFF: the picture's 0xAARRGGBB words on a little-endian machine.
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&d.cinfo);
    if (d.cinfo.output_width != width || d.cinfo.output_height != height || d.cinfo.output_components != 4)
        return false;
    while (d.cinfo.output_scanline < height) {
        uint32_t* row = pixels + size_t(d.cinfo.output_scanline) * width;
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
        if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) return false;
        if (cmyk) cmykToArgb(row, width, d.cinfo.saw_Adobe_marker);
    }
    return true;
}

struct Destroy {
    Decoder& d;
    ~Destroy() { jpeg_destroy_decompress(&d.cinfo); }
};

Error damaged() {
    return {ErrorKind::Corrupt, "the embedded JPEG data is damaged"};
}

} // namespace

Result<StreamSize> readJpegSize(std::span<const uint8_t> bytes) {
    Decoder d;
    if (!create(d)) return Error{ErrorKind::Corrupt, "out of memory for the embedded JPEG data"};
    const Destroy destroy{d};
    if (!readHeader(d, bytes) || d.cinfo.image_width == 0 || d.cinfo.image_height == 0) return damaged();
    return StreamSize{d.cinfo.image_width, d.cinfo.image_height};
}

Result<Image> decodeJpeg(std::span<const uint8_t> bytes) {
    static_assert(std::endian::native == std::endian::little, "JCS_EXT_BGRA is 0xAARRGGBB only here");
    Decoder d;
    if (!create(d)) return Error{ErrorKind::Corrupt, "out of memory for the embedded JPEG data"};
    const Destroy destroy{d};
    if (!readHeader(d, bytes)) return damaged();

    const uint64_t width = d.cinfo.image_width, height = d.cinfo.image_height;
    if (width == 0 || height == 0) return damaged();
    const uint64_t count = width * height;
    if (auto tooMany = checkPixelCount(width, height)) return *tooMany;
    // A flat grey baseline JPEG needs about a byte per 200 pixels: only a stream that claims far more than it
    // holds is refused.
    if (count > kCompressedPixelsFree && count / kCompressedPixelsPerByte > bytes.size())
        return Error{ErrorKind::Corrupt,
                     "the embedded JPEG data is too short for a " + sizeText(width, height) + " picture"};

    Image image;
    image.width = int(width);
    image.height = int(height);
    image.bitCount = d.cinfo.jpeg_color_space == JCS_GRAYSCALE ? 8 : 24;
    image.pixels = allocatePixels(size_t(count));
    if (!readPixels(d, image.pixels.get(), size_t(width), size_t(height))) return damaged();
    return image;
}

} // namespace orvane::pictures
