#pragma once
// Metafile text is bytes in the code page of the font's character set; the canvas draws Unicode.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::pictures::wmf {

inline constexpr uint8_t kAnsiCharset = 0;
inline constexpr uint8_t kDefaultCharset = 1;
inline constexpr uint8_t kSymbolCharset = 2;

// The single-byte character sets with a code page of their own; any other is read as Windows-1252.
inline constexpr uint8_t kGreekCharset = 161;
inline constexpr uint8_t kTurkishCharset = 162;
inline constexpr uint8_t kVietnameseCharset = 163;
inline constexpr uint8_t kHebrewCharset = 177;
inline constexpr uint8_t kArabicCharset = 178;
inline constexpr uint8_t kBalticCharset = 186;
inline constexpr uint8_t kRussianCharset = 204;
inline constexpr uint8_t kThaiCharset = 222;
inline constexpr uint8_t kEastEuropeCharset = 238;
inline constexpr uint8_t kOemCharset = 255;

inline constexpr uint8_t kShiftJisCharset = 128;
inline constexpr uint8_t kHangulCharset = 129;
inline constexpr uint8_t kJohabCharset = 130;
inline constexpr uint8_t kGb2312Charset = 134;
inline constexpr uint8_t kChineseBig5Charset = 136;

// How the bytes of a font are read.
enum class TextEncoding : uint8_t {
    Symbol,     // the Symbol font's own layout: Greek letters, mathematical signs ("D" is a Delta)
    MtExtra,    // the equation editors' MT Extra: accents, arrows and relations ("&" is a dot accent)
    Wingdings,  // the Wingdings layouts, each byte the picture's Unicode character where there is one
    Wingdings2, //
    Wingdings3, //
    Webdings,   //
    CodePage,   // a single-byte Windows code page chosen by the character set
    FarEast,    // a double-byte Windows code page (Japanese, Chinese, Korean)
};

// The symbol faces' own layouts by name (Windows gives Symbol whatever charset is asked, so even an ANSI or
// default request ends there); otherwise the character set's code page (other SYMBOL_CHARSET faces are read
// as Symbol, the nearest that can be drawn).
TextEncoding encodingFor(uint8_t charset, std::string_view face);

// Whether the face's bytes are looked up by their codes in a table of its own (Symbol and MT Extra), as
// opposed to the Wingdings faces, which are read into Unicode and drawn by that.
bool keepsByteCodes(TextEncoding encoding);

// Bytes to Unicode. A byte a symbol face has no character for becomes U+F000 plus the byte (what a symbol
// cmap answers to); a double-byte sequence a code page does not hold becomes U+FFFD. bytesPer, when given,
// receives how many bytes each character was read from (two for most Far East characters).
std::u32string decodeText(std::span<const uint8_t> bytes, uint8_t charset, std::string_view face,
                          std::vector<uint8_t>* bytesPer = nullptr);

// A font record's face name as UTF-8, from its bytes in the code page of its character set (a Japanese file
// names "MS Mincho" in Shift JIS).
std::string decodeFaceName(std::span<const uint8_t> bytes, uint8_t charset);

void appendUtf8(std::string& out, char32_t c);
// UTF-8 to Unicode; a byte that does not belong to a well-formed sequence is U+FFFD.
std::u32string decodeUtf8(std::string_view text);

// The character a glyph index stands for in the Windows core faces (Arial, Times New Roman and Courier New,
// in each style), whose first 258 glyphs keep the standard Macintosh order (3 is the space, 36 "A"); 0 for
// another face, for an index past that order, and for the three glyphs that draw nothing.
char32_t glyphIndexCharacter(std::string_view face, uint16_t index);

} // namespace orvane::pictures::wmf
