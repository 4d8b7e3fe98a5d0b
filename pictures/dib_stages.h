#pragma once
// The DIB decoder's stages, in the order they run: info header (with its masks), colour table, pixels.
// Each stage takes what the one before produced; the first failure ends the decode.

#include "pictures/codecs.h"
#include "pictures/dib_info.h"
#include "pictures/picture.h"
#include "pictures/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orvane::pictures::dib {

using Compression = DibCompression;
using Masks = DibMasks;

struct Header {
    DibInfo info;                               // the info pass's reading, as stored
    Compression compression = Compression::Rgb; // the info's compression, known to this decoder
    // The picture's size: height counts rows, always positive (an icon's without its AND mask), and
    // topDown() tells their order.
    int width = 0;
    int height = 0;
    Masks masks; // meaningful for Bitfields and AlphaBitfields

    bool os2() const { return info.kind == DibHeaderKind::Os2; } // 16..64 bytes, not 40
    bool topDown() const { return info.topDown(); }
};

// The header stage, on the info pass's reading; forIcon halves the height (XOR and AND mask together) and
// allows what icons use.
Result<Header> readHeader(std::span<const uint8_t> dib, bool forIcon = false);

// The 256-entry lookup table every paletted depth indexes; entries the file does not give are black.
struct Palette {
    std::array<uint32_t, 256> colors;
    size_t count = 0; // entries the file actually gave (at most 256 used)
};

// The colour table stage: up to `available` entries from tableOffset (fewer when the file holds fewer).
Palette readPalette(std::span<const uint8_t> dib, const Header& header, uint64_t available);

// Bytes a stored row takes: rows are padded to 4 bytes.
uint64_t rowStride(const Header& header);

// Run-length or Huffman data, whose length only decoding tells.
bool compressed(const Header& header);
// Bytes uncompressed bits take, the last row's padding left out.
uint64_t uncompressedBytes(const Header& header);

// The pixel stage. `bits` starts at the first pixel byte and runs to the end of the data.
Result<Image> decodeBits(const Header& header, const Palette& palette, std::span<const uint8_t> bits,
                         const Codecs& codecs);

// Uncompressed pixels straight into out (width * height, top-down). Returns whether any pixel has alpha.
bool unpackRgb(const Header& header, const Palette& palette, std::span<const uint8_t> bits, uint32_t* out);
bool unpackBitfields(const Header& header, std::span<const uint8_t> bits, uint32_t* out);
bool unpack64(const Header& header, std::span<const uint8_t> bits, uint32_t* out);

// Run-length pixels (RLE4, RLE8, OS/2 RLE24). Returns whether any pixel was left unset (transparent).
bool unpackRle(const Header& header, const Palette& palette, std::span<const uint8_t> bits, uint32_t* out);

// OS/2 Huffman 1D. Returns false when the code stream is corrupt; unset tells whether some pixels were
// never reached (left transparent).
bool unpackHuffman(const Header& header, const Palette& palette, std::span<const uint8_t> bits, uint32_t* out,
                   bool& unset);

std::string compressionName(uint32_t code, bool os2);

Error corrupt(std::string message);
Error truncated();

} // namespace orvane::pictures::dib
