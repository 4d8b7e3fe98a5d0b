#pragma once
// SVG text as it is written: buffered into the sink in pieces, numbers in their shortest form, characters
// escaped for XML, and embedded PNGs as base64 streamed from the encoder. Counts what it wrote, which the
// work budget charges.

#include "pictures/export/byte_sink.h"
#include "pictures/picture.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::pictures::render {

// A coordinate appended in its shortest form: at most three decimals, no trailing zeros.
void appendNumber(std::string& out, double v);

class SvgWriter {
  public:
    explicit SvgWriter(const ByteSink& sink) : sink_(sink) {}
    ~SvgWriter() { flush(); }
    SvgWriter(const SvgWriter&) = delete;
    SvgWriter& operator=(const SvgWriter&) = delete;

    SvgWriter& operator<<(std::string_view text) {
        buffer_ += text;
        if (buffer_.size() >= kPiece) flush();
        return *this;
    }
    SvgWriter& operator<<(char c) {
        buffer_ += c;
        return *this;
    }
    SvgWriter& operator<<(int v) { return *this << std::string_view(std::to_string(v)); }
    SvgWriter& num(double v) {
        appendNumber(buffer_, v);
        return *this;
    }
    // "#rrggbb" for a 0x00RRGGBB colour.
    SvgWriter& color(uint32_t rgb);
    // Characters as XML character data (or an attribute's value): markup escaped, those XML cannot hold
    // (controls, surrogates, U+FFFE and U+FFFF) as U+FFFD.
    SvgWriter& text(std::u32string_view chars);
    // The image as an opaque (or, when alpha, a transparent) PNG in a data: URL's base64.
    bool png(const Image& image);

    bool flush();
    bool failed() const { return failed_; }
    uint64_t written() const { return written_ + buffer_.size(); }

  private:
    static constexpr size_t kPiece = 1 << 16;
    const ByteSink& sink_;
    std::string buffer_;
    uint64_t written_ = 0;
    bool failed_ = false;
};

} // namespace orvane::pictures::render
