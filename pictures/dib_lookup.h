#pragma once
// 8-bit palette indices to pixels, the inner loop of every 8-bpp bitmap: one table look-up a pixel, done with
// the fastest instructions this processor has (AVX-512 VBMI byte permutes, else AVX2 gathers where they are
// quick, else plain loads), chosen at run time.

#include <array>
#include <cstdint>

namespace orvane::pictures::dib {

class PaletteLookup {
  public:
    enum class Path { Scalar, Avx2, Vbmi };

    // colors must outlive the look-up.
    explicit PaletteLookup(const std::array<uint32_t, 256>& colors, Path path = fastest());

    // dst[x] = colors[src[x]] for x in [0, width).
    void operator()(const uint8_t* src, uint32_t* dst, int width) const;

    // The fastest path on this processor; whether it runs a given one.
    static Path fastest();
    static bool runs(Path path);

  private:
    const uint32_t* colors_;
    Path path_;
    // For VBMI: the table's blue, green, red and alpha bytes, each in a plane of its own.
    alignas(64) std::array<std::array<uint8_t, 256>, 4> planes_{};
};

} // namespace orvane::pictures::dib
