#pragma once
// Bitmaps as a vector output embeds them: once per bitmap, however often it is drawn, and at the resolution
// the page shows it at (at most twice its size there), scaled from the picture a row at a time. What writing
// costs the work budget is here too, beside what the rasteriser's drawing costs in the player.

#include "pictures/picture.h"
#include "pictures/wmf/canvas.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orvane::pictures::render {

// Work units (about a nanosecond each) of vector output: a byte written, a pixel embedded (scaled and
// compressed), a resource (a pattern, an image, a clip) made.
inline constexpr uint64_t kOutputByteWork = 8;
inline constexpr uint64_t kEmbeddedPixelWork = 12;
inline constexpr uint64_t kResourceWork = 2000;
// Cairo's PDF surface holds about 2.6 KB for each image it is given until the page is written (60,000
// one-pixel bitmaps: 157 MB): an image there is charged as that many bytes written.
inline constexpr uint64_t kHeldImageWork = 2600 * kOutputByteWork;
// Where the bytes are only written when the page is done (a PDF), a point of a path and a glyph are charged
// for about what they take there.
inline constexpr uint64_t kVectorPointWork = 16 * kOutputByteWork;
inline constexpr uint64_t kVectorGlyphWork = 24 * kOutputByteWork;

// The size a bitmap of image's size is embedded at when its part src is drawn into dst (canvas pixels): its
// own where the page shows it that large or larger, else twice what the page shows, never below 1.
struct EmbeddedSize {
    int width = 0, height = 0;
};
EmbeddedSize embeddedSize(const Image& image, const wmf::RectF& src, const wmf::RectF& dst);

// The image at that size: itself (sharing its pixels) or a scaled copy.
Image embedded(const Image& image, EmbeddedSize size);

// A digest of the image's pixels, by which a bitmap drawn again from a record of its own is known.
uint64_t pixelDigest(const Image& image);

// What an output made of each bitmap, found again by the bitmap's pixels: by their address while the bitmap
// lives (a brush fills many shapes with one), else by their digest (a metafile's blits each carry a copy).
template <class Value> class EmbeddedCache {
  public:
    // What was made for those pixels at least that large, or nullptr.
    Value* find(const Image& image, EmbeddedSize size) {
        for (auto [at, end] = byAddress_.equal_range(image.pixels.get()); at != end; ++at) {
            const Entry& e = entries_[at->second];
            if (!e.pixels.expired() && fits(e, image, size)) return &values_[e.value];
        }
        digest_ = pixelDigest(image);
        digestOf_ = image.pixels.get();
        for (auto [at, end] = byDigest_.equal_range(digest_); at != end; ++at) {
            const Entry e = entries_[at->second]; // a copy: the entry added next may move the others
            if (fits(e, image, size)) {
                remember({image.pixels, image.width, image.height, e.size, digest_, e.value}, image);
                return &values_[e.value];
            }
        }
        return nullptr;
    }
    // After find() gave nothing for the image.
    Value& add(const Image& image, EmbeddedSize size, Value value) {
        values_.push_back(std::move(value));
        const uint64_t digest = digestOf_ == image.pixels.get() ? digest_ : pixelDigest(image);
        remember({image.pixels, image.width, image.height, size, digest, values_.size() - 1}, image);
        return values_.back();
    }
    template <class F> void forEach(F&& f) {
        for (Value& v : values_)
            f(v);
    }

  private:
    struct Entry {
        std::weak_ptr<uint32_t[]> pixels;
        int sourceWidth, sourceHeight;
        EmbeddedSize size;
        uint64_t digest;
        size_t value;
    };
    static bool fits(const Entry& e, const Image& image, EmbeddedSize size) {
        return e.sourceWidth == image.width && e.sourceHeight == image.height && e.size.width >= size.width &&
               e.size.height >= size.height;
    }
    void remember(Entry entry, const Image& image) {
        byAddress_.emplace(image.pixels.get(), entries_.size());
        byDigest_.emplace(entry.digest, entries_.size());
        entries_.push_back(std::move(entry));
    }
    // Looked up by hash: a file may draw many thousands of bitmaps.
    std::vector<Entry> entries_;
    std::unordered_multimap<const uint32_t*, size_t> byAddress_;
    std::unordered_multimap<uint64_t, size_t> byDigest_;
    std::vector<Value> values_;
    uint64_t digest_ = 0;
    const uint32_t* digestOf_ = nullptr;
};

} // namespace orvane::pictures::render
