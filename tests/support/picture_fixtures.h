#pragma once
// Small pictures built from bytes for the preview, copy and paint tests.

#include "pictures/picture.h"
#include "tests/support/bytes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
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
    using testing::put16;
    using testing::put32;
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

// A BMP file of a packed DIB whose bits follow its 40-byte header directly.
inline std::vector<uint8_t> bmpFile(const std::vector<uint8_t>& dib) {
    std::vector<uint8_t> file{'B', 'M'};
    testing::put32(file, uint32_t(14 + dib.size()));
    testing::put32(file, 0);
    testing::put32(file, 14 + 40);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// An icon file of 32-bpp entries (alpha kept, AND masks all 0), in the order given.
inline std::vector<uint8_t> icoFile(const std::vector<Image>& entries) {
    using testing::put16;
    using testing::put32;
    std::vector<std::vector<uint8_t>> dibs;
    for (const Image& e : entries) {
        std::vector<uint8_t> dib;
        put32(dib, 40);
        put32(dib, uint32_t(e.width));
        put32(dib, uint32_t(e.height * 2)); // the XOR bits and the AND mask
        put16(dib, 1);
        put16(dib, 32);
        dib.resize(40, 0);
        for (int y = e.height - 1; y >= 0; --y)
            for (int x = 0; x < e.width; ++x)
                put32(dib, e.pixels[size_t(y) * size_t(e.width) + size_t(x)]);
        dib.resize(dib.size() + size_t((e.width + 31) / 32 * 4 * e.height), 0);
        dibs.push_back(std::move(dib));
    }
    std::vector<uint8_t> file;
    put16(file, 0);
    put16(file, 1);
    put16(file, uint32_t(entries.size()));
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        file.push_back(uint8_t(entries[i].width));
        file.push_back(uint8_t(entries[i].height));
        file.push_back(0);
        file.push_back(0);
        put16(file, 1);
        put16(file, 32);
        put32(file, uint32_t(dibs[i].size()));
        put32(file, offset);
        offset += uint32_t(dibs[i].size());
    }
    for (const auto& dib : dibs)
        file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// A placeable metafile, 96 units per inch, around the given records (each a function and its parameters).
inline std::vector<uint8_t> placeableWmf(int width, int height,
                                         const std::vector<std::pair<uint16_t, std::vector<int>>>& records) {
    using testing::put16;
    using testing::put32;
    std::vector<uint8_t> body;
    size_t largest = 3;
    for (const auto& [function, params] : records) {
        put32(body, uint32_t(3 + params.size()));
        put16(body, function);
        for (int p : params)
            put16(body, uint32_t(uint16_t(p)));
        largest = std::max(largest, 3 + params.size());
    }
    put32(body, 3); // EOF
    put16(body, 0);
    std::vector<uint8_t> file;
    put32(file, 0x9AC6CDD7);
    put16(file, 0);
    put16(file, 0);
    put16(file, 0);
    put16(file, uint32_t(width));
    put16(file, uint32_t(height));
    put16(file, 96);
    put32(file, 0);
    uint32_t checksum = 0;
    for (size_t at = 0; at < file.size(); at += 2)
        checksum ^= testing::get16(file, at);
    put16(file, checksum);
    put16(file, 1);
    put16(file, 9);
    put16(file, 0x0300);
    put32(file, uint32_t(9 + body.size() / 2));
    put16(file, 0);
    put32(file, uint32_t(largest));
    put16(file, 0);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A placeable metafile, 96 units per inch (so its natural size is width x height pixels), whose one drawing
// is a line with the default pen from the top-left corner to the bottom-right one.
inline std::vector<uint8_t> wmfDiagonal(int width, int height) {
    return placeableWmf(width, height,
                        {
                            {0x020B, {0, 0}},          // SetWindowOrg: y, x
                            {0x020C, {height, width}}, // SetWindowExt
                            {0x0214, {0, 0}},          // MoveTo: y, x
                            {0x0213, {height, width}}, // LineTo
                        });
}

// A drawing that is slow to fill: polygons of the given number of points zigzagging between y = -reach and
// reach through a window 2 units tall, so that each crosses itself and is stretched over reach * 90 rows
// above and below its 441 x 183 pixel frame.
inline std::vector<uint8_t> wmfStretchedPolygons(int polygons, int reach, int points = 60) {
    std::vector<std::pair<uint16_t, std::vector<int>>> records{
        {0x020B, {0, 0}},   // SetWindowOrg
        {0x020C, {2, 441}}, // SetWindowExt: 441 x 2
    };
    for (int i = 0; i < polygons; ++i) {
        std::vector<int> params{points};
        for (int p = 0; p < points; ++p) {
            params.push_back((p * 7919 + i * 31) % 441); // x
            params.push_back(p % 2 ? reach : -reach);    // y
        }
        records.push_back({0x0324, params}); // Polygon
    }
    return placeableWmf(441, 183, records);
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
