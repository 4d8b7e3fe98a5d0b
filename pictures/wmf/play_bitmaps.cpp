// Bitmaps and raster operations: the DIBs and old device bitmaps the records carry, decoded under the
// player's own per-bitmap cap, and the ternary raster operations brought down to what the canvas draws.

#include "pictures/dib.h"
#include "pictures/dib_info.h"
#include "pictures/limits.h"
#include "pictures/wmf/player_impl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace orvane::pictures::wmf::play {

namespace {

// A device-dependent 4-bpp bitmap's colours on a VGA display.
constexpr Rgb kVgaPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// A DIB whose colour table holds palette indices (DIB_PAL_COLORS), rewritten with the palette's colours.
std::vector<uint8_t> resolvePaletteColors(std::span<const uint8_t> dib, const DibInfo& info,
                                          const std::vector<Rgb>& palette) {
    std::vector<uint8_t> out;
    const uint64_t colors =
        info.bitCount <= 8 ? std::min(info.tableCount, uint64_t(1) << info.bitCount) : info.tableCount;
    if (info.kind == DibHeaderKind::Core || colors == 0) {
        out.assign(dib.begin(), dib.end());
        return out;
    }
    ByteReader r(dib);
    const size_t tableAt = info.tableOffset;
    if (!r.has(tableAt, size_t(colors) * 2)) return {};
    out.assign(dib.begin(), dib.begin() + std::ptrdiff_t(tableAt));
    for (size_t k = 0; k < colors; ++k) {
        const uint16_t index = r.u16(tableAt + k * 2);
        const Rgb c = palette.empty() ? 0 : palette[index % palette.size()];
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c >> 16));
        out.push_back(0);
    }
    auto bits = r.rest(tableAt + size_t(colors) * 2);
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// The binary operation a ternary one comes to when it does not use the source (pattern and destination).
std::optional<Rop2> patternOnly(uint8_t rop3) {
    unsigned code = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned p = i >> 1, d = i & 1;
        const unsigned a = rop3 >> (p << 2 | d) & 1, b = rop3 >> (p << 2 | 2 | d) & 1;
        if (a != b) return std::nullopt;
        code |= a << i;
    }
    return Rop2(code + 1);
}

// ... and when it does not use the pattern (source and destination).
std::optional<Rop2> sourceOnly(uint8_t rop3) {
    unsigned code = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned s = i >> 1, d = i & 1;
        const unsigned a = rop3 >> (s << 1 | d) & 1, b = rop3 >> (4 | s << 1 | d) & 1;
        if (a != b) return std::nullopt;
        code |= a << i;
    }
    return Rop2(code + 1);
}

RectF normalized(const RectF& r) {
    RectF out = r;
    if (out.width < 0) out.x += out.width, out.width = -out.width;
    if (out.height < 0) out.y += out.height, out.height = -out.height;
    return out;
}

// Source rectangle in the decoded (top-down) image: a bottom-up DIB counts its source y from the bottom.
RectF sourceRect(const DibInfo& info, const Image& image, double xs, double ys, double ws, double hs) {
    if (!info.topDown()) ys = image.height - ys - hs;
    return {xs, ys, ws, hs};
}

// GDI takes only the part of a source rectangle that lies on the bitmap, and the matching part of the
// destination: a source larger than the bitmap leaves the rest of the destination as it was, rather than
// spreading the bitmap's edge pixels over it. Each axis is cut along the line from one corner to the other,
// so a mirrored source or destination keeps its direction. False when nothing of the source is on the bitmap.
bool clipToBitmap(RectF& src, RectF& dst, int width, int height) {
    auto axis = [](double& s, double& sw, double& d, double& dw, double side) {
        if (sw == 0) return false;
        double t0 = (0 - s) / sw, t1 = (side - s) / sw;
        if (t0 > t1) std::swap(t0, t1);
        t0 = std::max(t0, 0.0), t1 = std::min(t1, 1.0);
        if (!(t0 < t1)) return false;
        s += t0 * sw, d += t0 * dw;
        sw *= t1 - t0, dw *= t1 - t0;
        return true;
    };
    return axis(src.x, src.width, dst.x, dst.width, width) &&
           axis(src.y, src.height, dst.y, dst.height, height);
}

