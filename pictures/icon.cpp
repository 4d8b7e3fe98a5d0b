#include "pictures/icon.h"

#include "pictures/dib.h"
#include "pictures/dib_info.h"
#include "pictures/limits.h"
#include "pictures/reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace orvane::pictures {

namespace {

constexpr size_t kHeaderBytes = 6;
constexpr size_t kEntryBytes = 16;
uint32_t bigEndian32(ByteReader& r, size_t offset) {
    return uint32_t(r.u8(offset)) << 24 | uint32_t(r.u8(offset + 1)) << 16 | uint32_t(r.u8(offset + 2)) << 8 |
           r.u8(offset + 3);
}

// What an entry will cost before it is decoded, so that many entries cannot add up to more memory than one
// picture may take.
struct Peek {
    uint64_t width = 0, height = 0;
};

// PNG: the IHDR chunk comes first, width and height big-endian, then bit depth and colour type (whose depth
// the decoder reports).
std::optional<Peek> peekPng(std::span<const uint8_t> data) {
    ByteReader r(data);
    Peek peek;
    peek.width = bigEndian32(r, 16);
    peek.height = bigEndian32(r, 20);
    r.u8(25);
    if (!r.ok()) return std::nullopt;
    return peek;
}

// DIB: the header's height counts the XOR bitmap and the AND mask, so the picture is half of it.
// Sides stated as negative are charged at their size: the decoder refuses them, but only after this.
std::optional<Peek> peekDib(std::span<const uint8_t> data) {
    Result<DibInfo> info = readDibInfo(data);
    if (!info) return std::nullopt;
    Peek peek;
    peek.width = uint64_t(std::llabs(info.value().width));
    peek.height = info.value().rows() / 2u;
    return peek;
}

// The bytes a DIB entry takes by its own header: header, colour table, XOR bits and AND mask. Nothing when
// the header cannot be read or the picture is over the pixel cap.
std::optional<uint64_t> dibEntryBytes(std::span<const uint8_t> data) {
    Result<DibInfo> read = readDibInfo(data);
    if (!read) return std::nullopt;
    const DibInfo& info = read.value();
    const uint64_t width = uint64_t(std::llabs(info.width)), rows = info.rows() / 2u;
    if (!pixelCountFits(width, rows)) return std::nullopt;
    // Within the cap none of these can overflow: a row is at most 2^28 pixels of 65535 bits.
    const uint64_t xorStride = (width * info.bitCount + 31) / 32 * 4, andStride = (width + 31) / 32 * 4;
    return info.bitsOffset + (xorStride + andStride) * rows;
}

// Where the next entry's data starts after this one's (the file's end when none does): an entry read on past
// its stated size stops there, so that one missing its AND mask does not take the next entry's bytes for it.
size_t nextEntryStart(std::span<const uint8_t> file, const std::vector<IconEntry>& entries, uint32_t offset) {
    size_t next = file.size();
    for (const IconEntry& other : entries)
        if (other.offset > offset && other.offset < next) next = other.offset;
    return next;
}

Result<Image> decodeEntry(std::span<const uint8_t> file, const IconEntry& entry, size_t nextEntry,
                          const Codecs& codecs, uint64_t& pixelBudget) {
    if (entry.offset >= file.size())
        return Error{ErrorKind::Truncated,
                     "the icon data is cut short: an entry starts past the end of the file"};
    // An entry whose stated size runs past the end gets what the file holds; its decoder says if that is
    // short. A DIB entry whose own header shows it runs past its stated size (cursors have been written with
    // a size of 8) reads on as far as its header says, up to the next entry's data, when the file holds
    // those bytes, as GdkPixbuf and ImageMagick do.
    const std::span<const uint8_t> rest = file.subspan(entry.offset);
    uint64_t size = entry.size;
    if (!isPngStream(rest))
        if (const std::optional<uint64_t> needed = dibEntryBytes(rest); needed && *needed > size)
            size = std::max<uint64_t>(size, std::min<uint64_t>(*needed, nextEntry - entry.offset));
    const std::span<const uint8_t> data = rest.first(size_t(std::min<uint64_t>(size, rest.size())));

    const bool png = isPngStream(data);
    const std::optional<Peek> peek = png ? peekPng(data) : peekDib(data);
    if (png && !peek) return Error{ErrorKind::Truncated, "the icon's PNG data is cut short"};
    if (png && !codecs.png)
        return Error{ErrorKind::Unsupported, "PNG-compressed icon entries cannot be read here"};
    // Charged before decoding and kept even when the decode fails: many entries that each decode a huge
    // picture and then fail must not add up to more work than one picture.
    uint64_t charged = 0;
    if (peek) {
        charged = peek->width * peek->height;
        if (auto tooMany = checkPixelCount(peek->width, peek->height)) return *tooMany;
        if (charged > pixelBudget)
            return Error{ErrorKind::TooManyPixels, "the icon's pictures together are too large"};
        pixelBudget -= charged;
    }

    Result<Image> image = png ? codecs.png(data) : decodeIconDib(data);
    if (!image) return image;
    const uint64_t pixels = uint64_t(image.value().width) * uint64_t(image.value().height);
    if (pixels > charged) {
        if (pixels - charged > pixelBudget)
            return Error{ErrorKind::TooManyPixels, "the icon's pictures together are too large"};
        pixelBudget -= pixels - charged;
    }
    return image;
}

} // namespace

