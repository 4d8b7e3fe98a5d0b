/*
 * Turns the bytes of a metafile's text and face names into Unicode, and converts between Unicode
 * and UTF-8. encodingFor picks a decoding from the face name first and the character set second;
 * decodeText then follows it through a symbol layout, the upper half of a single-byte code page,
 * or iconv for the double-byte sets. It can also report how many bytes each character took, so
 * that widths given per byte still line up. A byte with no glyph in a symbol layout becomes a
 * private-use code and a bad double-byte sequence U+FFFD, so decoding reports no errors.
 */
#include "pictures/wmf/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>

namespace orvane::pictures::wmf {

namespace detail {
// Upper halves only: entry 0 is byte 0x80, and bytes below that stand for themselves.
extern const char16_t kCp1252[128], kCp1250[128], kCp1251[128], kCp1253[128], kCp1254[128], kCp1255[128],
    kCp1256[128], kCp1257[128], kCp1258[128], kCp874[128], kCp437[128];
// Laid out from byte 0x20 to 0xFF, hence 224 entries; 0 marks a byte without a glyph, which
// decodeText's layout step replaces. They are char32_t because such symbols can lie past U+FFFF.
extern const char32_t kWingdings2[224], kWingdings3[224], kWebdings[224], kMtExtra[224];
} // namespace detail

namespace {

// The Symbol font's layout from 0x20 on (0 where the font has no glyph).
const char16_t kSymbol[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, // 0x20
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, // 0x38
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, // 0x44
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, // 0x50
    0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, // 0x5C
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, // 0x68
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000, // 0x74
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, // 0x80
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, // 0x8C
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x20AC, 0x03D2, 0x2032, 0x2264, // 0x98
    0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193, // 0xA4
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248, // 0xB0
    0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, // 0xBC
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, // 0xC8
    0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, // 0xD4
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, // 0xE0
    0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0000, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, // 0xEC
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000,                                 // 0xF8
};

// The Wingdings layout from 0x20 on, as Unicode's correspondence gives it (0 at 0x7F, where the face has no
// glyph; the Windows flag at 0xFF, which Unicode lacks, is the squared plus that stands for the Windows key).
const char32_t kWingdings[224] = {
    0x0020,  0x1F589, 0x2702,  0x2701,  0x1F453, 0x1F56D, 0x1F56E, 0x1F56F, // 0x20
    0x1F57F, 0x2706,  0x1F582, 0x1F583, 0x1F4EA, 0x1F4EB, 0x1F4EC, 0x1F4ED, // 0x28
    0x1F4C1, 0x1F4C2, 0x1F4C4, 0x1F5CF, 0x1F5D0, 0x1F5C4, 0x231B,  0x1F5AE, // 0x30
    0x1F5B0, 0x1F5B2, 0x1F5B3, 0x1F5B4, 0x1F5AB, 0x1F5AC, 0x2707,  0x270D,  // 0x38
    0x1F58E, 0x270C,  0x1F44C, 0x1F44D, 0x1F44E, 0x261C,  0x261E,  0x261D,  // 0x40
    0x261F,  0x1F590, 0x263A,  0x1F610, 0x2639,  0x1F4A3, 0x2620,  0x1F3F3, // 0x48
    0x1F3F1, 0x2708,  0x263C,  0x1F4A7, 0x2744,  0x1F546, 0x271E,  0x1F548, // 0x50
    0x2720,  0x2721,  0x262A,  0x262F,  0x1F549, 0x2638,  0x2648,  0x2649,  // 0x58
    0x264A,  0x264B,  0x264C,  0x264D,  0x264E,  0x264F,  0x2650,  0x2651,  // 0x60
    0x2652,  0x2653,  0x1F670, 0x1F675, 0x25CF,  0x1F53E, 0x25A0,  0x25A1,  // 0x68
    0x1F790, 0x2751,  0x2752,  0x2B27,  0x29EB,  0x25C6,  0x2756,  0x2B25,  // 0x70
    0x2327,  0x2BB9,  0x2318,  0x1F3F5, 0x1F3F6, 0x1F676, 0x1F677, 0x0000,  // 0x78
    0x24EA,  0x2460,  0x2461,  0x2462,  0x2463,  0x2464,  0x2465,  0x2466,  // 0x80
    0x2467,  0x2468,  0x2469,  0x24FF,  0x2776,  0x2777,  0x2778,  0x2779,  // 0x88
    0x277A,  0x277B,  0x277C,  0x277D,  0x277E,  0x277F,  0x1F662, 0x1F660, // 0x90
    0x1F661, 0x1F663, 0x1F65E, 0x1F65C, 0x1F65D, 0x1F65F, 0x00B7,  0x2022,  // 0x98
    0x25AA,  0x26AA,  0x1F786, 0x1F788, 0x25C9,  0x25CE,  0x1F53F, 0x25AA,  // 0xA0
    0x25FB,  0x1F7C2, 0x2726,  0x2605,  0x2736,  0x2734,  0x2739,  0x2735,  // 0xA8
    0x2BD0,  0x2316,  0x27E1,  0x2311,  0x2BD1,  0x272A,  0x2730,  0x1F550, // 0xB0
    0x1F551, 0x1F552, 0x1F553, 0x1F554, 0x1F555, 0x1F556, 0x1F557, 0x1F558, // 0xB8
    0x1F559, 0x1F55A, 0x1F55B, 0x2BB0,  0x2BB1,  0x2BB2,  0x2BB3,  0x2BB4,  // 0xC0
    0x2BB5,  0x2BB6,  0x2BB7,  0x1F66A, 0x1F66B, 0x1F655, 0x1F654, 0x1F657, // 0xC8
    0x1F656, 0x1F650, 0x1F651, 0x1F652, 0x1F653, 0x232B,  0x2326,  0x2B98,  // 0xD0
    0x2B9A,  0x2B99,  0x2B9B,  0x2B88,  0x2B8A,  0x2B89,  0x2B8B,  0x1F868, // 0xD8
    0x1F86A, 0x1F869, 0x1F86B, 0x1F86C, 0x1F86D, 0x1F86F, 0x1F86E, 0x1F878, // 0xE0
    0x1F87A, 0x1F879, 0x1F87B, 0x1F87C, 0x1F87D, 0x1F87F, 0x1F87E, 0x21E6,  // 0xE8
    0x21E8,  0x21E7,  0x21E9,  0x2B04,  0x21F3,  0x2B00,  0x2B01,  0x2B03,  // 0xF0
    0x2B02,  0x1F8AC, 0x1F8AD, 0x1F5F6, 0x2714,  0x1F5F7, 0x1F5F9, 0x229E,  // 0xF8
};

// The standard Macintosh glyph order from index 98 on (before it: .notdef, .null, the carriage return, then
// the printable ASCII characters from index 3).
const char16_t kMacGlyphs[160] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, 0x0141, 0x0142,
    0x0160, 0x0161, 0x017D, 0x017E, 0x00A6, 0x00D0, 0x00F0, 0x00DD, 0x00FD, 0x00DE, 0x00FE, 0x2212, 0x00D7,
    0x00B9, 0x00B2, 0x00B3, 0x00BD, 0x00BC, 0x00BE, 0x20A3, 0x011E, 0x011F, 0x0130, 0x015E, 0x015F, 0x0106,
    0x0107, 0x010C, 0x010D, 0x0111,
};

// Only the text is lowered, so the prefix must be given in lower case: "Wingdings 2" matches
// "wingdings 2", but a prefix with a capital could not match at all.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

const char16_t* codePage(uint8_t charset) {
    switch (charset) {
    case kEastEuropeCharset:
        return detail::kCp1250;
    case kRussianCharset:
        return detail::kCp1251;
    case kGreekCharset:
        return detail::kCp1253;
    case kTurkishCharset:
        return detail::kCp1254;
    case kHebrewCharset:
        return detail::kCp1255;
    case kArabicCharset:
        return detail::kCp1256;
    case kBalticCharset:
        return detail::kCp1257;
    case kVietnameseCharset:
        return detail::kCp1258;
    case kThaiCharset:
        return detail::kCp874;
    case kOemCharset:
        return detail::kCp437;
    // Any set without a case of its own is read as Western text, so the result is never null and
    // decodeText can index it unchecked.
    default:
        return detail::kCp1252;
    }
}

// glibc's names for the double-byte Windows code pages, by character set; nullptr for the others.
const char* farEastCodePage(uint8_t charset) {
    // The nullptr is also encodingFor's test for a single-byte set, so a set added here is routed
    // to decodeFarEast without further change.
    switch (charset) {
    case kShiftJisCharset:
        return "CP932";
    case kHangulCharset:
        return "CP949";
    case kJohabCharset:
        return "JOHAB";
    case kGb2312Charset:
        return "CP936";
    case kChineseBig5Charset:
        return "CP950";
    default:
        return nullptr;
    }
}

// One character at a time, so that each is known with the bytes it came from (a record's widths are given per
// byte). A sequence the code page does not hold, or a lead byte at the end, is one U+FFFD per byte.
void decodeFarEast(std::span<const uint8_t> bytes, const char* codePage, std::u32string& out,
                   std::vector<uint8_t>* bytesPer) {
    // The byte order is spelled out so that iconv writes no byte order mark and the four bytes can
    // be put together the same way on any host. If the code page is not available the loop still
    // runs, and each byte from 0x80 up becomes one U+FFFD.
    iconv_t cd = iconv_open("UTF-32LE", codePage);
    size_t k = 0;
    while (k < bytes.size()) {
        char32_t c = 0xFFFD;
        size_t used = 1;
        // ASCII bypasses iconv, so it survives a failed iconv_open.
        if (bytes[k] < 0x80) {
            c = bytes[k];
        } else if (cd != iconv_t(-1)) {
            uint8_t unit[4] = {};
            char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes.data() + k));
            // Two bytes are the longest character here, and the output has room for just one. In
            // CP932, 0x82 0xA0 gives U+3042 and uses both bytes; 0xB1 0x41 gives U+FF71 from the
            // first, then iconv stops for want of room and leaves 0x41 for the next round.
            size_t inLeft = std::min<size_t>(bytes.size() - k, 2);
            char* outPtr = reinterpret_cast<char*>(unit);
            size_t outLeft = sizeof unit;
            const size_t before = inLeft;
            iconv(cd, &in, &inLeft, &outPtr, &outLeft);
            // The return value is not consulted, because iconv also reports an error when it stops
            // after one good character. A full output unit and consumed input are the proof of
            // success; otherwise c and used keep their defaults, U+FFFD and one byte.
            if (outLeft == 0 && before > inLeft) {
                c = char32_t(unit[0]) | char32_t(unit[1]) << 8 | char32_t(unit[2]) << 16 |
                    char32_t(unit[3]) << 24;
                used = before - inLeft;
            }
            iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state after a failure
        }
        out.push_back(c);
        // The entries add up to bytes.size(), since used is at least 1 and never more than what is
        // left.
        if (bytesPer) bytesPer->push_back(uint8_t(used));
        k += used;
    }
    if (cd != iconv_t(-1)) iconv_close(cd);
}

} // namespace

