#pragma once
// Metafile text is bytes in the code page of the font's character set; the canvas draws Unicode.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvane::pictures::wmf {

inline constexpr uint8_t kAnsiCharset = 0;
inline constexpr uint8_t kDefaultCharset = 1;
inline constexpr uint8_t kSymbolCharset = 2;

// How the bytes of a font are read.
enum class TextEncoding : uint8_t {
    Symbol,     // the Symbol font's own layout: Greek letters, mathematical signs ("D" is a Delta)
    Wingdings,  // the Wingdings layout, where Unicode has the picture
    PrivateUse, // Wingdings 2 and 3, Webdings: U+F000 plus the byte, what their own symbol cmaps answer to
    CodePage,   // a Windows code page chosen by the character set
};

// The Symbol layout for a face named Symbol (Windows gives it whatever charset is asked, so even an ANSI or
// default request ends there), Wingdings for Wingdings, the private-use codes for Wingdings 2 and 3 and
// Webdings (Unicode has no correspondence for all of theirs); otherwise the character set's code page
// (other SYMBOL_CHARSET faces are read as Symbol, the nearest that can be drawn).
TextEncoding encodingFor(uint8_t charset, std::string_view face);

// Bytes to Unicode. Double-byte character sets (Japanese, Chinese, Korean) are read as Windows-1252: their
// tables are not carried.
std::u32string decodeText(std::span<const uint8_t> bytes, uint8_t charset, std::string_view face);

} // namespace orvane::pictures::wmf
