#pragma once
// The bounds every decoder holds untrusted files to.

#include <cstddef>
#include <cstdint>

namespace orvane::pictures {

// Files larger than this are refused before a byte is read.
inline constexpr size_t kMaxFileBytes = size_t(512) << 20;
// Decoded pictures over 2^28 pixels (1 GiB of ARGB32) are refused: 16384 x 16384 still fits.
inline constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// Icon directories hold at most this many entries (the count field is 16 bits anyway).
inline constexpr size_t kMaxIconEntries = 512;

} // namespace orvane::pictures
