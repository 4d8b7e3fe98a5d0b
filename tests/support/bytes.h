#pragma once
// Little-endian fields for the tests' fixture builders: appended, or set at an offset (growing the buffer),
// and read back from what a writer made.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::testing {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline void set16(Bytes& out, size_t at, uint32_t v) {
    if (out.size() < at + 2) out.resize(at + 2);
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
inline void set32(Bytes& out, size_t at, uint32_t v) {
    set16(out, at, v & 0xFFFF);
    set16(out, at + 2, v >> 16);
}

// Callers check the size first.
inline uint32_t get16(std::span<const uint8_t> in, size_t at) {
    return in[at] | uint32_t(in[at + 1]) << 8;
}
inline uint32_t get32(std::span<const uint8_t> in, size_t at) {
    return get16(in, at) | get16(in, at + 2) << 16;
}

} // namespace orvane::testing
