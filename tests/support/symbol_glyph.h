#pragma once
// The glyph index of a glyph named in the Symbol stand-in face, found by FreeType on its own, so that the
// tests can tell the glyphs drawn for Symbol text apart without the canvas's own lookup.

#include "pictures/render/font_substitution.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace orvane::pictures::wmf::test {

inline unsigned namedSymbolGlyph(const char* name) {
    const render::FaceFile file = render::standInFace("Symbol", 400, false, 0);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    unsigned index = 0;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.path.c_str(), file.index, &face) == 0) {
        index = FT_Get_Name_Index(face, name);
        FT_Done_Face(face);
    }
    if (library) FT_Done_FreeType(library);
    return index;
}

} // namespace orvane::pictures::wmf::test