TextEncoding encodingFor(uint8_t charset, std::string_view face) {
    // The numbered faces must be tested before plain "wingdings", which is a prefix of both and
    // would claim them.
    if (startsWithNoCase(face, "wingdings 2")) return TextEncoding::Wingdings2;
    if (startsWithNoCase(face, "wingdings 3")) return TextEncoding::Wingdings3;
    if (startsWithNoCase(face, "webdings")) return TextEncoding::Webdings;
    if (startsWithNoCase(face, "wingdings")) return TextEncoding::Wingdings;
    if (startsWithNoCase(face, "symbol")) return TextEncoding::Symbol;
    if (startsWithNoCase(face, "mt extra")) return TextEncoding::MtExtra;
    // Reached only when the face name settled nothing: an unfamiliar face in the symbol set is
    // read by the Symbol layout.
    if (charset == kSymbolCharset) return TextEncoding::Symbol;
    return farEastCodePage(charset) ? TextEncoding::FarEast : TextEncoding::CodePage;
}

bool keepsByteCodes(TextEncoding encoding) {
    return encoding == TextEncoding::Symbol || encoding == TextEncoding::MtExtra;
}

std::u32string decodeText(std::span<const uint8_t> bytes, uint8_t charset, std::string_view face,
                          std::vector<uint8_t>* bytesPer) {
    std::u32string out;
    // Enough for every encoding, as no character comes from less than one byte.
    out.reserve(bytes.size());
    if (bytesPer) bytesPer->clear();
    const TextEncoding encoding = encodingFor(charset, face);
    if (encoding == TextEncoding::FarEast) {
        decodeFarEast(bytes, farEastCodePage(charset), out, bytesPer);
        return out;
    }
    const char16_t* page = codePage(charset);
    auto layout = [](const auto& table, uint8_t b) -> char32_t {
        // In the Symbol layout byte 0x61 reads entry 0x41, U+03B1 (alpha). Byte 0x80 finds 0 there
        // and gives U+F080; byte 0x0A lies before the table and gives U+F00A without touching it.
        const char32_t c = b >= 0x20 ? char32_t(table[b - 0x20]) : 0;
        return c != 0 ? c : 0xF000 + b; // the private-use code a symbol font answers to
    };
    for (uint8_t b : bytes) {
        char32_t c = b;
        switch (encoding) {
        case TextEncoding::Symbol:
            c = layout(kSymbol, b);
            break;
        case TextEncoding::MtExtra:
            c = layout(detail::kMtExtra, b);
            break;
        case TextEncoding::Wingdings:
            c = layout(kWingdings, b);
            break;
        case TextEncoding::Wingdings2:
            c = layout(detail::kWingdings2, b);
            break;
        case TextEncoding::Wingdings3:
            c = layout(detail::kWingdings3, b);
            break;
        case TextEncoding::Webdings:
            c = layout(detail::kWebdings, b);
            break;
        case TextEncoding::CodePage:
        case TextEncoding::FarEast:
            // Byte 0x80 reads entry 0 and 0xFF entry 127; lower bytes keep the value c started
            // with.
            if (b >= 0x80) c = page[b - 0x80];
            break;
        }
        out.push_back(c);
    }
    // Every path through the loop above gives one character per byte.
    if (bytesPer) bytesPer->assign(out.size(), 1);
    return out;
}

