// Colour spaces of V4 and V5 headers, converted to sRGB with Little CMS.

#include "pictures/dib_colour.h"

#include "pictures/limits.h"
#include "pictures/reader.h"

#include <lcms2.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace orvane::pictures::dib {

namespace {

// The logical colour space types and rendering intents as a V4/V5 header stores them.
constexpr uint32_t kCalibratedRgb = 0;
constexpr uint32_t kProfileEmbedded = 0x4D424544; // 'MBED'
constexpr uint32_t kIntentBusiness = 1, kIntentGraphics = 2, kIntentAbsolute = 8;

// Where the colour fields lie, from the start of the info header.
constexpr size_t kCsType = 56, kEndpoints = 60, kGammas = 96, kIntent = 108;

// Pixels in memory are B, G, R, A on a little-endian machine.
constexpr cmsUInt32Number kPixelFormat =
    std::endian::native == std::endian::little ? TYPE_BGRA_8 : TYPE_ARGB_8;

// Pixels converted per call: 256 KiB, a strip that stays in cache.
constexpr int kStripPixels = 1 << 16;

void silent(cmsContext, cmsUInt32Number, const char*) {}

struct ContextDeleter {
    void operator()(void* c) const { cmsDeleteContext(cmsContext(c)); }
};
struct ProfileDeleter {
    void operator()(void* p) const { cmsCloseProfile(cmsHPROFILE(p)); }
};
struct CurveDeleter {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};
using Context = std::unique_ptr<void, ContextDeleter>;
using Profile = std::unique_ptr<void, ProfileDeleter>;
using Curve = std::unique_ptr<cmsToneCurve, CurveDeleter>;

cmsUInt32Number intentOf(uint32_t stored) {
    switch (stored) {
    case kIntentBusiness:
        return INTENT_SATURATION;
    case kIntentGraphics:
        return INTENT_RELATIVE_COLORIMETRIC;
    case kIntentAbsolute:
        return INTENT_ABSOLUTE_COLORIMETRIC;
    default:
        return INTENT_PERCEPTUAL; // LCS_GM_IMAGES, and what a bad value gets
    }
}

bool near(double a, double b, double within) {
    return std::fabs(a - b) <= within;
}

// The RGB space LCS_CALIBRATED_RGB describes: the XYZ of each primary at full strength (FXPT2DOT30) and a
// gamma per channel (16.16). Nothing when the fields are empty, make no space, or make sRGB.
Profile calibratedProfile(cmsContext context, ByteReader& r) {
    double xyz[9];
    bool any = false;
    for (size_t i = 0; i < 9; ++i) {
        xyz[i] = double(r.i32(kEndpoints + 4 * i)) / double(1 << 30);
        any = any || xyz[i] != 0;
    }
    double gamma[3];
    for (size_t i = 0; i < 3; ++i) {
        gamma[i] = double(r.u32(kGammas + 4 * i)) / 65536.0;
        if (!(gamma[i] > 0.0 && gamma[i] <= 16.0)) return nullptr;
    }
    if (!r.ok() || !any) return nullptr;

    cmsCIExyY primary[3];
    bool chromaticitiesOnly = true;
    double white[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const double* p = xyz + 3 * i;
        const double sum = p[0] + p[1] + p[2];
        if (!(sum > 0) || !(p[1] > 0)) return nullptr;
        primary[i] = {p[0] / sum, p[1] / sum, 1.0};
        chromaticitiesOnly = chromaticitiesOnly && near(sum, 1.0, 0.01);
        for (int k = 0; k < 3; ++k)
            white[k] += p[k];
    }
    // Writers often give each primary's chromaticity (its X + Y + Z is 1), which says nothing of their
    // luminances: the white is then sRGB's, D65. Otherwise the white is the three primaries together.
    cmsCIExyY whitePoint{0.3127, 0.3290, 1.0};
    if (!chromaticitiesOnly) {
        const double sum = white[0] + white[1] + white[2];
        if (!(sum > 0) || !(white[1] > 0)) return nullptr;
        whitePoint = {white[0] / sum, white[1] / sum, 1.0};
    }

    // sRGB written out as its primaries and the usual 2.2 for its curve is sRGB: shown as stored.
    const double srgb[3][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    bool isSrgb = near(whitePoint.x, 0.3127, 0.005) && near(whitePoint.y, 0.3290, 0.005);
    for (int i = 0; i < 3; ++i)
        isSrgb = isSrgb && near(primary[i].x, srgb[i][0], 0.005) && near(primary[i].y, srgb[i][1], 0.005) &&
                 near(gamma[i], 2.2, 0.01);
    if (isSrgb) return nullptr;

    Curve curves[3];
    for (int i = 0; i < 3; ++i) {
        curves[i].reset(cmsBuildGamma(context, gamma[i]));
        if (!curves[i]) return nullptr;
    }
    cmsToneCurve* const transfer[3] = {curves[0].get(), curves[1].get(), curves[2].get()};
    const cmsCIExyYTRIPLE primaries{primary[0], primary[1], primary[2]};
    return Profile(cmsCreateRGBProfileTHR(context, &whitePoint, &primaries, transfer));
}

Profile embeddedProfile(cmsContext context, ByteReader& r) {
    const uint32_t at = r.u32(kV5ProfileData), size = r.u32(kV5ProfileSize);
    if (!r.ok() || size == 0 || size > kMaxColourProfileBytes) return nullptr;
    const std::span<const uint8_t> bytes = r.bytes(at, size);
    if (!r.ok()) return nullptr;
    return Profile(cmsOpenProfileFromMemTHR(context, bytes.data(), cmsUInt32Number(bytes.size())));
}

} // namespace

struct ColourConverter::State {
    Context context;
    cmsHTRANSFORM transform = nullptr;
    ~State() {
        if (transform) cmsDeleteTransform(transform);
    }
};

ColourConverter::ColourConverter(std::unique_ptr<State> state) : state_(std::move(state)) {}
ColourConverter::~ColourConverter() = default;

void ColourConverter::toSrgb(uint32_t* pixels, size_t count) const {
    while (count > 0) {
        const size_t n = std::min(count, size_t(kStripPixels));
        cmsDoTransform(state_->transform, pixels, pixels, cmsUInt32Number(n));
        pixels += n;
        count -= n;
    }
}

std::unique_ptr<ColourConverter> colourConverter(std::span<const uint8_t> dib, const Header& h) {
    if (h.info.kind != DibHeaderKind::V4 && h.info.kind != DibHeaderKind::V5) return nullptr;
    // 64 bpp is linear light by its own definition, and an embedded JPEG or PNG carries its own space.
    if (h.info.bitCount == 64 || h.compression == Compression::Jpeg || h.compression == Compression::Png)
        return nullptr;
    ByteReader r(dib);
    const uint32_t type = r.u32(kCsType);
    if (!r.ok() || (type != kCalibratedRgb && (type != kProfileEmbedded || h.info.kind != DibHeaderKind::V5)))
        return nullptr;

    auto state = std::make_unique<ColourConverter::State>();
    state->context.reset(cmsCreateContext(nullptr, nullptr));
    if (!state->context) return nullptr;
    cmsContext context = cmsContext(state->context.get());
    cmsSetLogErrorHandlerTHR(context, silent); // a profile we cannot use is simply not used

    const Profile source =
        type == kProfileEmbedded ? embeddedProfile(context, r) : calibratedProfile(context, r);
    if (!source || cmsGetColorSpace(source.get()) != cmsSigRgbData) return nullptr;
    const Profile srgb(cmsCreate_sRGBProfileTHR(context));
    if (!srgb) return nullptr;
    const cmsUInt32Number intent =
        h.info.kind == DibHeaderKind::V5 ? intentOf(r.u32(kIntent)) : INTENT_PERCEPTUAL;
    // In place, Little CMS leaves the alpha byte as it was; asking it to copy alpha costs 60% more.
    state->transform =
        cmsCreateTransformTHR(context, source.get(), kPixelFormat, srgb.get(), kPixelFormat, intent, 0);
    if (!state->transform) return nullptr;
    return std::make_unique<ColourConverter>(std::move(state));
}

void convertPalette(const ColourConverter& converter, Palette& palette) {
    converter.toSrgb(palette.colors.data(), palette.colors.size());
}

} // namespace orvane::pictures::dib
