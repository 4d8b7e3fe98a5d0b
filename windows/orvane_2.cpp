/*
 * Shows the program's credits beside a portrait, with one button to leave and one to open the
 * support window. The constructor fills the two picture boxes from the shared decoded pictures and
 * connects the events. Clicking the portrait only changes the title bar, while the buttons work
 * through the window model, which makes and discards windows by type.
 */
#include "windows/orvane_2.h"

#include "forms/controls.h"
#include "forms/window_model.h"
#include "windows/icons.h"
#include "windows/orvane_4.h"

namespace orvane::windows {

namespace {
using namespace forms;

// Without a control box, Command1 is the way out that the window itself offers. The stored left
// and top give way to the corner position when orvane_1 opens the window.
constexpr FormSettings settings{
    .title = "About Orvane by Tesmar...",
    .frame = Frame::FixedSingle,
    .controlBox = false,
    .minButton = false,
    .maxButton = false,
    .left = 885,
    .top = 495,
    .width = 6030,
    .height = 4230,
    .backColor = 0x808080,
};

// A point is 20 twips, so 24 points take 480 of Label1's height of 495; a larger size would need a
// taller label.
constexpr Font nameFont{.name = "Weathered SF", .points = 24, .bold = true};
constexpr Font creditFont{.name = "MS Sans Serif", .points = 9.75, .bold = true};
constexpr Font backFont{.name = "FZ UNIQUE 10 EX", .points = 9.75, .bold = true};
constexpr Font whyNotFont{.name = "Wide Latin", .points = 12, .bold = true};

// clang-format off
constexpr Control controls[] = {
    //          name        left  top   width height text                    tab
    pictureBox("Picture1", 3360,  120, 2490, 3960,                          0).back(0xFFFFFF).named("Portrait"),
    label(     "Label1",   1080,  360, 1695,  495, "Orvane",                1).withFont(nameFont).fore(0xFFFFFF),
    label(     "Label2",   1080, 1560, 1215,  255, "October 1997",          2),
    label(     "Label3",    840, 1200, 1695,  255, "by Tesmar Ilvan",       3).withFont(creditFont),
    label(     "Label4",    480, 3840, 2295,  255, "\u00A9 1997 Tesmar Ilvan", 4),
    label(     "Label5",    720, 2040, 1815,  255, "27 Kestrel Lane",       5),
    label(     "Label6",    480, 2280, 2295,  255, "KL-4417 Calvessa",      6),
    label(     "Label7",   1200, 2520,  855,  255, "KALDIA",                7).fore(0x00FFFF),
    button(    "Command1",  480, 2880, 2295,  375, "Go &Back...",           8).withFont(backFont),
    pictureBox("Picture2",  480,  360,  480,  480,                          9).back(0x808080).named("Program icon"),
    // Enter presses it wherever the focus is but on another button.
    button(    "Command2",  480, 3360, 2295,  375, "Why not?",             10).withFont(whyNotFont).defaultButton(),
    //          name        x1    y1    x2    y2
    line(      "Line1",     360,  240, 2880,  240).color(0xC0C0C0),
    line(      "Line2",     360,  240,  360,  960).color(0xC0C0C0),
    line(      "Line3",     360,  960, 2880,  960),
    line(      "Line4",    2880,  240, 2880,  960),
};
// clang-format on

} // namespace

// The pictures can be set here because the base class has already made both boxes. They are shared
// pointers to pictures decoded once, so reopening the window does not decode them again; a null
// one is passed on unchecked.
orvane_2::orvane_2() : Form(settings, controls, programIcon()) {
    control<PictureBox>("Picture1")->setPicture(portraitPicture());
    control<PictureBox>("Picture2")->setPicture(eyePicture());
    onClick("Picture1", [this] { Picture1_Click(); });
    onDoubleClick("Picture1", [this] { Picture1_DblClick(); });
    onClick("Command1", [this] { Command1_Click(); });
    onClick("Command2", [this] { Command2_Click(); });
}

// The length is passed along with the pointer, so the title need not end in a zero byte.
void orvane_2::Picture1_Click() {
    // Back to the stored title.
    setWindowTitle(QString::fromUtf8(settings.title.data(), qsizetype(settings.title.size())));
}

// This title lasts until a single click restores the stored one or the window is discarded.
void orvane_2::Picture1_DblClick() {
    setWindowTitle(QStringLiteral("Mou leipeis..."));
}

// Discarding rather than hiding means the next opening builds a new window with the stored title.
// It stays the last statement, since the window is dropped from inside its own handler.
void orvane_2::Command1_Click() {
    forms::windows().discard<orvane_2>();
}

// This window stays open behind the request. No position is set here, as orvane_1's load has
// already dealt with centring orvane_4.
void orvane_2::Command2_Click() {
    forms::windows().show<orvane_4>();
}

} // namespace orvane::windows
