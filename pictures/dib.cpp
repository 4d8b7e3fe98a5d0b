// BMP files, packed DIBs and icon DIBs: where the stages' inputs lie, and what each entry point returns.

#include "pictures/dib.h"
#include "pictures/dib_colour.h"
#include "pictures/dib_stages.h"
#include "pictures/limits.h"
#include "pictures/reader.h"

#include <algorithm>
#include <cstring>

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

// A decoded BMP file, and what it takes to keep its DIB.
struct DecodedFile {
    Picture picture; // without its DIB yet
    Header header;
    uint64_t bitsAt;  // within the DIB
    uint64_t entries; // colour table entries the file gives
    bool contiguous;  // the bits follow the table: the file's DIB can be kept as it is
};

Result<DecodedFile> decodeFile(std::span<const uint8_t> file, const Codecs& codecs) {
    ByteReader r(file);
    const uint8_t b = r.u8(0), m = r.u8(1);
    const uint32_t offBits = r.u32(10);
    if (!r.ok()) return Error{ErrorKind::Truncated, "the bitmap header is cut short"};
    if (b != 'B' || m != 'M') return Error{ErrorKind::NotAPicture, "not a bitmap file"};
    // bfSize and the two reserved words are ignored: writers fill them in every which way.
    const std::span<const uint8_t> dib = file.subspan(kFileHeader);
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
    const bool insideTable = offBits < kFileHeader + tableEnd;
    const bool bitsFollowTable = !compressed(h) && h.compression != Compression::Jpeg &&
                                 h.compression != Compression::Png && tableEnd <= dib.size() &&
                                 dib.size() - tableEnd >= uncompressedBytes(h);
    if (offBits >= kFileHeader + h.info.tableOffset && offBits < file.size() &&
        !(insideTable && bitsFollowTable)) {
        bitsAt = offBits - kFileHeader;
        entries = std::min<uint64_t>(h.info.tableCount, (bitsAt - h.info.tableOffset) / h.info.entrySize);
    } else if (tableEnd > dib.size()) {
        return truncated();
    }

    Result<Image> image =
        decodeInColour(dib, h, readPalette(dib, h, entries), dib.subspan(size_t(bitsAt)), codecs);
    if (!image) return image.error();

    DecodedFile out{{}, h, bitsAt, entries, bitsAt == tableEnd};
    out.picture.kind = PictureKind::Bitmap;
    out.picture.width = image.value().width;
    out.picture.height = image.value().height;
    out.picture.images.push_back(std::move(image).value());
    return out;
}

// A gap before the bits or a short table: repack so the DIB reads on its own, as a clipboard DIB must
// (header and masks, the table as given, the bits straight after).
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
    packed.insert(packed.end(), dib.begin() + ptrdiff_t(d.bitsAt), dib.end());
    return packed;
}

} // namespace

Result<Picture> decodeBmpFile(std::span<const uint8_t> file, const Codecs& codecs) {
    Result<DecodedFile> r = decodeFile(file, codecs);
    if (!r) return r.error();
    DecodedFile& d = r.value();
    const std::span<const uint8_t> dib = file.subspan(kFileHeader);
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
            std::make_shared<const std::vector<uint8_t>>(repack(std::span(file).subspan(kFileHeader), d));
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
