#pragma once
// The picture facility's one picture type: what a loaded file gives the rest of the program.

#include "pictures/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane::pictures {

// Straight (not premultiplied) 0xAARRGGBB pixels in native byte order (QImage::Format_ARGB32 can wrap
// them without a copy), rows top-down, width * height values, no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::shared_ptr<uint32_t[]> pixels;
    bool hasAlpha = false; // false: every alpha byte is 0xFF
    int bitCount = 0;      // colour depth the file stored it in (an icon's entries are ranked by it)
};

// A fresh, uninitialised buffer for width * height pixels (the decoders write every one).
std::shared_ptr<uint32_t[]> allocatePixels(size_t count);
// The same, every pixel 0 (transparent black).
std::shared_ptr<uint32_t[]> allocateClearPixels(size_t count);
// A fresh, uninitialised buffer of bytes, from the same place as pictures' (large ones mapped on their own).
// Throws std::bad_alloc.
std::shared_ptr<uint8_t[]> allocateBytes(size_t bytes);

enum class PictureKind {
    Bitmap,   // a BMP file ("BM" file header)
    Dib,      // a bare packed DIB (info header first)
    Icon,     // an icon (or cursor) directory
    Metafile, // a Windows metafile, placeable or standard
};

namespace wmf {
class Metafile; // parsed metafile, keeping its bytes: wmf/metafile.h
}

struct Picture {
    PictureKind kind = PictureKind::Bitmap;
    int width = 0; // natural size in pixels
    int height = 0;
    // Bitmap and DIB: one image. Icon: one per directory entry, in directory order. Metafile: none.
    std::vector<Image> images;
    // Bitmap and DIB: the packed DIB (info header, masks, palette, bits) exactly as the file holds it.
    std::shared_ptr<const std::vector<uint8_t>> dib;
    // Metafile: the parsed metafile with its bytes.
    std::shared_ptr<const wmf::Metafile> metafile;

    // The image for the full picture: for an icon the largest entry, then the deepest; of equals the first.
    const Image& full() const;
    // For an icon, the entry nearest the given size (the icon-size preview asks for 32 x 32); of equally near
    // entries the deepest, then the first.
    const Image& nearest(int width, int height) const;
};

} // namespace orvane::pictures
