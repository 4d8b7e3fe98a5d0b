#pragma once
// FreeType faces for the canvas, opened once per process and shared by every canvas on any thread. Nothing
// here starts before the first text is drawn: the FreeType library is made on the first face asked for.

#include <cairo.h>

#include <string>

namespace orvane::pictures::render {

// A face and what the canvas needs of it, in ems (y down: ascent above the baseline is positive).
struct LoadedFace {
    cairo_font_face_t* face = nullptr; // owned by the cache, alive until the process ends
    double ascent = 0.8, descent = 0.2;
    double underlineTop = 0.1, lineThickness = 0.05;
    double xHeight = 0.5;
    double xAdvance = 0.5; // the advance of "x", which stands for the average character width
    // How a Symbol font's byte codes are looked up: through a (3,0) symbol cmap (at 0xF000 + byte), or in a
    // Unicode cmap that holds the byte codes as code points (URW's Standard Symbols as OpenType); neither:
    // the face maps real Unicode, and the text's characters are looked up instead.
    bool symbolCmap = false;
    bool bytesAsCodePoints = false;
};

// The face in the file (synthesising bold or an oblique slant when asked), or nullptr when it cannot be
// read.
const LoadedFace* loadFace(const std::string& path, int index, bool emboldened, bool slanted);

} // namespace orvane::pictures::render
