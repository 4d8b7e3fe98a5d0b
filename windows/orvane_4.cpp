#include "windows/orvane_4.h"

#include "forms/window_model.h"
#include "windows/icons.h"

namespace orvane::windows {

namespace {
using namespace forms;

constexpr FormSettings settings{
    .title = "Why not pay a little money if you like this program?",
    .frame = Frame::FixedDouble,
    .minButton = false,
    .maxButton = false,
    .left = 1095,
    .top = 1485,
    .width = 6615,
    .height = 2310,
    .backColor = 0x808080,
};

// The 14 blanks indent the first line; the 187 after the request push the signature onto a later line,
// away from the left edge, however the label happens to wrap.
constexpr std::string_view message =
    "              "
    "If you like Orvane and use it often, please think of sending me a little money. Orvane is shareware: "
    "you may keep it, use it and give it to your friends for free, and it will never nag you or stop "
    "working. But it took me many long evenings to write, and a small sum from each happy user is what "
    "keeps those evenings going. Five dollars, a few pounds or whatever you can spare is plenty; my address "
    "is in the About window. Add a line or two on which pictures you look at and what you would like to see "
    "next: I answer every letter. Thank you, and forgive any misunderstandings..."
    "                                                                                           "
    "                                                                                                "
    "Yours, Tesmar...";

// clang-format off
constexpr Control controls[] = {
    //      name        left  top   width height text     tab
    button("Command1", 6000, 1800,  495,  375,  "OK!",    0),
    label( "Label1",    120,  120, 6375, 2055,  message,  1).fore(0xFF0000).multiLine(),
};
// clang-format on

} // namespace

const std::string_view supportMessage = message;

orvane_4::orvane_4() : Form(settings, controls, supportIcon()) {
    onClick("Command1", [this] { Command1_Click(); });
}

void orvane_4::Command1_Click() {
    forms::windows().discard<orvane_4>();
}

} // namespace orvane::windows
