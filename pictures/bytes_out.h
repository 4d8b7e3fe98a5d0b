#pragma once
// Little-endian output for the writers, and the matching reads of what they wrap.

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::pictures::bytes {

inline void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Callers check the span's size first.
inline uint32_t get16(std::span<const uint8_t> in, size_t at) {
    return in[at] | uint32_t(in[at + 1]) << 8;
}
inline uint32_t get32(std::span<const uint8_t> in, size_t at) {
    return get16(in, at) | get16(in, at + 2) << 16;
}

} // namespace orvane::pictures::bytes
