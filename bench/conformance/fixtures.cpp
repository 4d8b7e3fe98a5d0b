// conformance_fixtures DIR: writes the hand-made metafiles that the second reference draws beside the shared
// ones: the oversized blit of each record that carries a bitmap, and standard files at either side of the
// twips rule.

#include "metafile_builder.h"

#include <cstdio>
#include <string>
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
    if (!ok) std::fprintf(stderr, "conformance_fixtures: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
