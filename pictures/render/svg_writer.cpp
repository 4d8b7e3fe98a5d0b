/*
 * Gathers SVG text in a buffer and hands it to the sink in pieces of about 64 KB. Numbers,
 * colours, escaped characters and base64 all end in that one buffer, so they come out in call
 * order. A failed sink is remembered and not called again; callers may go on writing and ask
 * failed() at the end.
 */
#include "pictures/render/svg_writer.h"

#include "pictures/export/png_file.h"

#include <charconv>
#include <cmath>

namespace orvane::pictures::render {

bool SvgWriter::flush() {
    if (!buffer_.empty() && !failed_) {
        failed_ = !sink_(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer_.data()), buffer_.size()));
        written_ += buffer_.size();
    }
    // Cleared after a failure too, so a long document does not pile up in memory.
    buffer_.clear();
    return !failed_;
}

void appendNumber(std::string& out, double v) {
    // SVG has no notation for infinity or NaN.
    if (!std::isfinite(v)) v = 0;
    v = std::round(v * 1000) / 1000;
    // -0.0004 rounds to -0, which equals 0 and is replaced by it.
    if (v == 0) v = 0; // no "-0"
    char digits[48];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 3);
    // A number too long for the 48 characters is written as 0.
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    char* last = end;
    // Three decimals are always present, so this stops at the point at the latest: 100.000 becomes
    // 100 and 2.500 becomes 2.5.
    while (last > digits && last[-1] == '0')
        --last;
    if (last > digits && last[-1] == '.') --last;
    out.append(digits, size_t(last - digits));
}

SvgWriter& SvgWriter::color(uint32_t rgb) {
    static const char hex[] = "0123456789abcdef";
    char out[7] = {'#'};
    // Takes four bits at a time from bit 23 down: 0x12AB3C gives #12ab3c.
    for (int k = 0; k < 6; ++k)
        out[1 + k] = hex[rgb >> (20 - 4 * k) & 0xF];
    return *this << std::string_view(out, 7);
}

SvgWriter& SvgWriter::text(std::u32string_view chars) {
    for (char32_t ch : chars) {
        switch (ch) {
        case U'<':
            *this << "&lt;";
            continue;
        case U'>':
            *this << "&gt;";
            continue;
        case U'&':
            *this << "&amp;";
            continue;
        case U'"':
            *this << "&quot;";
            continue;
        default:
            break;
        }
        const bool allowed = ch == 0x9 || ch == 0xA || ch == 0xD || (ch >= 0x20 && ch < 0xD800) ||
                             (ch >= 0xE000 && ch < 0xFFFE) || (ch >= 0x10000 && ch < 0x110000);
        if (!allowed) ch = 0xFFFD;
        // UTF-8 by hand, one to four bytes: U+20AC becomes E2 82 AC.
        if (ch < 0x80) {
            buffer_ += char(ch);
        } else if (ch < 0x800) {
            buffer_ += char(0xC0 | ch >> 6), buffer_ += char(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            buffer_ += char(0xE0 | ch >> 12), buffer_ += char(0x80 | (ch >> 6 & 0x3F));
            buffer_ += char(0x80 | (ch & 0x3F));
        } else {
            buffer_ += char(0xF0 | ch >> 18), buffer_ += char(0x80 | (ch >> 12 & 0x3F));
            buffer_ += char(0x80 | (ch >> 6 & 0x3F)), buffer_ += char(0x80 | (ch & 0x3F));
        }
    }
    if (buffer_.size() >= kPiece) flush();
    return *this;
}

bool SvgWriter::png(const Image& image) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    *this << "data:image/png;base64,";
    // The encoder's pieces, three bytes to four characters; what does not fill a group waits for the next.
    uint8_t held[3];
    size_t heldCount = 0;
    auto group = [&](const uint8_t* b, size_t n) {
        const uint32_t v = uint32_t(b[0]) << 16 | (n > 1 ? uint32_t(b[1]) << 8 : 0) | (n > 2 ? b[2] : 0);
        buffer_ += alphabet[v >> 18 & 63];
        buffer_ += alphabet[v >> 12 & 63];
        buffer_ += n > 1 ? alphabet[v >> 6 & 63] : '=';
        buffer_ += n > 2 ? alphabet[v & 63] : '=';
    };
    const ByteSink encode = [&](std::span<const uint8_t> piece) {
        size_t k = 0;
        // Completes a group begun by the previous piece. Pieces of 4 and 5 bytes encode 3 and hold
        // 1, then take 2 to fill it and encode the last 3.
        while (heldCount > 0 && heldCount < 3 && k < piece.size())
            held[heldCount++] = piece[k++];
        if (heldCount == 3) group(held, 3), heldCount = 0;
        for (; k + 3 <= piece.size(); k += 3)
            group(piece.data() + k, 3);
        for (; k < piece.size(); ++k)
            held[heldCount++] = piece[k];
        if (buffer_.size() >= kPiece) flush();
        return !failed_;
    };
    const Status status = writePng(image, encode);
    // Padding may stand only at the very end: one byte left gives two characters and "==".
    if (heldCount > 0) group(held, heldCount);
    return status.ok() && !failed_;
}

} // namespace orvane::pictures::render
