#pragma once
// A window as data: the form's stored settings and one row per control, in twips.
//
// How to declare a window (see windows/orvane_1.cpp for a full one):
//
//     const FormSettings settings{.title = "Title", .frame = Frame::FixedSingle, .left = 1875, .top = 1560,
//                                 .width = 5175, .height = 4560, .backColor = 0x808080};
//     const Control controls[] = {
//         button("Command1", 240, 240, 855, 255, "&View", 0),
//         label("Label1", 240, 4200, 4695, 255, "", 8).fore(0xFFFFFF),
//         line("Line4", 120, 120, 5040, 120).color(0x000000),
//     };
//     class MyWindow : public Form { public: MyWindow() : Form(settings, controls) {} };
//
// then reach a control as `control<QPushButton>("Command1")`. Positions are relative to the client area;
// a left/top/width/height quadruple for every kind but the line, which takes its two end points.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane::forms {

using Twips = int;
constexpr int twipsPerPixel = 15; // at 96 logical dpi; Qt scales logical pixels for other screens

// Twips to logical pixels, rounding down so that small negative positions stay off the screen's edge.
constexpr int toPixels(Twips t) {
    return t >= 0 ? t / twipsPerPixel : -((-t + twipsPerPixel - 1) / twipsPerPixel);
}
constexpr Twips toTwips(int px) {
    return px * twipsPerPixel;
}

using Rgb = std::uint32_t; // 0xRRGGBB

struct Font {
    std::string_view name = "MS Sans Serif";
    double points = 8.25;
    bool bold = true;
    bool italic = false;
};

enum class Frame {
    FixedSingle, // thin border, not sizable
    FixedDouble, // dialog border, not sizable, no minimise or maximise button
    Sizable,
};

struct FormSettings {
    std::string_view title;
    Frame frame = Frame::Sizable;
    bool controlBox = true; // control menu and close command
    bool minButton = true;
    bool maxButton = true;                          // only a sizable frame shows it
    Twips left = 0, top = 0, width = 0, height = 0; // the client area
    std::optional<Rgb> backColor;
    Font font; // for controls that name none
};

enum class Kind {
    Button,
    PickList, // a drop-down list whose entries can only be picked
    CheckBox,
    Label,
    Line,
    PictureDisplay, // scales its picture to fill its box
    PictureBox,     // takes the size of its picture
    DriveList,
    FolderList,
    FileList,
};

struct Control {
    std::string_view name;
    Kind kind = Kind::Label;
    Twips left = 0, top = 0, width = 0, height = 0; // a line: x1, y1, x2, y2
    std::string_view text;
    int tabIndex = -1; // -1: no place in the tab order
    std::optional<Rgb> foreColor;
    std::optional<Rgb> backColor;
    std::optional<Font> font;
    bool border = false;   // picture display: thin single line
    bool wordWrap = false; // label: several lines, broken at words
    bool isDefault = false;
    bool isCancel = false;
    std::string_view pattern;        // file list
    std::string_view accessibleName; // what assistive technology calls a control that shows no text

    constexpr Control fore(Rgb c) const {
        return with([&](Control& r) { r.foreColor = c; });
    }
    constexpr Control back(Rgb c) const {
        return with([&](Control& r) { r.backColor = c; });
    }
    constexpr Control color(Rgb c) const { return fore(c); } // a line's colour
    constexpr Control withFont(Font f) const {
        return with([&](Control& r) { r.font = f; });
    }
    constexpr Control bordered() const {
        return with([](Control& r) { r.border = true; });
    }
    constexpr Control multiLine() const {
        return with([](Control& r) { r.wordWrap = true; });
    }
    constexpr Control defaultButton() const {
        return with([](Control& r) { r.isDefault = true; });
    }
    constexpr Control cancelButton() const {
        return with([](Control& r) { r.isCancel = true; });
    }
    constexpr Control withPattern(std::string_view p) const {
        return with([&](Control& r) { r.pattern = p; });
    }
    constexpr Control named(std::string_view n) const {
        return with([&](Control& r) { r.accessibleName = n; });
    }

  private:
    template <class F> constexpr Control with(F f) const {
        Control r = *this;
        f(r);
        return r;
    }
};

// A control of a kind at its place, with its text and tab index; the kinds' own makers below are this with
// the kind filled in.
constexpr Control placed(std::string_view name, Kind kind, Twips l, Twips t, Twips w, Twips h, int tab = -1,
                         std::string_view text = {}) {
    return {.name = name,
            .kind = kind,
            .left = l,
            .top = t,
            .width = w,
            .height = h,
            .text = text,
            .tabIndex = tab};
}

constexpr Control button(std::string_view name, Twips l, Twips t, Twips w, Twips h, std::string_view text,
                         int tab) {
    return placed(name, Kind::Button, l, t, w, h, tab, text);
}
constexpr Control pickList(std::string_view name, Twips l, Twips t, Twips w, Twips h, int tab) {
    return placed(name, Kind::PickList, l, t, w, h, tab);
}
constexpr Control checkBox(std::string_view name, Twips l, Twips t, Twips w, Twips h, std::string_view text,
                           int tab) {
    return placed(name, Kind::CheckBox, l, t, w, h, tab, text);
}
constexpr Control label(std::string_view name, Twips l, Twips t, Twips w, Twips h, std::string_view text,
                        int tab) {
    return placed(name, Kind::Label, l, t, w, h, tab, text);
}
// Without a colour a line draws in the window-text colour.
constexpr Control line(std::string_view name, Twips x1, Twips y1, Twips x2, Twips y2) {
    return placed(name, Kind::Line, x1, y1, x2, y2);
}
constexpr Control pictureDisplay(std::string_view name, Twips l, Twips t, Twips w, Twips h) {
    return placed(name, Kind::PictureDisplay, l, t, w, h);
}
constexpr Control pictureBox(std::string_view name, Twips l, Twips t, Twips w, Twips h, int tab) {
    return placed(name, Kind::PictureBox, l, t, w, h, tab);
}
constexpr Control driveList(std::string_view name, Twips l, Twips t, Twips w, Twips h, int tab) {
    return placed(name, Kind::DriveList, l, t, w, h, tab);
}
constexpr Control folderList(std::string_view name, Twips l, Twips t, Twips w, Twips h, int tab) {
    return placed(name, Kind::FolderList, l, t, w, h, tab);
}
constexpr Control fileList(std::string_view name, Twips l, Twips t, Twips w, Twips h, int tab) {
    return placed(name, Kind::FileList, l, t, w, h, tab).withPattern("*.*");
}

} // namespace orvane::forms