// The headers GDI plays from a metafile: the core one and Windows' from 40 bytes on (not OS/2 2.x's shorter
// forms), with sides a picture can have.
std::optional<DibInfo> readPlayableDib(std::span<const uint8_t> dib) {
    Result<DibInfo> read = readDibInfo(dib);
    if (!read) return std::nullopt;
    const DibInfo& info = read.value();
    if (info.kind != DibHeaderKind::Core && info.headerSize < 40) return std::nullopt;
    if (info.width <= 0 || info.height == 0 || info.height == INT32_MIN) return std::nullopt;
    return info;
}

} // namespace

// An old device-dependent bitmap (BITMAP16: type, width, height, width in bytes, planes, bits per pixel,
// bits) as the packed DIB the decoder takes. Monochrome ones take the text and background colours.
std::vector<uint8_t> ddbToDib(ByteCursor& c, Rgb zeroColor, Rgb oneColor) {
    c.u16(); // type
    const int width = c.i16(), height = c.i16(), widthBytes = c.i16();
    const int planes = c.u8(), bitsPixel = c.u8();
    if (!c.ok() || width <= 0 || height <= 0 || widthBytes <= 0 || planes != 1) return {};
    if (bitsPixel != 1 && bitsPixel != 4 && bitsPixel != 8 && bitsPixel != 24 && bitsPixel != 32) return {};
    if (uint64_t(width) * bitsPixel > uint64_t(widthBytes) * 8) return {};
    if (!pixelCountFits(uint64_t(width), uint64_t(height), kMaxBitmapPixels)) return {};
    const size_t stride = (size_t(width) * bitsPixel + 31) / 32 * 4;
    auto bits = c.bytes(size_t(widthBytes) * size_t(height));
    if (!c.ok()) return {};
    const uint32_t colors = bitsPixel <= 8 ? 1u << bitsPixel : 0;
    std::vector<uint8_t> dib;
    // Device bitmaps are top-down.
    writeDibHeader(dib, {.width = width, .height = -height, .bitCount = uint16_t(bitsPixel)});
    dib.resize(40 + colors * 4 + stride * size_t(height), 0);
    auto putColor = [&](uint32_t k, Rgb rgb) {
        dib[40 + k * 4] = uint8_t(rgb);
        dib[40 + k * 4 + 1] = uint8_t(rgb >> 8);
        dib[40 + k * 4 + 2] = uint8_t(rgb >> 16);
    };
    if (bitsPixel == 1) {
        putColor(0, zeroColor);
        putColor(1, oneColor);
    } else if (bitsPixel == 4) {
        for (uint32_t k = 0; k < 16; ++k)
            putColor(k, kVgaPalette[k]);
    } else if (bitsPixel == 8) {
        for (uint32_t k = 0; k < 256; ++k)
            putColor(k, k < 20 ? gdi::kStaticColors[k] : (k << 16 | k << 8 | k));
    }
    const size_t rowBytes = std::min(stride, size_t(widthBytes));
    for (int y = 0; y < height; ++y)
        std::copy_n(bits.begin() + std::ptrdiff_t(size_t(y) * size_t(widthBytes)), rowBytes,
                    dib.begin() + std::ptrdiff_t(40 + colors * 4 + size_t(y) * stride));
    return dib;
}

