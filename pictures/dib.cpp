// BMP files, packed DIBs and icon DIBs: where the stages' inputs lie, and what each entry point returns.

#include "pictures/dib.h"
#include "pictures/dib_colour.h"
#include "pictures/dib_stages.h"
#include "pictures/limits.h"
#include "pictures/reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace orvane::pictures {

using namespace dib;

namespace dib {

bool compressed(const Header& h) {
    return h.compression == Compression::Rle4 || h.compression == Compression::Rle8 ||
           h.compression == Compression::Rle24 || h.compression == Compression::Huffman1D;
}

uint64_t uncompressedBytes(const Header& h) {
    // The last row's padding may be missing: some writers leave it out and Windows shows the picture.
    return rowStride(h) * uint64_t(h.height - 1) + (uint64_t(h.width) * uint64_t(h.info.bitCount) + 7) / 8;
}

Result<Image> decodeBits(const Header& h, const Palette& palette, std::span<const uint8_t> bits,
                         const Codecs& codecs) {
    if (h.compression == Compression::Jpeg || h.compression == Compression::Png) {
        const bool jpeg = h.compression == Compression::Jpeg;
        const Codecs::Decoder decoder = jpeg ? codecs.jpeg : codecs.png;
        if (!decoder)
            return Error{ErrorKind::Unsupported, std::string("unsupported compression (") +
                                                     (jpeg ? "BI_JPEG" : "BI_PNG") + ": no " +
                                                     (jpeg ? "JPEG" : "PNG") + " reader here)"};
        // The embedded stream is biSizeImage bytes long when that is given and fits.
        const size_t length =
            h.info.sizeImage != 0 && h.info.sizeImage <= bits.size() ? h.info.sizeImage : bits.size();
        return decoder(bits.first(length));
    }

    const size_t count = size_t(h.width) * size_t(h.height);
    if (!compressed(h)) {
        if (bits.size() < uncompressedBytes(h)) return truncated();
    } else {
        if (h.info.sizeImage != 0 && h.info.sizeImage <= bits.size()) bits = bits.first(h.info.sizeImage);
        if (bits.empty()) return truncated();
        // A few bytes of run-length or Huffman data can claim a huge picture of nothing. Real files never
        // reach this ratio (a full RLE8 run is 127 pixels a byte, a blank fax row about 500), so past 16M
        // pixels we refuse rather than fill gigabytes for a tiny file.
        if (count > kCompressedPixelsFree && count / kCompressedPixelsPerByte > bits.size())
            return corrupt("the compressed data is too short for a " + sizeText(h.width, h.height) +
                           " picture");
    }

    Image image;
    image.width = h.width;
    image.height = h.height;
    image.bitCount = h.info.bitCount;
    image.pixels = allocatePixels(count);
    uint32_t* out = image.pixels.get();

    switch (h.compression) {
    case Compression::Rgb:
        if (h.info.bitCount == 16) {
            Header rgb555 = h;
            rgb555.masks = Masks{0x7C00, 0x03E0, 0x001F, 0}; // the top bit is unused, never alpha
            image.hasAlpha = unpackBitfields(rgb555, bits, out);
        } else if (h.info.bitCount == 64) {
            image.hasAlpha = unpack64(h, bits, out);
        } else {
            image.hasAlpha = unpackRgb(h, palette, bits, out);
        }
        break;
    case Compression::Bitfields:
    case Compression::AlphaBitfields:
        image.hasAlpha = unpackBitfields(h, bits, out);
        break;
    case Compression::Rle4:
    case Compression::Rle8:
    case Compression::Rle24:
        image.hasAlpha = unpackRle(h, palette, bits, out);
        break;
    case Compression::Huffman1D:
        if (!unpackHuffman(h, palette, bits, out, image.hasAlpha))
            return corrupt("the bitmap's Huffman-coded data is corrupt");
        break;
    case Compression::Jpeg:
    case Compression::Png:
        break; // handled above
    }
    return image;
}

} // namespace dib

