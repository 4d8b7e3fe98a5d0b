/*
 * Keeps one table of metafile records and expands it twice: into integer constants for code that
 * tests a record's function number, and into a switch that turns such a number back into text.
 * Each row hands a constant, its number and its text to the macro passed as X, so constants and
 * texts come from the same place and cannot drift apart. The table macro stays defined for code
 * that includes the header, while the two macros that expand it here are dropped right after use.
 */
#pragma once
// Record function numbers of Windows 3.x metafiles, with the names GDI gives them. The high byte of most is
// the record's parameter count in words (for the bitmap records, the count without the bitmap).

#include <cstdint>

namespace orvane::pictures::wmf::rec {

// A new record needs only a new row. Numbers must differ: the enum would accept a repeat, but
// name() would then have two equal case labels and not compile. Row order has no effect, since
// both uses go by number, so CreatePalette (0x00F7) can stand among the 0x02 rows and SaveDc
// (0x001E) at the end. Every row but the last ends in a backslash; a // comment in a row would
// swallow the rows after it, because lines are joined before comments are removed.
#define ORVANE_WMF_RECORDS(X)                                                                                \
    X(Eof, 0x0000, "EOF")                                                                                    \
    X(RealizePalette, 0x0035, "RealizePalette")                                                              \
    X(SetPalEntries, 0x0037, "SetPalEntries")                                                                \
    X(SetBkMode, 0x0102, "SetBkMode")                                                                        \
    X(SetMapMode, 0x0103, "SetMapMode")                                                                      \
    X(SetRop2, 0x0104, "SetROP2")                                                                            \
    X(SetRelAbs, 0x0105, "SetRelAbs")                                                                        \
    X(SetPolyFillMode, 0x0106, "SetPolyFillMode")                                                            \
    X(SetStretchBltMode, 0x0107, "SetStretchBltMode")                                                        \
    X(SetTextCharExtra, 0x0108, "SetTextCharExtra")                                                          \
    X(RestoreDc, 0x0127, "RestoreDC")                                                                        \
    X(InvertRegion, 0x012A, "InvertRegion")                                                                  \
    X(PaintRegion, 0x012B, "PaintRegion")                                                                    \
    X(SelectClipRegion, 0x012C, "SelectClipRegion")                                                          \
    X(SelectObject, 0x012D, "SelectObject")                                                                  \
    X(SetTextAlign, 0x012E, "SetTextAlign")                                                                  \
    X(ResizePalette, 0x0139, "ResizePalette")                                                                \
    X(DibCreatePatternBrush, 0x0142, "DIBCreatePatternBrush")                                                \
    X(SetLayout, 0x0149, "SetLayout")                                                                        \
    X(DeleteObject, 0x01F0, "DeleteObject")                                                                  \
    X(CreatePatternBrush, 0x01F9, "CreatePatternBrush")                                                      \
    X(SetBkColor, 0x0201, "SetBkColor")                                                                      \
    X(SetTextColor, 0x0209, "SetTextColor")                                                                  \
    X(SetTextJustification, 0x020A, "SetTextJustification")                                                  \
    X(SetWindowOrg, 0x020B, "SetWindowOrg")                                                                  \
    X(SetWindowExt, 0x020C, "SetWindowExt")                                                                  \
    X(SetViewportOrg, 0x020D, "SetViewportOrg")                                                              \
    X(SetViewportExt, 0x020E, "SetViewportExt")                                                              \
    X(OffsetWindowOrg, 0x020F, "OffsetWindowOrg")                                                            \
    X(OffsetViewportOrg, 0x0211, "OffsetViewportOrg")                                                        \
    X(LineTo, 0x0213, "LineTo")                                                                              \
    X(MoveTo, 0x0214, "MoveTo")                                                                              \
    X(OffsetClipRgn, 0x0220, "OffsetClipRgn")                                                                \
    X(FillRegion, 0x0228, "FillRegion")                                                                      \
    X(SetMapperFlags, 0x0231, "SetMapperFlags")                                                              \
    X(SelectPalette, 0x0234, "SelectPalette")                                                                \
    X(CreatePalette, 0x00F7, "CreatePalette")                                                                \
    X(CreatePenIndirect, 0x02FA, "CreatePenIndirect")                                                        \
    X(CreateFontIndirect, 0x02FB, "CreateFontIndirect")                                                      \
    X(CreateBrushIndirect, 0x02FC, "CreateBrushIndirect")                                                    \
    X(Polygon, 0x0324, "Polygon")                                                                            \
    X(Polyline, 0x0325, "Polyline")                                                                          \
    X(ScaleWindowExt, 0x0410, "ScaleWindowExt")                                                              \
    X(ScaleViewportExt, 0x0412, "ScaleViewportExt")                                                          \
    X(ExcludeClipRect, 0x0415, "ExcludeClipRect")                                                            \
    X(IntersectClipRect, 0x0416, "IntersectClipRect")                                                        \
    X(Ellipse, 0x0418, "Ellipse")                                                                            \
    X(FloodFill, 0x0419, "FloodFill")                                                                        \
    X(Rectangle, 0x041B, "Rectangle")                                                                        \
    X(SetPixel, 0x041F, "SetPixel")                                                                          \
    X(FrameRegion, 0x0429, "FrameRegion")                                                                    \
    X(AnimatePalette, 0x0436, "AnimatePalette")                                                              \
    X(TextOut, 0x0521, "TextOut")                                                                            \
    X(PolyPolygon, 0x0538, "PolyPolygon")                                                                    \
    X(ExtFloodFill, 0x0548, "ExtFloodFill")                                                                  \
    X(RoundRect, 0x061C, "RoundRect")                                                                        \
    X(PatBlt, 0x061D, "PatBlt")                                                                              \
    X(Escape, 0x0626, "Escape")                                                                              \
    X(CreateRegion, 0x06FF, "CreateRegion")                                                                  \
    X(Arc, 0x0817, "Arc")                                                                                    \
    X(Pie, 0x081A, "Pie")                                                                                    \
    X(Chord, 0x0830, "Chord")                                                                                \
    X(BitBlt, 0x0922, "BitBlt")                                                                              \
    X(DibBitBlt, 0x0940, "DIBBitBlt")                                                                        \
    X(ExtTextOut, 0x0A32, "ExtTextOut")                                                                      \
    X(StretchBlt, 0x0B23, "StretchBlt")                                                                      \
    X(DibStretchBlt, 0x0B41, "DIBStretchBlt")                                                                \
    X(SetDibToDev, 0x0D33, "SetDIBitsToDevice")                                                              \
    X(StretchDib, 0x0F43, "StretchDIBits")                                                                   \
    X(SaveDc, 0x001E, "SaveDC")

// Unscoped, so that a constant such as rec::LineTo converts to an integer by itself and can be
// compared with a uint16_t or serve as a case label in a switch over one. The fixed uint16_t base
// makes a number above 0xFFFF in the table a compile error instead of a wider enum.
enum : uint16_t {
// Turns X(SetRop2, 0x0104, "SetROP2") into SetRop2 = 0x0104, and leaves the text unused. The comma
// belongs to the macro because the rows have no separator of their own; the one left after the
// last row is allowed in an enum.
#define ORVANE_WMF_RECORD_ENUM(name, number, gdiName) name = number,
    // The table gets the macro's bare name and applies it to each row, so the macro has to be
    // defined at this point.
    ORVANE_WMF_RECORDS(ORVANE_WMF_RECORD_ENUM)
#undef ORVANE_WMF_RECORD_ENUM
};

// GDI's name of a record ("StretchDIBits"), or nullptr for a number this player does not know.
inline const char* name(uint16_t function) {
    // The whole 16-bit number has to match, high byte included: 0x0213 gives "LineTo", while
    // 0x0313 shares its low byte but has no case. Zero is a known number and gives "EOF". The
    // results are string literals, which live as long as the program, so a caller may keep the
    // pointer and must not free it.
    switch (function) {
// Turns X(SetRop2, 0x0104, "SetROP2") into a case 0x0104 that returns "SetROP2". The return in
// each case keeps one record from falling through into the next.
#define ORVANE_WMF_RECORD_NAME(name, number, gdiName)                                                        \
    case number:                                                                                             \
        return gdiName;
        ORVANE_WMF_RECORDS(ORVANE_WMF_RECORD_NAME)
#undef ORVANE_WMF_RECORD_NAME
    }
    // Reached only when no case matched, as the switch has no default. Callers must test for null
    // before building a std::string from the result.
    return nullptr;
}

} // namespace orvane::pictures::wmf::rec