// A symbol font's name is itself ordinary text, so the symbol set is swapped for the ANSI one:
// otherwise the S (0x53) of a name would come out as U+03A3, a Greek sigma. The empty face leaves
// the choice to the character set alone. A zero byte is decoded like any other, so the span must
// end before a terminator.
std::string decodeFaceName(std::span<const uint8_t> bytes, uint8_t charset) {
    std::string out;
    for (char32_t c : decodeText(bytes, charset == kSymbolCharset ? kAnsiCharset : charset, {}))
        appendUtf8(out, c);
    return out;
}

void appendUtf8(std::string& out, char32_t ch) {
    // Surrogates and values past U+10FFFF have no UTF-8 form; they are written as U+FFFD, so the
    // output stays well formed.
    if (ch >= 0x110000 || (ch >= 0xD800 && ch < 0xE000)) ch = 0xFFFD;
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | ch >> 6), out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC: its top 4 bits, then two groups of 6.
        out += char(0xE0 | ch >> 12), out += char(0x80 | (ch >> 6 & 0x3F)), out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xF0 | ch >> 18), out += char(0x80 | (ch >> 12 & 0x3F));
        out += char(0x80 | (ch >> 6 & 0x3F)), out += char(0x80 | (ch & 0x3F));
    }
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    size_t k = 0;
    while (k < text.size()) {
        const auto lead = static_cast<unsigned char>(text[k]);
        size_t extra = 0;
        char32_t c = lead, least = 0;
        // The lead byte sets how many continuation bytes follow and the least value that needs
        // that length. 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards only values
        // past Unicode, so they match no branch.
        if (lead >= 0xC2 && lead < 0xE0)
            extra = 1, c = lead & 0x1F, least = 0x80;
        else if (lead >= 0xE0 && lead < 0xF0)
            extra = 2, c = lead & 0x0F, least = 0x800;
        else if (lead >= 0xF0 && lead < 0xF5)
            extra = 3, c = lead & 0x07, least = 0x10000;
        // A stray continuation byte (0x80 to 0xBF) has no extra bytes either and fails here.
        bool ok = lead < 0x80 || extra > 0;
        for (size_t i = 1; ok && i <= extra; ++i) {
            ok = k + i < text.size() && (static_cast<unsigned char>(text[k + i]) & 0xC0) == 0x80;
            if (ok) c = c << 6 | (static_cast<unsigned char>(text[k + i]) & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are not well formed.
        ok = ok && c >= least && c < 0x110000 && !(c >= 0xD800 && c < 0xE000);
        out.push_back(ok ? c : char32_t(0xFFFD));
        // A failure skips only the lead byte, so a good character after a broken one is not
        // swallowed: E2 82 41 gives U+FFFD twice, then A.
        k += ok ? extra + 1 : 1;
    }
    return out;
}

// Maps a glyph index to its character, trusting the standard order only for three known faces; 0
// means that the character is not known.
char32_t glyphIndexCharacter(std::string_view face, uint16_t index) {
    std::string name;
    for (char c : face)
        name.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    // The longest style comes first: with " italic" ahead of it, "arial bold italic" would be cut
    // to "arial bold" and miss the comparison below. At most one style is removed.
    for (std::string_view style : {" bold italic", " italic", " bold"})
        if (name.size() > style.size() && name.ends_with(style)) {
            name.resize(name.size() - style.size());
            break;
        }
    // The whole name must match, unlike the prefixes in encodingFor, so "arial narrow" gives 0.
    if (name != "arial" && name != "times new roman" && name != "courier new") return 0;
    if (index < 3) return 0;
    // Index 3 is the space and 36 is 'A' (36 - 3 + 0x20 = 65); 97, the last here, is '~'. Index 98
    // then reads the first table entry, U+00C4, and 257 the last.
    if (index < 98) return char32_t(index - 3 + 0x20);
    return index < 98 + 160 ? char32_t(kMacGlyphs[index - 98]) : 0;
}

} // namespace orvane::pictures::wmf