namespace {

// A packed DIB's bits follow its colour table straight away.
Result<size_t> packedBitsOffset(const Header& h, size_t size) {
    if (h.info.bitsOffset > size) return truncated();
    return size_t(h.info.bitsOffset);
}

// The bits decoded and shown in sRGB: a paletted picture's table is converted before unpacking, any other
// picture's pixels after, in place.
Result<Image> decodeInColour(std::span<const uint8_t> dib, const Header& h, Palette palette,
                             std::span<const uint8_t> bits, const Codecs& codecs) {
    const std::unique_ptr<ColourConverter> converter = colourConverter(dib, h);
    const bool paletted = converter && h.info.bitCount <= 8;
    if (paletted) convertPalette(*converter, palette);
    Result<Image> image = decodeBits(h, palette, bits, codecs);
    if (image && converter && !paletted) {
        Image& i = image.value();
        converter->toSrgb(i.pixels.get(), size_t(i.width) * size_t(i.height));
    }
    return image;
}

} // namespace

Result<Image> decodePackedDib(std::span<const uint8_t> dib, const Codecs& codecs) {
    Result<Header> header = readHeader(dib);
    if (!header) return header.error();
    const Header& h = header.value();
    Result<size_t> bitsAt = packedBitsOffset(h, dib.size());
    if (!bitsAt) return bitsAt.error();
    return decodeInColour(dib, h, readPalette(dib, h, h.info.tableCount), dib.subspan(bitsAt.value()),
                          codecs);
}

