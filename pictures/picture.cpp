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

// Buffers from this size on are mapped from the system on their own, so they come zeroed and a cleared
// canvas is not cleared again: what a drawing never touches is then only read, from the system's one zero
// page, and never given memory of its own.
//
// Not in 2 MiB pages (MADV_HUGEPAGE), though that took the 4800 x 1792 drawing from 62 to 34 ms in runs one
// after another: on a virtual machine that hands free memory back to its host (free page reporting, in
// blocks of 2 MiB and more), a large page after a few idle seconds comes from memory the host must give
// again, and the same drawing took 128-168 ms against 74-80 in small pages; 192 MiB took 630-730 ms
// against 124. Small pages are mostly reused from what the system freed last, which it has not reported.
constexpr size_t kLargeBytes = size_t(2) << 20;

std::shared_ptr<uint8_t[]> mapBytes(size_t bytes) {
    void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    return std::shared_ptr<uint8_t[]>(static_cast<uint8_t*>(at), [bytes](uint8_t* p) { munmap(p, bytes); });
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
