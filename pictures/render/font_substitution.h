#pragma once
// Which font file draws a face that a metafile names: the metric-compatible faces Debian ships stand in for
// the Windows faces, opened by their paths; fontconfig is asked only for faces this table does not know, or
// when a stand-in's file is missing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::pictures::render {

struct FaceFile {
    std::string path;                  // empty: nothing found
    int index = 0;                     // the face's index in a collection
    bool bold = false, italic = false; // what the file itself is, so that the rest can be synthesised
};

// Whether a weight asks for a bold face, as Windows picks them (FW_SEMIBOLD and up).
bool wantsBold(int weight);

// The file for a face as Windows would pick it by name, weight (bold from 600), italic and, for a nameless
// face, the family bits of lfPitchAndFamily.
FaceFile standInFace(std::string_view face, int weight, bool italic, uint8_t pitchAndFamily);

// The face that draws the characters a stand-in lacks, in the same weight and slant: Symbola for the
// Wingdings faces, Webdings and MT Extra (their pictures and signs), the character set's own face for Far
// East text, else DejaVu Sans.
FaceFile fallbackFace(std::string_view face, uint8_t charset, int weight, bool italic,
                      uint8_t pitchAndFamily);

// The Windows face's own ascent and descent (its OS/2 win values), per em, where its stand-in's differ.
struct WindowsCell {
    double ascent = 0, descent = 0;
};
std::optional<WindowsCell> windowsCell(std::string_view face);

} // namespace orvane::pictures::render