namespace {

constexpr size_t kFileHeader = 14;
// An OS/2 bitmap array's header before each of its files: "BA", its size, the next header's offset, and the
// display size it was made for.
constexpr size_t kArrayHeader = 14;

// A decoded BMP file, and what it takes to keep its DIB.
struct DecodedFile {
    Picture picture; // without its DIB yet
    Header header;
    size_t dibAt;     // where the DIB starts in the file: after the file header
    uint64_t bitsAt;  // within the DIB
    uint64_t entries; // colour table entries the file gives
    bool contiguous;  // the file is its file header and a DIB whose bits follow the table: kept as it is
};

bool startsWith(ByteReader& r, size_t at, char a, char b) {
    return r.has(at, 2) && r.u8(at) == uint8_t(a) && r.u8(at + 1) == uint8_t(b);
}

// An OS/2 bitmap array holds a chain of bitmaps (and icons and pointers, which are not read here), each
// made for some display. We show the one an OS/2 desktop would pick on a screen of today: the largest, then
// the deepest, of equals the first. Returns where its file header starts.
Result<size_t> chooseArrayBitmap(std::span<const uint8_t> file) {
    ByteReader r(file);
    std::optional<size_t> best;
    uint64_t bestArea = 0;
    uint16_t bestDepth = 0;
    size_t at = 0;
    for (size_t count = 0;; ++count) {
        if (count == kMaxBitmapArrayEntries)
            return corrupt("too many bitmaps in the array (the limit is " +
                           std::to_string(kMaxBitmapArrayEntries) + ")");
        const uint32_t next = r.u32(at + 6);
        if (!r.ok() || !r.has(at, kArrayHeader + kFileHeader))
            return Error{ErrorKind::Truncated, "the bitmap array is cut short"};
        if (!startsWith(r, at, 'B', 'A')) return corrupt("the bitmap array's chain is broken");
        const size_t fileAt = at + kArrayHeader;
        if (startsWith(r, fileAt, 'B', 'M')) {
            const Result<DibInfo> info = readDibInfo(r.rest(fileAt + kFileHeader));
            if (info && info.value().width > 0 && info.value().rows() > 0 &&
                pixelCountFits(uint64_t(info.value().width), info.value().rows())) {
                const uint64_t area = uint64_t(info.value().width) * info.value().rows();
                const uint16_t depth = info.value().bitCount;
                if (!best || area > bestArea || (area == bestArea && depth > bestDepth)) {
                    best = fileAt;
                    bestArea = area;
                    bestDepth = depth;
                }
            }
        }
        if (next == 0) break;
        // Each header lies after the one before, so the chain ends.
        if (next <= at) return corrupt("the bitmap array's chain is broken");
        at = next;
    }
    if (!best)
        return Error{ErrorKind::Unsupported, "the bitmap array holds no bitmap (only icons or pointers)"};
    return *best;
}

// The BMP file whose file header starts at `at`: 0, or a bitmap array's chosen entry. bfOffBits counts from
// the start of the whole file either way.
Result<DecodedFile> decodeFileAt(std::span<const uint8_t> file, size_t at, const Codecs& codecs) {
    ByteReader r(file);
    const uint32_t offBits = r.u32(at + 10);
    if (!r.ok()) return Error{ErrorKind::Truncated, "the bitmap header is cut short"};
    // bfSize and the two reserved words are ignored: writers fill them in every which way.
    const size_t dibAt = at + kFileHeader;
    const std::span<const uint8_t> dib = file.subspan(dibAt);
    Result<Header> header = readHeader(dib);
    if (!header) return header.error();
    const Header& h = header.value();

    // bfOffBits says where the bits are; a colour table that would run into them is cut there (OS/2 files
    // have been written with short tables). A bfOffBits before the table or past the end is ignored, and so
    // is one inside the table when the whole of the bits follows the table: writers have put the table's
    // own offset there (Pillow and Qt read on after the table too).
    const uint64_t tableEnd = h.info.bitsOffset;
    uint64_t bitsAt = tableEnd;
    uint64_t entries = h.info.tableCount;
    const bool insideTable = offBits < dibAt + tableEnd;
    const bool bitsFollowTable = !compressed(h) && h.compression != Compression::Jpeg &&
                                 h.compression != Compression::Png && tableEnd <= dib.size() &&
                                 dib.size() - tableEnd >= uncompressedBytes(h);
    if (offBits >= dibAt + h.info.tableOffset && offBits < file.size() && !(insideTable && bitsFollowTable)) {
        bitsAt = offBits - dibAt;
        entries = std::min<uint64_t>(h.info.tableCount, (bitsAt - h.info.tableOffset) / h.info.entrySize);
    } else if (tableEnd > dib.size()) {
        return truncated();
    }

    Result<Image> image =
        decodeInColour(dib, h, readPalette(dib, h, entries), dib.subspan(size_t(bitsAt)), codecs);
    if (!image) return image.error();

    DecodedFile out{{}, h, dibAt, bitsAt, entries, bitsAt == tableEnd && dibAt == kFileHeader};
    out.picture.kind = PictureKind::Bitmap;
    out.picture.width = image.value().width;
    out.picture.height = image.value().height;
    out.picture.images.push_back(std::move(image).value());
    return out;
}

Result<DecodedFile> decodeFile(std::span<const uint8_t> file, const Codecs& codecs) {
    ByteReader r(file);
    if (!r.has(0, 2)) return Error{ErrorKind::Truncated, "the bitmap header is cut short"};
    if (startsWith(r, 0, 'B', 'M')) return decodeFileAt(file, 0, codecs);
    if (!startsWith(r, 0, 'B', 'A')) return Error{ErrorKind::NotAPicture, "not a bitmap file"};
    Result<size_t> chosen = chooseArrayBitmap(file);
    if (!chosen) return chosen.error();
    return decodeFileAt(file, chosen.value(), codecs);
}

// A V5 header's profile (or linked file name) counts from the header: in a repacked DIB it moves with the
// bits it follows, and one in the gap before them is put after them.
void keepProfile(std::span<const uint8_t> dib, const DecodedFile& d, size_t bitsStart,
                 std::vector<uint8_t>& packed) {
    if (d.header.info.kind != DibHeaderKind::V5) return;
    ByteReader r(dib);
    const uint32_t at = r.u32(kV5ProfileData), size = r.u32(kV5ProfileSize);
    if (!r.ok() || size == 0 || !r.has(at, size)) return;
    uint64_t moved;
    if (at >= d.bitsAt) {
        moved = at - d.bitsAt + bitsStart;
    } else if (at >= d.header.info.tableOffset + d.entries * d.header.info.entrySize) {
        moved = packed.size();
        packed.insert(packed.end(), dib.begin() + ptrdiff_t(at), dib.begin() + ptrdiff_t(at + size));
    } else {
        return; // inside the header or the table, which stay where they were
    }
    if (moved > UINT32_MAX) return;
    for (int i = 0; i < 4; ++i)
        packed[kV5ProfileData + size_t(i)] = uint8_t(moved >> (8 * i));
}

// A gap before the bits or a short table, or a bitmap array's entry: repack so the DIB reads on its own, as a
// clipboard DIB must (header and masks, the table as given, the bits straight after).
std::vector<uint8_t> repack(std::span<const uint8_t> dib, const DecodedFile& d) {
    const Header& h = d.header;
    std::vector<uint8_t> packed(dib.begin(), dib.begin() + ptrdiff_t(h.info.tableOffset));
    const size_t given = size_t(d.entries) * h.info.entrySize;
    packed.insert(packed.end(), dib.begin() + ptrdiff_t(h.info.tableOffset),
                  dib.begin() + ptrdiff_t(h.info.tableOffset + given));
    if (h.info.headerSize >= 36) {
        const uint32_t used = uint32_t(d.entries); // clrUsed now says how long the table is
        for (int i = 0; i < 4; ++i)
            packed[32 + size_t(i)] = uint8_t(used >> (8 * i));
        // clrUsed 0 would mean a full table: give one, all black.
        if (d.entries == 0 && h.info.bitCount <= 8)
            packed.resize(packed.size() + (size_t(1) << h.info.bitCount) * h.info.entrySize, 0);
    } else if (h.info.bitCount <= 8) {
        // No clrUsed field: pad to the full table with black.
        packed.resize(h.info.tableOffset + (size_t(1) << h.info.bitCount) * h.info.entrySize, 0);
    }
    const size_t bitsStart = packed.size();
    packed.insert(packed.end(), dib.begin() + ptrdiff_t(d.bitsAt), dib.end());
    keepProfile(dib, d, bitsStart, packed);
    return packed;
}

} // namespace