// A bitmap drawn with a raster operation: exact where the operation is one of source and destination (or
// of pattern and destination); MERGECOPY and PATPAINT fold a solid brush into the source first; any other
// that uses both source and pattern is drawn as SRCCOPY, the nearest the canvas can.
void Player::blit(const Image& image, RectF src, RectF dst, uint32_t rop) {
    const uint8_t rop3 = gdi::rop3Of(rop);
    if (auto op = patternOnly(rop3)) {
        fillRect(normalized(dst), canvasBrush(), *op);
        return;
    }
    if (image.width <= 0 || image.height <= 0 || !reachCanvas()) return;
    if (!clipToBitmap(src, dst, image.width, image.height)) return;
    const auto plain = sourceOnly(rop3);
    if (!spend(imageWork(dst, plain ? *plain : Rop2::CopyPen))) return;
    applyClip();
    if (plain || !image.pixels) { // no pixels: a survey's bitmap, measured only
        canvas_.drawImage(image, src, dst, plain ? *plain : Rop2::CopyPen);
        return;
    }
    // Only the source rectangle is folded (it may be a small part of a large bitmap).
    const int x0 = std::clamp(int(std::floor(std::min(src.x, src.x + src.width))), 0, image.width);
    const int y0 = std::clamp(int(std::floor(std::min(src.y, src.y + src.height))), 0, image.height);
    const int x1 = std::clamp(int(std::ceil(std::max(src.x, src.x + src.width))), 0, image.width);
    const int y1 = std::clamp(int(std::ceil(std::max(src.y, src.y + src.height))), 0, image.height);
    if (x1 <= x0 || y1 <= y0) return;
    const Rgb p = resolveColor(brushObject().color);
    Image folded;
    folded.width = x1 - x0;
    folded.height = y1 - y0;
    folded.pixels = allocatePixels(size_t(folded.width) * size_t(folded.height));
    const uint32_t* in = image.pixels.get();
    uint32_t* out = folded.pixels.get();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb sv = in[size_t(y) * size_t(image.width) + size_t(x)] & 0xFFFFFF;
            Rgb v = sv;
            if (rop3 == gdi::kMergeCopy)
                v = p & sv;
            else if (rop3 == gdi::kPatPaint)
                v = (p | ~sv) & 0xFFFFFF; // then OR the destination
            *out++ = 0xFF000000u | v;
        }
    src.x -= x0;
    src.y -= y0;
    canvas_.drawImage(folded, src, dst, rop3 == gdi::kPatPaint ? Rop2::MergePen : Rop2::CopyPen);
}

std::optional<Image> Player::decodeDib(std::span<const uint8_t> dib, uint16_t usage, DibInfo& info,
                                       bool decode) {
    const std::optional<DibInfo> read = readPlayableDib(dib);
    if (!read) {
        skip("its bitmap's header is not one the player reads");
        return std::nullopt;
    }
    info = *read;
    const uint64_t width = uint64_t(info.width), rows = info.rows();
    if (!pixelCountFits(width, rows, kMaxBitmapPixels)) {
        skip("its bitmap of " + sizeText(width, rows) + " pixels is over the player's cap");
        return std::nullopt;
    }
    Image measured;
    measured.width = int(width), measured.height = int(rows);
    uint64_t work = bitmapWork(width * rows, false);
    if (info.compression == DibCompression::Jpeg || info.compression == DibCompression::Png) {
        // The stream lies where the bits would, and its own header, not the DIB's, says what decoding it
        // costs: read that first, so that the cap and the budget hold before a pixel is decoded.
        const bool jpeg = info.compression == DibCompression::Jpeg;
        const std::string kind = jpeg ? "JPEG" : "PNG";
        const Codecs::Sizer sizer = jpeg ? options_.codecs.jpegSize : options_.codecs.pngSize;
        if (!sizer) {
            skip("its bitmap's embedded " + kind + " data cannot be read here");
            return std::nullopt;
        }
        const auto stated = sizer(info.bitsOffset < dib.size() ? dib.subspan(size_t(info.bitsOffset))
                                                               : std::span<const uint8_t>{});
        if (!stated) {
            skip("its bitmap's embedded " + kind + " data is damaged");
            return std::nullopt;
        }
        const StreamSize size = stated.value();
        if (!pixelCountFits(size.width, size.height, kMaxBitmapPixels)) {
            skip("its bitmap's embedded " + kind + " picture is over the player's cap");
            return std::nullopt;
        }
        measured.width = int(size.width), measured.height = int(size.height);
        work = bitmapWork(size.width * size.height, true);
    }
    if (!decode) return measured;
    if (!spend(work)) return std::nullopt;
    std::vector<uint8_t> rewritten;
    if (usage == gdi::DibPalColors) {
        rewritten = resolvePaletteColors(dib, info, currentPalette());
        if (rewritten.empty()) {
            skip("its bitmap's palette indices are cut short");
            return std::nullopt;
        }
        dib = rewritten;
    }
    auto image = decodePackedDib(dib, options_.codecs);
    if (!image.ok()) {
        skip("its bitmap cannot be decoded: " + image.error().message);
        return std::nullopt;
    }
    const Image& decoded = image.value();
    if (uint64_t(decoded.width) * uint64_t(decoded.height) > kMaxBitmapPixels) {
        skip("its bitmap is over the player's cap");
        return std::nullopt;
    }
    return std::move(image).value();
}

