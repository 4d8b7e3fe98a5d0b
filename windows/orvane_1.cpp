/*
 * Builds the main window from a settings block and a control table, then ties its events to
 * members by control name. The constructor only connects; load, run once before the first show,
 * centres the windows and fills Combo1. Browsing and picture events go to members defined in the
 * sibling sources, where Label1 holds the current path, while About and Exit act here through the
 * shared window model.
 */
#include "windows/orvane_1.h"

#include "forms/controls.h"
#include "forms/window_model.h"
#include "windows/icons.h"
#include "windows/orvane_2.h"
#include "windows/orvane_4.h"

namespace orvane::windows {

namespace {
using namespace forms;

// The fixed frame and the missing maximise button keep the size constant, so the table's
// coordinates need no recomputing. The lowest control, Label1, ends at 4200 + 255 = 4455, against
// a height of 4560.
constexpr FormSettings settings{
    .title = " Orvane : Windows' Images Viewer",
    .frame = Frame::FixedSingle,
    .maxButton = false,
    .left = 1875,
    .top = 1560,
    .width = 5175,
    .height = 4560,
    .backColor = 0x808080,
};

constexpr Font italicBold{.name = "MS Sans Serif", .points = 8.25, .bold = true, .italic = true};

// clang-format off
constexpr Control controls[] = {
    //            name        left  top   width height text        tab
    button(      "Command1",  240,  240,  855,  255,  "&View",     0),
    button(      "Command2", 1200,  240,  855,  255,  "&Copy",     9),
    button(      "Command4", 2160,  240,  855,  255,  "Pain&t",    1),
    button(      "Command5", 3120,  240,  855,  255,  "&About",    2),
    button(      "Command7", 4080,  240,  855,  255,  "&Exit",     3),
    pickList(    "Combo1",    360,  960, 1815,  315,               10).named("Picture type"),
    fileList(    "File1",     360, 1320, 1815, 1200,               5).withPattern("*.bmp;*.dib;*.ico;*.wmf").named("Files"),
    folderList(  "Dir1",      360, 2640, 1815,  930,               4).named("Folders"),
    driveList(   "Drive1",    360, 3600, 1815,  315,               6).named("Drives"),
    pictureDisplay("Image1", 2400,  840, 2535, 2415).bordered().named("Preview"),
    pictureDisplay("Image2", 2640, 3360,  495,  495).bordered().named("Icon-size preview"),
    checkBox(    "Check1",   3240, 3360, 1335,  495,  "  Icon Size", 7).back(0x808080).fore(0xFFFFFF).withFont(italicBold),
    label(       "Label1",    240, 4200, 4695,  255,  "",          8).fore(0xFFFFFF),
    //            name        x1    y1    x2    y2
    line(        "Line4",     120,  120, 5040,  120).color(0x000000),
    line(        "Line1",     120,  120,  120,  600).color(0x000000),
    line(        "Line3",     120,  600, 5040,  600).color(0xC0C0C0),
    line(        "Line2",    5040,  600, 5040,  120).color(0xC0C0C0),
    line(        "Line5",     120,  720, 5040,  720).color(0x000000),
    line(        "Line6",     120,  720,  120, 4080),
    line(        "Line7",    5040, 4080,  120, 4080).color(0xC0C0C0),
    line(        "Line8",    5040,  720, 5040, 4080).color(0xC0C0C0),
    line(        "Line12",    240,  840, 2280,  840).color(0xC0C0C0),
    line(        "Line10",    240,  840,  240, 3960).color(0xC0C0C0),
    line(        "Line9",     240, 3960, 2280, 3960),
    line(        "Line11",   2280, 3960, 2280,  840),
};
// clang-format on

// Puts a window's outer frame 10 twips from the screen's left and top edges.
void PutInCorner(Form& window) {
    window.setFrameLeft(10);
    window.setFrameTop(10);
}

} // namespace

// The base class takes the table first, so each name used here, and in connectBrowsing, must match
// one there.
orvane_1::orvane_1() : Form(settings, controls, programIcon()) {
    onClick("Command5", [this] { Command5_Click(); });
    onClick("Command7", [this] { Command7_Click(); });
    connectBrowsing();
    // openFile comes through here too when its selection moves the row; it calls File1_Click
    // itself only if the row was already current.
    onClick("File1", [this] { File1_Click(); });
    onClick("Command1", [this] { Command1_Click(); });
    onClick("Command2", [this] { Command2_Click(); });
    onClick("Command4", [this] { Command4_Click(); });
}

void orvane_1::load() {
    forms::CenterOnScreen<orvane_1>();
    forms::CenterOnScreen<orvane_4>();
    // The five types are added without clearing Combo1 first, which is why load must run just
    // once.
    fillTypeList();
}

// Positioning comes before showing, so the window does not appear at its stored 885, 495 and then
// jump. One that is already open moves back to the corner and keeps its current title.
void orvane_1::Command5_Click() {
    // Referring to the About window makes it when it is absent.
    PutInCorner(forms::windows().refer<orvane_2>());
    forms::windows().show<orvane_2>();
}

void orvane_1::Command7_Click() {
    forms::windows().endProgram();
}

} // namespace orvane::windows
