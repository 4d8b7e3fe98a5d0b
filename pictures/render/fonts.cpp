#include "pictures/render/fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace orvane::pictures::render {

namespace {

struct Cache {
    std::mutex mutex;
    FT_Library library = nullptr;
    bool tried = false;
    // Never emptied: a process meets a few dozen faces at most, and cairo may hold any of them.
    std::map<std::tuple<std::string, int, bool, bool>, std::unique_ptr<LoadedFace>> faces;
};

Cache& cache() {
    static Cache c;
    return c;
}

// URW's OpenType Standard Symbols has no symbol cmap: its Unicode cmap holds the Symbol byte codes as if they
// were code points, so "a" is alpha there. A face that maps real Unicode (the Type 1 twin) does not.
bool holdsBytesAsCodePoints(FT_Face face) {
    if (!FT_HAS_GLYPH_NAMES(face)) return false;
    const FT_UInt glyph = FT_Get_Char_Index(face, 'a');
    char name[32] = {};
    return glyph != 0 && FT_Get_Glyph_Name(face, glyph, name, sizeof name) == 0 &&
           std::strcmp(name, "alpha") == 0;
}

void measure(FT_Face face, LoadedFace& out) {
    const double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // GDI's ascent and descent are the OS/2 table's Windows values; other faces have their hhea values.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        out.ascent = os2->usWinAscent / em;
        out.descent = os2->usWinDescent / em;
    } else if (face->ascender != 0 || face->descender != 0) {
        out.ascent = face->ascender / em;
        out.descent = -face->descender / em;
    } else {
        out.ascent = face->bbox.yMax / em;
        out.descent = -face->bbox.yMin / em;
    }
    if (face->underline_thickness > 0) {
        // FreeType gives the line's centre; the bar is drawn from its top.
        out.lineThickness = face->underline_thickness / em;
        out.underlineTop = -face->underline_position / em - out.lineThickness / 2;
    }
    for (int k = 0; k < face->num_charmaps; ++k)
        if (face->charmaps[k]->platform_id == 3 && face->charmaps[k]->encoding_id == 0) out.symbolCmap = true;
    out.bytesAsCodePoints = !out.symbolCmap && holdsBytesAsCodePoints(face);
    const FT_UInt x = FT_Get_Char_Index(face, 'x');
    FT_Fixed advance = 0;
    if (x && FT_Get_Advance(face, x, FT_LOAD_NO_SCALE, &advance) == 0) out.xAdvance = double(advance) / em;
    if (os2 && os2->version != 0xFFFF && os2->version >= 2 && os2->sxHeight > 0) {
        out.xHeight = os2->sxHeight / em;
    } else if (x && FT_Load_Glyph(face, x, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
        out.xHeight = double(face->glyph->metrics.horiBearingY) / em;
    }
}

} // namespace

const LoadedFace* loadFace(const std::string& path, int index, bool emboldened, bool slanted) {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    const auto key = std::make_tuple(path, index, emboldened, slanted);
    if (auto it = c.faces.find(key); it != c.faces.end()) return it->second.get();
    if (!c.library) {
        if (c.tried) return nullptr;
        c.tried = true;
        if (FT_Init_FreeType(&c.library) != 0) {
            c.library = nullptr;
            return nullptr;
        }
    }
    FT_Face face = nullptr;
    if (FT_New_Face(c.library, path.c_str(), index, &face) != 0) {
        c.faces[key] = nullptr;
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        c.faces[key] = nullptr;
        return nullptr;
    }
    auto loaded = std::make_unique<LoadedFace>();
    measure(face, *loaded);
    loaded->face = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_BITMAP);
    if (cairo_font_face_status(loaded->face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(loaded->face);
        FT_Done_Face(face);
        c.faces[key] = nullptr;
        return nullptr;
    }
    unsigned synth = 0;
    if (emboldened) synth |= CAIRO_FT_SYNTHESIZE_BOLD;
    if (slanted) synth |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    if (synth) cairo_ft_font_face_set_synthesize(loaded->face, synth);
    return (c.faces[key] = std::move(loaded)).get();
}

} // namespace orvane::pictures::render