// Records that carry the same bitmap (a logo stamped fifty times) decode it once: the bitmaps of this play
// are kept by their bytes, the most recent first, up to a bitmap's cap of pixels in all. A bitmap whose
// colours are palette indices is not kept, since the palette may change between records.
std::optional<Image> Player::sharedDib(std::span<const uint8_t> dib, uint16_t usage, DibInfo& info) {
    const bool keep = usage != gdi::DibPalColors;
    const size_t hash =
        keep ? std::hash<std::string_view>{}({reinterpret_cast<const char*>(dib.data()), dib.size()}) : 0;
    if (keep) {
        for (auto [at, end] = decodedByHash_.equal_range(hash); at != end; ++at) {
            const auto entry = at->second;
            if (!std::equal(dib.begin(), dib.end(), entry->bytes.begin(), entry->bytes.end())) continue;
            decoded_.splice(decoded_.begin(), decoded_, entry);
            info = entry->info;
            return entry->image;
        }
    }
    auto image = decodeDib(dib, usage, info, !options_.measureBlits);
    if (!image || !keep) return image;
    const auto pixelsOf = [](const Image& i) { return uint64_t(i.width) * uint64_t(i.height); };
    const uint64_t pixels = pixelsOf(*image);
    if (pixels > kMaxBitmapPixels) return image;
    while (!decoded_.empty() && decodedPixels_ + pixels > kMaxBitmapPixels) {
        const auto last = std::prev(decoded_.end());
        for (auto [at, end] = decodedByHash_.equal_range(last->hash); at != end; ++at)
            if (at->second == last) {
                decodedByHash_.erase(at);
                break;
            }
        decodedPixels_ -= pixelsOf(last->image);
        decoded_.erase(last);
    }
    decoded_.push_front({dib, hash, info, *image});
    decodedByHash_.emplace(hash, decoded_.begin());
    decodedPixels_ += pixels;
    return image;
}

