#pragma once
// The benchmarks' picture: a 24-bpp 8000 x 6000 BMP file, written a row at a time so that making it costs
// no memory that the measurements would count.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::bench {

inline constexpr int kWidth = 8000;
inline constexpr int kHeight = 6000;

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Writes the file unless it is there already; gives its path.
inline std::string bigBitmap() {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "orvane-bench-8000x6000-24.bmp";
    const uint32_t stride = kWidth * 3; // 24000: already a multiple of 4
    const uint32_t bits = stride * kHeight;
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) == 54 + bits) return path;
    std::vector<uint8_t> header{'B', 'M'};
    put32(header, 54 + bits);
    put32(header, 0);
    put32(header, 54);
    put32(header, 40);
    put32(header, kWidth);
    put32(header, kHeight);
    header.push_back(1);
    header.push_back(0);
    header.push_back(24);
    header.push_back(0);
    for (uint32_t v : {0u, bits, 3780u, 3780u, 0u, 0u})
        put32(header, v);
    const std::string temp = path.string() + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    std::fwrite(header.data(), 1, header.size(), f);
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            row[size_t(x) * 3] = uint8_t(x);
            row[size_t(x) * 3 + 1] = uint8_t(y);
            row[size_t(x) * 3 + 2] = uint8_t(x ^ y);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
    std::filesystem::rename(temp, path);
    return path;
}

} // namespace orvane::bench
