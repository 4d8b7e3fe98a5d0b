#pragma once
// Small pictures built from bytes for the preview, copy and paint tests.

#include "pictures/export/bytes_out.h"
#include "pictures/picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvane::fixtures {

using pictures::Image;
using pictures::Picture;

// An image whose pixel at (x, y) is colour(x, y) (0xAARRGGBB).
inline Image makeImage(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels = pictures::allocatePixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = colour(x, y);
            image.pixels[size_t(y) * size_t(width) + size_t(x)] = p;
            if (p >> 24 != 0xFF) image.hasAlpha = true;
        }
    image.bitCount = image.hasAlpha ? 32 : 24;
    return image;
}

// A bottom-up 24-bpp packed DIB of an opaque image, rows padded to four bytes, the pad bytes 0xA5 so that a
// copy that rebuilds the DIB instead of keeping it shows.
inline std::vector<uint8_t> dib24(const Image& image) {
    using pictures::bytes::put16;
    using pictures::bytes::put32;
    std::vector<uint8_t> dib;
    const size_t stride = (size_t(image.width) * 3 + 3) / 4 * 4;
    put32(dib, 40);
    put32(dib, uint32_t(image.width));
    put32(dib, uint32_t(image.height));
    put16(dib, 1);
    put16(dib, 24);
    put32(dib, 0);
    put32(dib, uint32_t(stride * size_t(image.height)));
    put32(dib, 2835);
    put32(dib, 2835);
    put32(dib, 0);
    put32(dib, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        const size_t rowStart = dib.size();
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
            dib.push_back(uint8_t(p));
            dib.push_back(uint8_t(p >> 8));
            dib.push_back(uint8_t(p >> 16));
        }
        dib.resize(rowStart + stride, 0xA5);
    }
    return dib;
}

// A bitmap picture as a BMP file gives it: one image and the file's DIB.
inline std::shared_ptr<Picture> bitmapPicture(const Image& image) {
    auto picture = std::make_shared<Picture>();
    picture->kind = pictures::PictureKind::Bitmap;
    picture->width = image.width;
    picture->height = image.height;
    picture->images = {image};
    picture->dib = std::make_shared<const std::vector<uint8_t>>(dib24(image));
    return picture;
}

// An icon of the given entries, in directory order.
inline std::shared_ptr<Picture> iconPicture(std::vector<Image> entries) {
    auto picture = std::make_shared<Picture>();
    picture->kind = pictures::PictureKind::Icon;
    picture->images = std::move(entries);
    picture->width = picture->full().width;
    picture->height = picture->full().height;
    return picture;
}

} // namespace orvane::fixtures