bool looksLikeIcon(std::span<const uint8_t> bytes) {
    ByteReader r(bytes);
    const uint16_t reserved = r.u16(0), type = r.u16(2);
    return r.ok() && reserved == 0 && (type == 1 || type == 2);
}

Result<IconDirectory> readIconDirectory(std::span<const uint8_t> file) {
    ByteReader r(file);
    const uint16_t reserved = r.u16(0), type = r.u16(2), count = r.u16(4);
    if (!r.ok()) return Error{ErrorKind::Truncated, "the icon directory is cut short"};
    if (reserved != 0 || (type != 1 && type != 2))
        return Error{ErrorKind::NotAPicture, "not an icon or cursor"};
    if (count == 0) return Error{ErrorKind::Corrupt, "the icon holds no pictures"};
    if (count > kMaxIconEntries)
        return Error{ErrorKind::Corrupt, "too many icon entries: " + std::to_string(count) +
                                             " (the limit is " + std::to_string(kMaxIconEntries) + ")"};
    if (!r.has(kHeaderBytes, count * kEntryBytes))
        return Error{ErrorKind::Truncated, "the icon directory is cut short"};

    IconDirectory directory;
    directory.cursor = type == 2;
    directory.entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kHeaderBytes + i * kEntryBytes;
        IconEntry entry;
        entry.width = r.u8(at) == 0 ? 256 : r.u8(at);
        entry.height = r.u8(at + 1) == 0 ? 256 : r.u8(at + 1);
        entry.colorCount = r.u8(at + 2);
        entry.planes = r.u16(at + 4);
        entry.bitCount = r.u16(at + 6);
        entry.size = r.u32(at + 8);
        entry.offset = r.u32(at + 12);
        directory.entries.push_back(entry);
    }
    return directory;
}

Result<Picture> decodeIcon(std::span<const uint8_t> file, const Codecs& codecs) {
    auto directory = readIconDirectory(file);
    if (!directory) return directory.error();

    Picture picture;
    picture.kind = PictureKind::Icon;
    std::optional<Error> firstError;
    uint64_t pixelBudget = kMaxPixels;
    // An entry listed twice (same data) is decoded once: the copies share its pixels, or its failure.
    constexpr size_t kFailed = SIZE_MAX;
    std::map<std::pair<uint32_t, uint32_t>, size_t> decoded;
    for (const IconEntry& entry : directory.value().entries) {
        const auto key = std::make_pair(entry.offset, entry.size);
        if (auto seen = decoded.find(key); seen != decoded.end()) {
            if (seen->second != kFailed) {
                const Image copy = picture.images[seen->second];
                picture.images.push_back(copy);
            }
            continue;
        }
        Result<Image> image = decodeEntry(
            file, entry, nextEntryStart(file, directory.value().entries, entry.offset), codecs, pixelBudget);
        if (!image) {
            if (!firstError) firstError = image.error();
            decoded.emplace(key, kFailed);
            continue;
        }
        decoded.emplace(key, picture.images.size());
        picture.images.push_back(std::move(image).value());
    }
    if (picture.images.empty()) return *firstError;
    picture.width = picture.full().width;
    picture.height = picture.full().height;
    return picture;
}

} // namespace orvane::pictures
