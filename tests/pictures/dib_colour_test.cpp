// Colour spaces in V4 and V5 headers: each kind on a small picture of pure colours, with the profiles made
// here by Little CMS.

#include "bmp_builder.h"
#include "pictures/dib.h"
#include "pictures/limits.h"
#include "tests/support/colour_profile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace orvane::pictures;
using namespace orvane::testing;

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kEmbedded = 0x4D424544, kLinked = 0x4C494E4B, kSrgb = 0x73524742, kWindows = 0x57696E20,
                   kCalibrated = 0;

// sRGB's primaries and white, each primary's chromaticity written as an XYZ that sums to 1.
const cmsCIExyY kD65{0.3127, 0.3290, 1.0};
const cmsCIExyY kSrgbRed{0.64, 0.33, 1.0}, kSrgbGreen{0.30, 0.60, 1.0}, kSrgbBlue{0.15, 0.06, 1.0};

// An RGB profile with sRGB's curve whose red and green primaries trade places: stored red is green.
Bytes swappingProfile(bool gray = false) {
    const double params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const cmsCIExyYTRIPLE swapped{kSrgbGreen, kSrgbRed, kSrgbBlue};
    Bytes bytes = profileBytes(gray ? cmsCreateGrayProfile(cmsD50_xyY(), curve)
                                    : cmsCreateRGBProfile(&kD65, &swapped, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

// Red, green, blue, white: stored as 24 bits, or as an 8-bit palette of the four.
DibFixture fourColours(uint16_t bitCount, uint32_t headerSize = 124) {
    if (bitCount == 8)
        return {.headerSize = headerSize,
                .width = 4,
                .height = 1,
                .bitCount = 8,
                .palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
                .bits = rows({{0, 1, 2, 3}})};
    return {.headerSize = headerSize,
            .width = 4,
            .height = 1,
            .bitCount = 24,
            .bits = rows({{0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF}})};
}

// The colour space fields: the type, and an embedded profile (or a linked file's name) after the bits.
Bytes withSpace(Bytes dib, uint32_t type, const Bytes& profile = {}) {
    set32(dib, 56, type);
    if (!profile.empty()) {
        set32(dib, 108, 4); // LCS_GM_IMAGES
        set32(dib, 112, uint32_t(dib.size()));
        set32(dib, 116, uint32_t(profile.size()));
        dib.insert(dib.end(), profile.begin(), profile.end());
    }
    return dib;
}

// LCS_CALIBRATED_RGB: each primary's XYZ in 2.30 fixed point, then the three gammas in 16.16.
Bytes calibrated(Bytes dib, const cmsCIExyY (&primaries)[3], double gamma) {
    set32(dib, 56, kCalibrated);
    for (size_t i = 0; i < 3; ++i) {
        const double xyz[3] = {primaries[i].x, primaries[i].y, 1 - primaries[i].x - primaries[i].y};
        for (size_t k = 0; k < 3; ++k)
            set32(dib, 60 + 12 * i + 4 * k, uint32_t(int32_t(xyz[k] * (1 << 30))));
        set32(dib, 96 + 4 * i, uint32_t(gamma * 65536 + 0.5));
    }
    return dib;
}

std::vector<uint32_t> decoded(const Bytes& dib) {
    Result<Image> r = decodePackedDib(dib);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
    if (!r.ok()) return {};
    const Image& image = r.value();
    return std::vector<uint32_t>(image.pixels.get(), image.pixels.get() + size_t(image.width) * image.height);
}

// Within one level per channel: Little CMS's 8-bit paths round.
void expectNear(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_LE(std::abs(int(got[i] >> shift & 0xFF) - int(want[i] >> shift & 0xFF)), 1)
                << "pixel " << i << std::hex << ": " << got[i] << " for " << want[i];
}

const std::vector<uint32_t> kStored = {kRed, kGreen, kBlue, kWhite};
const std::vector<uint32_t> kSwapped = {kGreen, kRed, kBlue, kWhite};

TEST(DibColour, an_embedded_profile_converts_the_pixels_or_the_palette_to_srgb) {
    const Bytes profile = swappingProfile();
    ASSERT_LT(profile.size(), 1000u);
    for (uint16_t bitCount : {uint16_t(24), uint16_t(8)}) {
        SCOPED_TRACE(bitCount);
        expectNear(decoded(withSpace(packedDib(fourColours(bitCount)), kEmbedded, profile)), kSwapped);
    }
    // Alpha passes through untouched.
    const DibFixture alpha{.headerSize = 124,
                           .width = 2,
                           .height = 1,
                           .bitCount = 32,
                           .compression = 3,
                           .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                           .bits = {0, 0, 0xFF, 0x80, 0, 0xFF, 0, 0x10}};
    expectNear(decoded(withSpace(packedDib(alpha), kEmbedded, profile)), {0x8000FF00, 0x10FF0000});
}

// In a file the profile's offset counts from the info header. With a gap before the bits the kept DIB is
// packed again, and its profile must move with it, whether it lay after the bits or in the gap.
TEST(DibColour, a_file_keeps_its_profile_in_the_dib_it_keeps) {
    const Bytes profile = swappingProfile();
    const Bytes plain = packedDib(fourColours(24));
    const Bytes header(plain.begin(), plain.begin() + 124), bits(plain.begin() + 124, plain.end());
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* name;
        Bytes dib;
        size_t bitsAt;
    };
    Bytes inGap = join({header, profile, bits});
    set32(inGap, 56, kEmbedded);
    set32(inGap, 112, 124);
    set32(inGap, 116, uint32_t(profile.size()));
    const Case cases[] = {
        {"after_the_bits", withSpace(plain, kEmbedded, profile), 124},
        {"after_a_gap_and_the_bits", withSpace(join({header, Bytes(8, 0), bits}), kEmbedded, profile), 132},
        {"in_the_gap", inGap, 124 + profile.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = {'B', 'M'};
        put32(file, uint32_t(14 + c.dib.size()));
        put32(file, 0);
        put32(file, uint32_t(14 + c.bitsAt));
        file.insert(file.end(), c.dib.begin(), c.dib.end());
        Result<Picture> r = decodeBmpFile(file);
        ASSERT_TRUE(r.ok()) << r.error().message;
        const Image& image = r.value().images.at(0);
        expectNear(std::vector<uint32_t>(image.pixels.get(), image.pixels.get() + 4), kSwapped);
        expectNear(decoded(*r.value().dib), kSwapped);
    }
}

// What must leave the stored colours exactly as they are.
TEST(DibColour, srgb_linked_and_unusable_profiles_show_the_stored_colours) {
    const Bytes profile = swappingProfile();
    const Bytes plain = packedDib(fourColours(24));
    Bytes cutProfile = withSpace(plain, kEmbedded, profile);
    cutProfile.resize(cutProfile.size() - 10);
    Bytes garbage(400, 0x5A);
    // A good profile with padding after it, stated one byte over the cap: Little CMS alone would use it.
    Bytes oversized = profile;
    oversized.resize(kMaxColourProfileBytes + 1);
    struct Case {
        const char* name;
        Bytes dib;
    };
    const Case cases[] = {
        {"srgb", withSpace(plain, kSrgb)},
        {"windows_colour_space", withSpace(plain, kWindows)},
        {"linked_file_is_never_opened", withSpace(plain, kLinked, Bytes{'/', 'e', 't', 'c', '/', 'x', 0})},
        {"profile_past_the_end", cutProfile},
        {"profile_over_the_cap", withSpace(plain, kEmbedded, oversized)},
        {"not_a_profile", withSpace(plain, kEmbedded, garbage)},
        {"gray_profile_for_rgb_pixels", withSpace(plain, kEmbedded, swappingProfile(true))},
        {"calibrated_left_empty", withSpace(plain, kCalibrated)},
        {"calibrated_as_srgb_primaries_and_gamma_2_2",
         calibrated(plain, {kSrgbRed, kSrgbGreen, kSrgbBlue}, 2.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded(c.dib), kStored);
    }
}

TEST(DibColour, calibrated_rgb_end_points_and_gammas_make_the_profile) {
    for (uint32_t headerSize : {108u, 124u}) {
        SCOPED_TRACE(headerSize);
        expectNear(decoded(calibrated(packedDib(fourColours(24, headerSize)),
                                      {kSrgbGreen, kSrgbRed, kSrgbBlue}, 2.2)),
                   kSwapped);
    }
    // Gamma 1 with sRGB's primaries: a stored mid grey is linear light, brighter once encoded as sRGB.
    DibFixture grey{
        .headerSize = 124, .width = 1, .height = 1, .bitCount = 24, .bits = rows({{128, 128, 128}})};
    expectNear(decoded(calibrated(packedDib(grey), {kSrgbRed, kSrgbGreen, kSrgbBlue}, 1.0)), {0xFFBCBCBC});
}

} // namespace