Result<Picture> decodeBmpFile(std::span<const uint8_t> file, const Codecs& codecs) {
    Result<DecodedFile> r = decodeFile(file, codecs);
    if (!r) return r.error();
    DecodedFile& d = r.value();
    const std::span<const uint8_t> dib = file.subspan(d.dibAt);
    d.picture.dib = std::make_shared<const std::vector<uint8_t>>(
        d.contiguous ? std::vector<uint8_t>(dib.begin(), dib.end()) : repack(dib, d));
    return std::move(d.picture);
}

Result<Picture> decodeBmpFile(std::vector<uint8_t>&& file, const Codecs& codecs) {
    Result<DecodedFile> r = decodeFile(file, codecs);
    if (!r) return r.error();
    DecodedFile& d = r.value();
    if (d.contiguous) {
        // The file's own buffer becomes the kept DIB: moving 14 bytes out costs far less than a copy.
        file.erase(file.begin(), file.begin() + kFileHeader);
        d.picture.dib = std::make_shared<const std::vector<uint8_t>>(std::move(file));
    } else {
        d.picture.dib =
            std::make_shared<const std::vector<uint8_t>>(repack(std::span(file).subspan(d.dibAt), d));
    }
    return std::move(d.picture);
}

Result<Image> decodeIconDib(std::span<const uint8_t> dib) {
    Result<Header> header = readHeader(dib, true);
    if (!header) return header.error();
    const Header& h = header.value();
    if (h.compression != Compression::Rgb && h.compression != Compression::Bitfields)
        return Error{ErrorKind::Unsupported, "unsupported compression (" +
                                                 compressionName(h.info.compressionCode, h.os2()) +
                                                 " in an icon)"};
    Result<size_t> bitsAt = packedBitsOffset(h, dib.size());
    if (!bitsAt) return bitsAt.error();
    const Palette palette = readPalette(dib, h, h.info.tableCount);
    const std::span<const uint8_t> bits = dib.subspan(bitsAt.value());
    Result<Image> decoded = decodeBits(h, palette, bits, {});
    if (!decoded) return decoded.error();
    Image image = std::move(decoded).value();

    // A 32-bpp entry with any non-zero alpha ignores the AND mask; all others use it.
    const uint64_t xorBytes = rowStride(h) * uint64_t(h.height);
    if (h.info.bitCount == 32 && h.compression == Compression::Rgb) {
        // Opaque after decoding means every alpha byte was 0 or every one was 255: the first pixel tells.
        const bool anyAlpha = image.hasAlpha || bits[3] != 0;
        if (anyAlpha) return image;
    }
    const size_t maskStride = (size_t(h.width) + 31) / 32 * 4;
    // An entry whose AND mask is missing is shown opaque rather than refused: the colours are all there.
    if (xorBytes + uint64_t(maskStride) * uint64_t(h.height) > bits.size()) return image;
    const uint8_t* mask = bits.data() + xorBytes;
    uint32_t* px = image.pixels.get();
    bool any = false;
    for (int y = 0; y < h.height; ++y) {
        const uint8_t* row = mask + size_t(y) * maskStride;
        uint32_t* dst = px + size_t(h.height - 1 - y) * size_t(h.width);
        for (int x = 0; x < h.width; ++x) {
            if (row[x >> 3] & (0x80 >> (x & 7))) {
                dst[x] = 0;
                any = true;
            }
        }
    }
    image.hasAlpha = image.hasAlpha || any;
    return image;
}

} // namespace orvane::pictures
