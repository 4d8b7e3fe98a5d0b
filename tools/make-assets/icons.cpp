#include "icons.h"

#include "formats.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace orvane::make_assets {

namespace {

using PixelMap = std::array<std::string_view, 32>;

// One letter a pixel. Letters name the standard colours by their index; a blank ' ' is the transparent
// ground, shown only where the map asks for it.
constexpr int colourOf(char c) {
    switch (c) {
    case 'K':
        return 0; // black
    case 'N':
        return 4; // navy
    case 'T':
        return 6; // teal
    case 'L':
        return 7; // light grey
    case 'D':
        return 8; // dark grey
    case 'B':
        return 12; // blue
    case 'C':
        return 14; // cyan
    case '.':
        return 15; // white
    default:
        return -1;
    }
}

// Brow, lashes, a black upper lid and a grey lower one, a blue iris with a teal ring around the pupil and
// the light caught at its upper right. Kept opaque: the About window shows it on grey, title bars on any
// colour.
constexpr PixelMap eye = {
    "................................", "................................",
    "................................", "................................",
    "................................", "...........DDKKKKKKDD...........",
    "........DKKKKKKKKKKKKKKD........", "......DKKKKD........DKKKKD......",
    "....DKKD................DKKD....", "...DD......................DD...",
    ".......K...K........K...K.......", "........K...K.K..K.K...K........",
    ".........K..KKKKKKKK..K.........", ".........KKKKKKKKKKKKKK.........",
    ".......KKKKKNNNBBNNNKKKKK.......", ".....KKKKK.NNBBBBBBNN.KKKKK.....",
    ".....KKK...NBTTTTTTBN...KKK.....", "....KKL...NBBTTKK..BBN...LKK....",
    "...KKLL...NBTTKKKK.TBN...LLKK...", "...KKLL...NBTTKKKKTTBN...LLKK...",
    "...DDDL...NBTTKKKKTTBN...LDDD...", "....DDD...NBTTKKKKTTBN...DDD....",
    "......DD...NBTTTTTTBN...DD......", ".......DDDDNBBBTTBBBNDDDD.......",
    ".........DDDNNBBBBNNDDD.........", "............DDDDDDDD............",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
};

// A brush-stroke tick: a short stroke down to the right, then a long one rising to the upper right,
// thickest where they meet.
constexpr PixelMap tick = {
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                           KK   ",
    "                          KKK   ", "                         KKK    ",
    "                        KKKK    ", "                       KKKK     ",
    "                       KKK      ", "                      KKKK      ",
    "                     KKKK       ", "                    KKKK        ",
    "                   KKKKK        ", "                  KKKKK         ",
    "   KKK           KKKKK          ", "   KKKK         KKKKKK          ",
    "   KKKKK        KKKKK           ", "    KKKKK      KKKKK            ",
    "     KKKKK    KKKKK             ", "      KKKKK  KKKKKK             ",
    "      KKKKKKKKKKKK              ", "       KKKKKKKKKK               ",
    "        KKKKKKKKK               ", "         KKKKKKK                ",
    "          KKKKK                 ", "          KKKKK                 ",
    "                                ", "                                ",
    "                                ", "                                ",
};

std::vector<uint8_t> iconFrom(const PixelMap& map) {
    IndexedImage image{32, 32, {}};
    std::vector<bool> transparent;
    for (std::string_view row : map) {
        if (row.size() != 32) throw std::logic_error("an icon row is 32 pixels wide");
        for (char c : row) {
            const bool clear = c == ' ';
            const int colour = clear ? 0 : colourOf(c);
            if (colour < 0) throw std::logic_error("an icon pixel names no colour");
            image.pixels.push_back(static_cast<uint8_t>(colour));
            transparent.push_back(clear);
        }
    }
    return encodeIcon16(image, transparent);
}

} // namespace

std::vector<uint8_t> eyeIcon() {
    return iconFrom(eye);
}
std::vector<uint8_t> tickIcon() {
    return iconFrom(tick);
}

} // namespace orvane::make_assets
