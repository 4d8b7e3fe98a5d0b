// The pixel stage for OS/2's Huffman 1D bitmaps: the fax code of ITU-T T.4 (modified Huffman), one row at a
// time, each row alternating white and black runs starting with white. White is colour table entry 0 and
// black entry 1, as OS/2 writes them. EOL codes (with any zero fill before them) may stand between rows.
// Rows the data never reaches are left transparent, like the pixels a run-length bitmap skips.

#include "pictures/dib_stages.h"

#include <algorithm>
#include <vector>

namespace orvane::pictures::dib {

namespace {

// Decodes fax-style run-length codes into 32-bit pixels, filling the output from its bottom row
// up. The code strings are expanded once into two lookup tables, one per colour, so that decoding
// a run takes one 13-bit peek and one skip. unpackHuffman drives a BitReader over the data, asks
// skipEol about line ends before it looks up a code, and paints runs from the first two palette
// entries. Pixels it gets no run for are set to 0, and the caller learns of them through a flag.
struct Code {
    const char* bits;
    int run;
};

// ITU-T T.4, tables 2 and 3: terminating codes 0..63, then make-up codes.
constexpr Code kWhite[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},         {"1011", 4},
    {"1100", 5},         {"1110", 6},         {"1111", 7},         {"10011", 8},        {"10100", 9},
    {"00111", 10},       {"01000", 11},       {"001000", 12},      {"000011", 13},      {"110100", 14},
    {"110101", 15},      {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},     {"0101000", 24},
    {"0101011", 25},     {"0010011", 26},     {"0100100", 27},     {"0011000", 28},     {"00000010", 29},
    {"00000011", 30},    {"00011010", 31},    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},
    {"00010100", 35},    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},    {"00101101", 44},
    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},    {"00001011", 48},    {"01010010", 49},
    {"01010011", 50},    {"01010100", 51},    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},
    {"01011000", 55},    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},    {"11011", 64},
    {"10010", 128},      {"010111", 192},     {"0110111", 256},    {"00110110", 320},   {"00110111", 384},
    {"01100100", 448},   {"01100101", 512},   {"01101000", 576},   {"01100111", 640},   {"011001100", 704},
    {"011001101", 768},  {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

// No code is the start of another within a colour, so two codes cannot claim the same table slot.
// Runs below 64 are terminating codes; multiples of 64 are make-up codes, whose length adds to the
// code that follows.
constexpr Code kBlack[] = {
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// Make-up codes past 1728, the same for both colours.
constexpr Code kExtended[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// Sets the table size, 8192 slots per colour. A longer code would make the shift by kPeek - len
// negative.
constexpr int kPeek = 13; // the longest code

// For each colour, every 13-bit window maps to (code length << 16 | run), or 0 where no code starts.
struct Tables {
    // Index 0 is white and 1 is black, matching the colour variable and the colours array in
    // unpackHuffman.
    std::vector<uint32_t> colour[2];
    Tables() {
        for (int c = 0; c < 2; ++c) {
            colour[c].assign(size_t(1) << kPeek, 0);
            auto add = [&](const Code& code) {
                uint32_t value = 0;
                int len = 0;
                for (const char* p = code.bits; *p; ++p, ++len)
                    value = value << 1 | uint32_t(*p == '1');
                // A code shorter than the window owns every slot that begins with its bits,
                // whatever follows. Black "11" has value 3 and length 2, so it fills 2048 slots
                // from 3 << 11 = 6144 up to 8191.
                const uint32_t first = value << (kPeek - len), count = uint32_t(1) << (kPeek - len);
                for (uint32_t i = 0; i < count; ++i)
                    colour[c][first + i] = uint32_t(len) << 16 | uint32_t(code.run);
            };
            if (c == 0)
                for (const Code& code : kWhite)
                    add(code);
            else
                for (const Code& code : kBlack)
                    add(code);
            // Added on both passes, since a long run of either colour may use these codes.
            for (const Code& code : kExtended)
                add(code);
        }
    }
};

const Tables& tables() {
    // Built on the first call and then shared read-only; C++ makes this initialisation happen once
    // even when several threads arrive together.
    static const Tables t;
    return t;
}

// Reads bits from the top of each byte down, without owning the bytes. The position stays within 0
// and the total bit count.
class BitReader {
  public:
    explicit BitReader(std::span<const uint8_t> data) : data_(data) {}
    // Cannot wrap below zero, because skip clamps the position to the end.
    size_t left() const { return data_.size() * 8 - pos_; }
    // The next n bits (n <= 16), zeros past the end.
    uint32_t peek(int n) const {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            const size_t bit = pos_ + size_t(i);
            // The byte 0xB0 gives 1, 0, 1, 1 for its first four bits, so peek(4) returns 11. The
            // zeros supplied past the end let a short last code be looked up with a full 13-bit
            // window.
            const uint32_t b = bit / 8 < data_.size() ? (data_[bit / 8] >> (7 - bit % 8)) & 1 : 0;
            v = v << 1 | b;
        }
        return v;
    }
    void skip(size_t n) { pos_ = std::min(pos_ + n, data_.size() * 8); }

  private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// Skips an EOL (eleven or more zeros, then a one) if one is next; tells whether it did.
bool skipEol(BitReader& in) {
    // The run codes here start with at most seven zeros, so eleven cannot be the beginning of a
    // run.
    if (in.peek(11) != 0) return false;
    size_t zeros = 0;
    // Counts real bits, unlike the peek above, whose zeros may come from past the end. With fewer
    // than eleven zeros left in the data, they are consumed and the answer is false.
    while (in.left() > 0 && in.peek(1) == 0) {
        in.skip(1);
        ++zeros;
    }
    // Steps over the closing one; at the end of the data this does nothing.
    in.skip(1);
    return zeros >= 11;
}

} // namespace

// Returns false when it meets a bit pattern that starts no code; data that merely runs out can
// still return true. out must have room for width times height pixels, and all of them are
// written. unset reports whether some were left transparent.
bool unpackHuffman(const Header& h, const Palette& palette, std::span<const uint8_t> bits, uint32_t* out,
                   bool& unset) {
    const Tables& t = tables();
    const uint32_t colours[2] = {palette.colors[0], palette.colors[1]};
    BitReader in(bits);
    unset = false;
    int y = 0;
    bool ok = true;
    for (; y < h.height && in.left() > 0; ++y) {
        // Several EOLs may stand in a row. The loop ends because each true answer has consumed at
        // least eleven bits.
        while (skipEol(in)) {
        }
        // The first row in the data is the bottom one: with a height of 10, y = 0 writes row 9.
        uint32_t* row = out + size_t(h.height - 1 - y) * size_t(h.width);
        int x = 0, colour = 0;
        while (x < h.width) {
            if (in.left() == 0 || skipEol(in)) break; // a row cut short ends at the data or an EOL
            const uint32_t entry = t.colour[colour][in.peek(kPeek)];
            // A valid entry is non-zero even for a run of 0, as its length sits in the upper half:
            // white 0 is 8 << 16.
            if (entry == 0) {
                ok = false;
                break;
            }
            in.skip(entry >> 16);
            const int run = int(entry & 0xFFFF);
            // A run longer than the rest of the row is cut there: 10 pixels with 3 left paint 3,
            // which keeps the fill inside the row.
            const int put = std::min(run, h.width - x);
            std::fill(row + x, row + x + put, colours[colour]);
            x += put;
            if (run < 64) colour ^= 1; // a terminating code ends this colour's run
        }
        // Clears what the runs did not reach; for a full row the range is empty.
        std::fill(row + x, row + h.width, 0u);
        unset = unset || x < h.width;
        if (!ok) {
            // The row with the bad code is already finished, so the loop below must start at the
            // next one, or it would wipe the pixels decoded before the error.
            ++y;
            break;
        }
    }
    // Reached with rows left over when the data ran out or a bad code stopped decoding. The
    // caller's buffer need not be cleared beforehand.
    for (; y < h.height; ++y) {
        unset = true;
        uint32_t* row = out + size_t(h.height - 1 - y) * size_t(h.width);
        std::fill(row, row + h.width, 0u);
    }
    return ok;
}

} // namespace orvane::pictures::dib