RectF Player::destRect(double x, double y, double w, double h) const {
    const PointF a = toCanvas(x, y), b = toCanvas(x + w, y + h);
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// The fields that DIBBitBlt, DIBStretchBlt and the old BitBlt and StretchBlt share. Without a bitmap (one
// more word, reserved) such a record is a pattern blit.
std::optional<Player::BltHeader> Player::readBltHeader(ByteCursor& c, bool stretch) {
    const size_t fixedWords = stretch ? 10 : 8;
    const bool noBitmap = c.remaining() == (fixedWords + 1) * 2;
    BltHeader h;
    h.rop = c.u32();
    double hs = 0, ws = 0;
    if (stretch) hs = c.i16(), ws = c.i16();
    const double ys = c.i16(), xs = c.i16();
    if (noBitmap) c.u16();
    const double hd = c.i16(), wd = c.i16(), yd = c.i16(), xd = c.i16();
    if (!c.ok()) return std::nullopt;
    if (!stretch) hs = hd, ws = wd;
    h.source = {xs, ys, ws, hs};
    h.dest = destRect(xd, yd, wd, hd);
    h.noBitmap = noBitmap;
    return h;
}

// Draws a blit without a bitmap (when its raster operation needs none); true when it was one.
bool Player::patternBlit(const BltHeader& h) {
    if (!h.noBitmap) return false;
    if (patternOnly(gdi::rop3Of(h.rop)))
        blit({}, {}, h.dest, h.rop);
    else
        skip("its raster operation needs a bitmap the record has not");
    return true;
}

void Player::dibBlt(ByteCursor& c, bool stretch) {
    const auto h = readBltHeader(c, stretch);
    if (!h || patternBlit(*h)) return;
    DibInfo info;
    auto image = sharedDib(c.rest(), gdi::DibRgbColors, info);
    if (!image) return;
    const RectF& s = h->source;
    blit(*image, sourceRect(info, *image, s.x, s.y, s.width, s.height), h->dest, h->rop);
}

// The old BitBlt and StretchBlt carry a device-dependent bitmap.
void Player::ddbBlt(ByteCursor& c, bool stretch) {
    const auto h = readBltHeader(c, stretch);
    if (!h || patternBlit(*h)) return;
    auto dib = ddbToDib(c, resolveColor(dc_.textColor), resolveColor(dc_.bkColor));
    if (dib.empty()) {
        skip("its device bitmap is not one the player reads");
        return;
    }
    DibInfo info;
    auto image = decodeDib(dib, gdi::DibRgbColors, info, !options_.measureBlits);
    if (!image) return;
    blit(*image, h->source, h->dest, h->rop);
}

// ---- the records ------------------------------------------------------------------------------------------

void Player::stretchDib(ByteCursor& c) {
    const uint32_t rop = c.u32();
    const uint16_t usage = c.u16();
    const double hs = c.i16(), ws = c.i16(), ys = c.i16(), xs = c.i16();
    const double hd = c.i16(), wd = c.i16(), yd = c.i16(), xd = c.i16();
    if (!c.ok()) return;
    const RectF dst = destRect(xd, yd, wd, hd);
    if (patternOnly(gdi::rop3Of(rop))) { // the bitmap is not used
        blit({}, {}, dst, rop);
        return;
    }
    DibInfo info;
    auto image = sharedDib(c.rest(), usage, info);
    if (!image) return;
    blit(*image, sourceRect(info, *image, xs, ys, ws, hs), dst, rop);
}

void Player::dibStretchBlt(ByteCursor& c) {
    dibBlt(c, true);
}

void Player::dibBitBlt(ByteCursor& c) {
    dibBlt(c, false);
}

void Player::bitBlt(ByteCursor& c) {
    ddbBlt(c, false);
}

void Player::stretchBlt(ByteCursor& c) {
    ddbBlt(c, true);
}

// SetDIBitsToDevice: the bits may hold only scans startScan ... startScan + scans of a taller bitmap
// (counted from the bottom of a bottom-up one); its header is made to say so before decoding.
void Player::setDibToDevice(ByteCursor& c) {
    const uint16_t usage = c.u16();
    const int scans = c.u16(), startScan = c.u16();
    const double ys = c.i16(), xs = c.i16(), h = c.i16(), w = c.i16(), yd = c.i16(), xd = c.i16();
    if (!c.ok()) return;
    std::span<const uint8_t> dib = c.rest();
    const std::optional<DibInfo> whole = readPlayableDib(dib);
    if (!whole) {
        skip("its bitmap's header is not one the player reads");
        return;
    }
    std::vector<uint8_t> partial;
    const bool part = scans > 0 && uint64_t(scans) < whole->rows() && whole->compressionCode == gdi::BiRgb;
    if (part) {
        partial.assign(dib.begin(), dib.end());
        const int64_t height = whole->topDown() ? -scans : scans;
        if (whole->kind == DibHeaderKind::Core) {
            partial[6] = uint8_t(height), partial[7] = uint8_t(height >> 8);
        } else {
            for (int k = 0; k < 4; ++k)
                partial[size_t(8 + k)] = uint8_t(uint64_t(height) >> (8 * k));
        }
        dib = partial;
    }
    DibInfo info;
    auto image = part ? decodeDib(dib, usage, info, !options_.measureBlits) : sharedDib(dib, usage, info);
    if (!image) return;
    const double first = part ? startScan : 0;                   // the first scan the bits hold
    double top = ys - first;                                     // top-down: from the top
    if (!info.topDown()) top = first + image->height - (ys + h); // bottom-up: from the bottom
    const PointF a = toCanvas(xd, yd);
    // The width and height are device pixels of the natural size.
    blit(*image, {xs, top, w, h}, {a.x, a.y, w * kx_, h * ky_}, gdi::kSrcCopy);
}

void Player::patBlt(ByteCursor& c) {
    const uint32_t rop = c.u32();
    const double h = c.i16(), w = c.i16(), y = c.i16(), x = c.i16();
    if (!c.ok()) return;
    auto op = patternOnly(gdi::rop3Of(rop));
    if (!op) {
        skip("its raster operation uses a source, which PatBlt has not");
        return;
    }
    fillRect(normalized(destRect(x, y, w, h)), canvasBrush(), *op);
}

} // namespace orvane::pictures::wmf::play
