#pragma once
// The colour space a V4 or V5 header gives its pixels, and their conversion to sRGB (what the screen and
// every output of this program assume) through Little CMS.
//
// - LCS_sRGB and LCS_WINDOWS_COLOR_SPACE are sRGB already: nothing to do.
// - PROFILE_EMBEDDED: the ICC profile inside the DIB, up to kMaxColourProfileBytes; one that will not
//   open, is not RGB or lies outside the DIB is ignored, and the stored colours are shown.
// - PROFILE_LINKED names a file: never opened (a picture must not make us read other files), so no profile.
// - LCS_CALIBRATED_RGB: a profile built from the header's end points and gammas. End points and gammas
//   left zero (most writers) mean no profile, and so does sRGB written out as primaries and gamma 2.2.

#include "pictures/dib_stages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace orvane::pictures::dib {

// Where a V5 header keeps its profile (embedded, or a linked file's name): an offset from the start of the
// info header, and a size.
inline constexpr size_t kV5ProfileData = 112, kV5ProfileSize = 116;

// Converts 0xAARRGGBB pixels to sRGB in place; alpha passes through.
class ColourConverter {
  public:
    ~ColourConverter();

    // In place (which keeps alpha), a strip at a time, with no second buffer.
    void toSrgb(uint32_t* pixels, size_t count) const;

    struct State;
    explicit ColourConverter(std::unique_ptr<State> state);

  private:
    std::unique_ptr<State> state_;
};

// Nothing when the pixels are to be shown as stored. dib is the packed DIB from its info header on (an
// embedded profile's offset counts from there).
std::unique_ptr<ColourConverter> colourConverter(std::span<const uint8_t> dib, const Header& header);

// The palette's colours converted once, for the depths that index it.
void convertPalette(const ColourConverter& converter, Palette& palette);

} // namespace orvane::pictures::dib
