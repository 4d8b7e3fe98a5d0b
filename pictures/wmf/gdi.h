#pragma once
// GDI's numbers as a metafile stores them, named once: the static colours, mapping modes, pen and brush
// styles, text alignment and ExtTextOut options, colour usages, bitmap compressions and the raster operations
// the player uses.

#include <cstdint>

namespace orvane::pictures::wmf::gdi {

// The twenty static colours of the system palette (0x00RRGGBB): the default logical palette, and the
// first entries an 8-bpp device bitmap takes.
inline constexpr uint32_t kStaticColors[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
    0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

enum MapMode : int {
    MmText = 1,
    MmLoMetric,
    MmHiMetric,
    MmLoEnglish,
    MmHiEnglish,
    MmTwips,
    MmIsotropic,
    MmAnisotropic,
};

// LOGPEN's style: the kind in the low four bits, then the end cap and the join.
enum PenStyle : uint16_t {
    PsSolid = 0,
    PsDash = 1,
    PsDot = 2,
    PsDashDot = 3,
    PsDashDotDot = 4,
    PsNull = 5,
    PsInsideFrame = 6,
    PsStyleMask = 0x000F,
    PsEndcapSquare = 0x0100,
    PsEndcapFlat = 0x0200,
    PsEndcapMask = 0x0F00,
    PsJoinBevel = 0x1000,
    PsJoinMiter = 0x2000,
    PsJoinMask = 0xF000,
};

enum BrushStyle : uint16_t {
    BsSolid = 0,
    BsNull = 1,
    BsHatched = 2,
    BsPattern = 3,
    BsDibPattern = 5,
    BsDibPatternPt = 6,
};
inline constexpr uint16_t kLastHatch = 5; // HS_DIAGCROSS

// How a DIB's colour table is to be read.
enum ColorUsage : uint16_t {
    DibRgbColors = 0,
    DibPalColors = 1, // the table holds 16-bit indices into the selected palette
};

enum Compression : uint32_t {
    BiRgb = 0,
    BiBitfields = 3,
    BiJpeg = 4,
    BiPng = 5,
};

enum BkMode : uint16_t { Transparent = 1, Opaque = 2 };
enum PolyFillMode : uint16_t { Alternate = 1, Winding = 2 };
enum FloodFillType : uint16_t { FloodFillBorder = 0, FloodFillSurface = 1 };

// SetTextAlign.
inline constexpr uint16_t kTaUpdateCp = 1;
inline constexpr uint16_t kTaHorizontal = 6; // TA_LEFT 0, TA_RIGHT 2, TA_CENTER 6
inline constexpr uint16_t kTaRight = 2;
inline constexpr uint16_t kTaCenter = 6;
inline constexpr uint16_t kTaVertical = 24; // TA_TOP 0, TA_BOTTOM 8, TA_BASELINE 24
inline constexpr uint16_t kTaBottom = 8;
inline constexpr uint16_t kTaBaseline = 24;

// ExtTextOut's options.
inline constexpr uint16_t kEtoOpaque = 0x0002;
inline constexpr uint16_t kEtoClipped = 0x0004;
inline constexpr uint16_t kEtoGlyphIndex = 0x0010;
inline constexpr uint16_t kEtoPdy = 0x2000; // the widths are (dx, dy) pairs

// Ternary raster operations (the high word of the 32-bit code, as the records store it, is the operation's
// truth table; the low word is how GDI builds it).
inline constexpr uint32_t kSrcCopy = 0x00CC0020;
inline constexpr uint8_t kMergeCopy = 0xC0; // pattern AND source
inline constexpr uint8_t kPatPaint = 0xFB;  // pattern OR NOT source, OR destination
inline uint8_t rop3Of(uint32_t rop) {
    return uint8_t(rop >> 16);
}

// PALETTEINDEX colours carry 1 in their high byte.
inline constexpr uint32_t kPaletteIndexFlag = 0x01;

} // namespace orvane::pictures::wmf::gdi
