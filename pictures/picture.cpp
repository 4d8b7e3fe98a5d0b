#include "pictures/picture.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace orvane::pictures {

namespace {
const Image emptyImage{};

long long area(const Image& image) {
    return 1LL * image.width * image.height;
}
} // namespace

namespace {

// Buffers from this size on are mapped from the system on their own, in 2 MiB pages where it has them: a
// 4800 x 1792 drawing took some 8,000 page faults in 4 KiB pages, a fifth of its time. Such a mapping
// comes zeroed.
constexpr size_t kLargeBytes = size_t(2) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

std::shared_ptr<uint8_t[]> mapBytes(size_t bytes) {
    const size_t mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    madvise(at, mapped, MADV_HUGEPAGE); // a hint: without it the pages are small
    return std::shared_ptr<uint8_t[]>(static_cast<uint8_t*>(at), [mapped](uint8_t* p) { munmap(p, mapped); });
}

} // namespace

std::shared_ptr<uint8_t[]> allocateBytes(size_t bytes) {
    if (bytes >= kLargeBytes) return mapBytes(bytes);
    return std::shared_ptr<uint8_t[]>(new uint8_t[bytes]);
}

std::shared_ptr<uint32_t[]> allocatePixels(size_t count) {
    if (count > SIZE_MAX / 4) throw std::bad_alloc();
    // No value-initialisation: zeroing a large buffer would cost as much as decoding into it.
    if (count * 4 < kLargeBytes) return std::shared_ptr<uint32_t[]>(new uint32_t[count]);
    std::shared_ptr<uint8_t[]> bytes = mapBytes(count * 4);
    return std::shared_ptr<uint32_t[]>(bytes, reinterpret_cast<uint32_t*>(bytes.get()));
}

std::shared_ptr<uint32_t[]> allocateClearPixels(size_t count) {
    std::shared_ptr<uint32_t[]> pixels = allocatePixels(count);
    if (count * 4 < kLargeBytes) std::memset(pixels.get(), 0, count * 4);
    return pixels;
}

const Image& Picture::full() const {
    if (images.empty()) return emptyImage;
    const Image* best = &images.front();
    for (const Image& image : images) {
        if (area(image) > area(*best) || (area(image) == area(*best) && image.bitCount > best->bitCount))
            best = &image;
    }
    return *best;
}

const Image& Picture::nearest(int width, int height) const {
    if (images.empty()) return emptyImage;
    const Image* best = &images.front();
    auto distance = [&](const Image& image) {
        return std::abs(image.width - width) + std::abs(image.height - height);
    };
    for (const Image& image : images) {
        const int d = distance(image), bestD = distance(*best);
        if (d < bestD || (d == bestD && image.bitCount > best->bitCount)) best = &image;
    }
    return *best;
}

} // namespace orvane::pictures
