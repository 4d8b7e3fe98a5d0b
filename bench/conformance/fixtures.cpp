// conformance_fixtures DIR: writes the hand-made metafiles that the second reference draws beside the shared
// ones: the oversized blit of each record that carries a bitmap, standard files at either side of the
// twips rule, and text: a table of every code of the symbol faces, a string in each Far East character set,
// glyph indices in Arial and MT Extra's dot accent (GDI under Wine lacks the Windows faces: these are for
// Orvane's own outputs side by side, and for the eye).

#include "metafile_builder.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace orvane::pictures::wmf::test;

namespace {

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A standard file whose window extent is the given size, with a rectangle across its middle third.
std::vector<uint8_t> standardFile(int width, int height) {
    return buildMetafile(Build{{{0x0103, {8}},                   // SetMapMode MM_ANISOTROPIC
                                {0x020B, {0, 0}},                // SetWindowOrg
                                {0x020C, {w(height), w(width)}}, // SetWindowExt: y, x
                                {0x02FC, {0, 0x00FF, 0, 0}},     // CreateBrushIndirect: red
                                {0x012D, {0}},                   // SelectObject
                                {0x041B,
                                 {w(height * 2 / 3), w(width * 2 / 3), // Rectangle: b, r, t, l
                                  w(height / 3), w(width / 3)}}}});
}

Rec font(int height, std::string_view face, int charset) {
    return {0x02FB, cat({{w(height), 0, 0, 0, 400, 0, uint16_t(charset << 8), 0, 0}, // CreateFontIndirect
                         packBytes(std::string(face) + '\0')})};
}
Rec textOut(int x, int y, std::string_view bytes) {
    return {0x0521, cat({{w(int(bytes.size()))}, packBytes(bytes), {w(y), w(x)}})};
}
const Rec kTransparent{0x0102, {1}}, kBaseline{0x012E, {24}}; // SetBkMode, SetTextAlign
Rec select(int index) {
    return {0x012D, {w(index)}};
}

// Codes 0x20 to 0xFF of Symbol, Wingdings, Wingdings 2, Wingdings 3 and Webdings, 16 to a row of 32-pixel
// cells, three tables across and two down.
std::vector<uint8_t> symbolTables() {
    const char* faces[] = {"Symbol", "Wingdings", "Wingdings 2", "Wingdings 3", "Webdings"};
    constexpr int kCell = 32, kWide = 16 * kCell + 16, kHigh = 14 * kCell + 16;
    Build build{{kTransparent, kBaseline}, Placeable{0, 0, 3 * kWide, 2 * kHigh, 96}};
    for (int f = 0; f < 5; ++f) {
        build.records.push_back(font(-20, faces[f], 2)); // SYMBOL_CHARSET
        build.records.push_back(select(f));
        for (int code = 0x20; code <= 0xFF; ++code) {
            const int cell = code - 0x20;
            build.records.push_back(textOut(f % 3 * kWide + cell % 16 * kCell + 6,
                                            f / 3 * kHigh + cell / 16 * kCell + 24,
                                            std::string(1, char(code))));
        }
    }
    return buildMetafile(build);
}

std::vector<uint8_t> oneLine(std::vector<Rec> font, std::string_view bytes, uint16_t options = 0) {
    Build build{{kTransparent, kBaseline}, Placeable{0, 0, 240, 60, 96}};
    build.records.insert(build.records.end(), font.begin(), font.end());
    build.records.push_back(select(0));
    if (options)
        build.records.push_back(
            {0x0A32, cat({{w(40), w(8), w(int(bytes.size() / 2)), options}, packBytes(bytes)})});
    else
        build.records.push_back(textOut(8, 40, bytes));
    return buildMetafile(build);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: conformance_fixtures DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Blit {
        const char* name;
        BlitRecord record;
        BlitBox source, dest;
    } blits[] = {
        {"blit_stretchdib", BlitRecord::StretchDib, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {"blit_dibstretchblt", BlitRecord::DibStretchBlt, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {"blit_dibbitblt", BlitRecord::DibBitBlt, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {"blit_setdibtodev", BlitRecord::SetDibToDev, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {"blit_bitblt", BlitRecord::BitBlt, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {"blit_stretchblt", BlitRecord::StretchBlt, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {"blit_stretchdib_stretched", BlitRecord::StretchDib, {0, 0, 8, 8}, {0, 0, 100, 100}},
        {"blit_stretchdib_mirrored", BlitRecord::StretchDib, {0, 0, 100, 100}, {100, 0, -100, 100}},
        {"blit_stretchblt_offset", BlitRecord::StretchBlt, {-10, -20, 100, 100}, {0, 0, 100, 100}},
        {"blit_stretchdib_offset", BlitRecord::StretchDib, {-10, -20, 100, 100}, {0, 0, 100, 100}},
        {"blit_stretchdib_far_corner", BlitRecord::StretchDib, {2, 2, 4, 4}, {0, 0, 100, 100}},
    };
    bool ok = true;
    for (const Blit& b : blits)
        ok &= write(dir + "/" + b.name + ".wmf", redSquareBlit(b.record, b.source, b.dest));
    ok &= write(dir + "/size_1276x869.wmf", standardFile(1276, 869));
    ok &= write(dir + "/size_20000x15000.wmf", standardFile(20000, 15000));
    ok &= write(dir + "/text_symbol_tables.wmf", symbolTables());
    struct Line {
        const char* name;
        int charset;
        const char* face;
        std::string bytes;
    } lines[] = {
        {"text_shiftjis", 128, "MS Mincho",
         "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67"},
        {"text_hangul", 129, "Gulim", "\xC7\xD1\xB1\xB9\xBE\xEE \xC5\xD8\xBD\xBA\xC6\xAE"},
        {"text_johab", 130, "Batang", "\xB9\xA1\xD0\x73 \xD0\x65\x8B\x69"},
        {"text_gb2312", 134, "SimSun", "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4"},
        {"text_big5", 136, "MingLiU", "\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5"},
        {"text_mt_extra", 2, "MT Extra", "&&&"},
    };
    for (const Line& l : lines)
        ok &= write(dir + "/" + l.name + ".wmf", oneLine({font(-24, l.face, l.charset)}, l.bytes));
    // "Hello" as ETO_GLYPH_INDEX indices of Arial, in the standard Macintosh order.
    ok &= write(dir + "/text_glyph_index_arial.wmf",
                oneLine({font(-24, "Arial", 0)}, std::string("\x2B\0\x48\0\x4F\0\x4F\0\x52\0", 10), 0x0010));
    if (!ok) std::fprintf(stderr, "conformance_fixtures: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
