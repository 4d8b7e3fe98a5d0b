// The main window as made and loaded at start-up: its layout by pixels, its tab order and access keys; and
// the stored settings of the view and support windows.

#include "forms/controls.h"
#include "forms/window_model.h"
#include "windows/orvane_1.h"
#include "windows/orvane_3.h"
#include "windows/orvane_4.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
using namespace orvane;
using windows::orvane_1;
using windows::orvane_3;
using windows::orvane_4;

// Checks the main window's layout, drawing, keyboard use and ending, and the built-in settings of
// the view and support windows. The MainWindow fixture takes the window from the shared model and
// runs its load step without showing it, so geometry and grabbed pixels are tested on a hidden
// window. Tests that send keys or clicks call showActive() first, because focus and shortcuts need
// an active window. TearDown empties the model, so that each test starts with new windows. The
// StoredWindows tests construct windows directly and so see their values before any load step.
// This helper looks for one exact colour anywhere in an image.
bool holds(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) return true;
    return false;
}

struct MainWindow : testing::Test {
    forms::WindowModel& model = forms::windows();
    // Owned by the model, not by the fixture: discardAll(), or the program's end, leaves this
    // pointer dangling.
    orvane_1* window = nullptr;
    void SetUp() override {
        window = &model.refer<orvane_1>();
        window->load();
    }
    void TearDown() override {
        model.discardAll();
        // Deletions posted with deleteLater() wait for an event loop, and none runs between tests,
        // so they are delivered here. Otherwise windows of one test could live on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void showActive() {
        model.show<orvane_1>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
};

TEST_F(MainWindow, is_a_fixed_window_centred_before_it_is_shown) {
    EXPECT_EQ(window->windowTitle(), " Orvane : Windows' Images Viewer");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(345, 304));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // (1280 - 345) / 2 and (1024 - 304) / 2, with no frame on the test screen
    EXPECT_EQ(window->geometry().topLeft(), QPoint(467, 360));
    // The support window was made by the load step, centred and hidden.
    const orvane_4* support = model.find<orvane_4>();
    ASSERT_NE(support, nullptr);
    EXPECT_FALSE(support->isVisible());
    // Centred like the main window: (1280 - 441) / 2 is 419.5, cut to 419, and (1024 - 154) / 2 is
    // 435.
    EXPECT_EQ(support->geometry(), QRect(419, 435, 441, 154));
    EXPECT_EQ(model.find<orvane_3>(), nullptr);
}

TEST_F(MainWindow, controls_stand_where_their_settings_put_them) {
    struct Case {
        const char* name;
        QRect pixels;
    } cases[] = {
        {"Command1", {16, 16, 57, 17}},  {"Command2", {80, 16, 57, 17}},  {"Command4", {144, 16, 57, 17}},
        {"Command5", {208, 16, 57, 17}}, {"Command7", {272, 16, 57, 17}}, {"Combo1", {24, 64, 121, 21}},
        {"File1", {24, 88, 121, 80}},    {"Dir1", {24, 176, 121, 62}},    {"Drive1", {24, 240, 121, 21}},
        {"Image1", {160, 56, 169, 161}}, {"Image2", {176, 224, 33, 33}},  {"Check1", {216, 224, 89, 33}},
        {"Label1", {16, 280, 313, 17}},
    };
    for (const Case& c : cases) {
        const QWidget* w = window->control<QWidget>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), c.pixels) << c.name;
    }
    struct Text {
        const char* name;
        const char* text;
    } texts[] = {{"Command1", "&View"},
                 {"Command2", "&Copy"},
                 {"Command4", "Pain&t"},
                 {"Command5", "&About"},
                 {"Command7", "&Exit"}};
    for (const Text& t : texts)
        EXPECT_EQ(window->control<QPushButton>(t.name)->text(), t.text);
    for (const char* name : {"Command1", "Command2", "Command4", "Command5", "Command7"}) {
        EXPECT_FALSE(window->control<QPushButton>(name)->isDefault()) << name;
        EXPECT_FALSE(window->control<QPushButton>(name)->autoDefault()) << name;
    }
}

TEST_F(MainWindow, the_twelve_lines_draw_the_etched_frames) {
    const QImage image = window->grab().toImage();
    const QRgb black = 0xFF000000, light = 0xFFC0C0C0, grey = 0xFF808080;
    const QRgb text = window->palette().color(QPalette::WindowText).rgb();
    // The order matters: where two lines share a corner, the later entry's colour is the one seen.
    // Lines may run in either direction, as Line2 does upwards.
    struct Line {
        const char* name;
        QPoint from, to;
        QRgb colour;
    } lines[] = {
        {"Line4", {8, 8}, {336, 8}, black},     {"Line1", {8, 8}, {8, 40}, black},
        {"Line3", {8, 40}, {336, 40}, light},   {"Line2", {336, 40}, {336, 8}, light},
        {"Line5", {8, 48}, {336, 48}, black},   {"Line6", {8, 48}, {8, 272}, text},
        {"Line7", {336, 272}, {8, 272}, light}, {"Line8", {336, 48}, {336, 272}, light},
        {"Line12", {16, 56}, {152, 56}, light}, {"Line10", {16, 56}, {16, 264}, light},
        {"Line9", {16, 264}, {152, 264}, text}, {"Line11", {152, 264}, {152, 56}, text},
    };
    // Every pixel between the ends, the corners shared by two lines left out: the later line covers them.
    for (const Line& l : lines) {
        // The difference of two comparisons gives the sign on each axis: Line7, from x 336 to 8,
        // steps by (-1, 0), and Line2, from y 40 to 8, by (0, -1).
        const QPoint step((l.to.x() > l.from.x()) - (l.to.x() < l.from.x()),
                          (l.to.y() > l.from.y()) - (l.to.y() < l.from.y()));
        // Starting one step in and stopping at the end leaves out both corners: Line4 is tested
        // from x 9 to 335.
        for (QPoint p = l.from + step; p != l.to; p += step)
            ASSERT_EQ(image.pixel(p), l.colour) << l.name << " at " << p.x() << "," << p.y();
    }
    // The three corners where a dark and a light edge meet go to the line drawn last in the table.
    EXPECT_EQ(image.pixel(336, 8), light);
    // Line6 ends here in the text colour, then Line7 ends here too and covers it with the light
    // one.
    EXPECT_EQ(image.pixel(8, 272), light);
    EXPECT_EQ(image.pixel(152, 56), text);
    // Beside the lines, and where Label1 stands empty, the grey background.
    for (QPoint p : {QPoint(9, 9), QPoint(7, 8), QPoint(337, 100), QPoint(100, 47), QPoint(100, 290)})
        EXPECT_EQ(image.pixel(p), grey) << p.x() << "," << p.y();
}

TEST_F(MainWindow, check_box_and_label_carry_their_colours_and_fonts) {
    const auto* check = window->control<QCheckBox>("Check1");
    EXPECT_EQ(check->text(), "  Icon Size");
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(check->palette().color(QPalette::WindowText), QColor(0xFFFFFF));
    EXPECT_EQ(check->palette().color(QPalette::Window), QColor(0x808080));
    // QFontInfo tells what the matched font really is, where QFont would just repeat what was
    // asked for.
    EXPECT_TRUE(QFontInfo(check->font()).italic());
    EXPECT_TRUE(QFontInfo(check->font()).bold());
    // This equals 8.25 points at 96 dots an inch: 8.25 * 96 / 72 = 11.
    EXPECT_EQ(QFontInfo(check->font()).pixelSize(), 11);
    // Drawn white on grey.
    const QImage box = window->grab(check->geometry()).toImage();
    EXPECT_EQ(box.pixel(box.width() - 1, 0), 0xFF808080u);
    // Smoothed glyph edges blend into the grey, so this needs at least one pixel that is fully
    // white.
    EXPECT_TRUE(holds(box, 0xFFFFFFFF));

    auto* label = window->control<QLabel>("Label1");
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFFFFFF));
    // A path written into it shows white on the window's own grey.
    label->setText("/a/path/picture.bmp");
    const QImage image = window->grab(label->geometry()).toImage();
    EXPECT_TRUE(holds(image, 0xFFFFFFFF));
    EXPECT_EQ(image.pixel(image.width() - 1, 0), 0xFF808080u);
}

TEST_F(MainWindow, check1_answers_to_a_click_anywhere_in_its_box) {
    showActive();
    auto* check = window->control<QCheckBox>("Check1");
    // Client (226, 252): low in the 89 x 33 box, below the caption's line; then its four corners.
    const QPoint points[] = {{226, 252}, {216, 224}, {304, 224}, {216, 256}, {304, 256}};
    // The corners follow from the box at (216, 224), 89 by 33: the last column is 216 + 89 - 1 =
    // 304, the last row 224 + 33 - 1 = 256.
    for (QPoint at : points) {
        const bool before = check->isChecked();
        // The click below is sent straight to the check box, so this lookup is what proves that no
        // other child lies over the point.
        QWidget* hit = window->childAt(at);
        ASSERT_EQ(hit, check) << at.x() << "," << at.y();
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, check->mapFrom(window, at));
        EXPECT_NE(check->isChecked(), before) << at.x() << "," << at.y();
    }
}

// The bold 11 px substitute font is wider than the original, so the style's margins must leave it room.
TEST_F(MainWindow, texts_are_not_clipped_by_their_controls) {
    for (const char* name : {"Command1", "Command2", "Command4", "Command5", "Command7"}) {
        auto* button = window->control<QPushButton>(name);
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The & marks the access key and is not drawn, so it must not count: "Pain&t" is measured
        // as "Paint". text() returns a copy, so the button keeps its own.
        const QString text = button->text().remove('&');
        EXPECT_LE(button->fontMetrics().horizontalAdvance(text), room.width()) << name;
        EXPECT_LE(button->fontMetrics().height(), button->height()) << name;
    }
    auto* combo = window->control<QComboBox>("Combo1");
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    for (const char* entry : {"Windows Images", "Bitmap", "Dev. Indep. Bitmap", "Metafile", "Icon"})
        EXPECT_LE(combo->fontMetrics().horizontalAdvance(entry), field.width() - 2) << entry;

    auto* check = window->control<QCheckBox>("Check1");
    QStyleOptionButton checkOption;
    checkOption.initFrom(check);
    const QRect label = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &checkOption, check);
    EXPECT_LE(check->fontMetrics().horizontalAdvance(check->text()), label.width());
}

TEST_F(MainWindow, type_list_is_filled_with_nothing_chosen) {
    const auto* combo = window->control<forms::PickList>("Combo1");
    const QStringList expected{"Windows Images", "Bitmap", "Dev. Indep. Bitmap", "Metafile", "Icon"};
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    EXPECT_EQ(entries, expected);
    // Qt selects the first entry when an empty combo box gets its first item, so -1 shows that
    // filling the list left no such choice behind.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), "");
}

TEST_F(MainWindow, tab_order_starts_at_view_and_follows_the_places) {
    showActive();
    const char* order[] = {"Command1", "Command4", "Command5", "Command7", "Dir1",    "File1",
                           "Drive1",   "Check1",   "Command2", "Combo1",   "Command1"};
    for (const char* name : order) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), name);
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    }
    QTest::keyClick(window->windowHandle(), Qt::Key_Backtab);
    // The eleventh Tab went on to Command4, so two steps back lead over Command1 to Combo1, across
    // the wrap-around.
    QTest::keyClick(window->windowHandle(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "Combo1");
}

TEST_F(MainWindow, alt_keys_press_their_buttons) {
    showActive();
    window->control<QWidget>("File1")->setFocus(); // away from the buttons
    // The buttons' steps run: with nothing loaded and no paint program on PATH, all but "&About" say so in
    // a message box, answered here. "&View" says it only once its load has failed off the window's thread,
    // so each key waits for its box: one still to come would take the next key away from the main window.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    int answered = 0;
    // A box may still be the active modal widget at the next 5 ms tick after close(); remembering
    // it keeps it from being counted twice. QPointer turns null when the box is destroyed, so a
    // new box at the same address still counts.
    QPointer<QWidget> closing;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box == closing) return;
        closing = box;
        ++answered;
        box->close();
    });
    answer.start(5);
    struct Case {
        Qt::Key key;
        const char* button;
        bool asks;
    } cases[] = {{Qt::Key_V, "Command1", true},
                 {Qt::Key_C, "Command2", true},
                 {Qt::Key_T, "Command4", true},
                 {Qt::Key_A, "Command5", false}};
    for (const Case& c : cases) {
        int clicks = 0;
        QObject::connect(window->control<QPushButton>(c.button), &QPushButton::clicked, window,
                         [&] { ++clicks; });
        // Taken before the key goes out: with one box answered so far, Key_C expects two, while
        // Key_A expects the count to stay at three.
        const int answers = answered + (c.asks ? 1 : 0);
        window->activateWindow(); // back from the last message box
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->windowHandle(), c.key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1 && answered == answers; }, 5000)) << c.button;
        // Drops every connection from this button with window as receiver, not just the counter
        // above, which holds a reference to this round's clicks. Give each button one case only.
        QObject::disconnect(window->control<QPushButton>(c.button), nullptr, window, nullptr);
    }
    // The environment is shared by the whole process, so later tests would otherwise run without
    // the real PATH.
    qputenv("PATH", path);
}

TEST_F(MainWindow, alt_e_ends_the_program_with_all_its_windows) {
    model.show<orvane_3>();
    showActive(); // the keys go to the main window
    // Alt+E has to arrive while exec() runs, as quitting has no effect on a loop that has not
    // started. The zero timer holds the key back until then.
    QTimer::singleShot(0, window,
                       [this] { QTest::keyClick(window->windowHandle(), Qt::Key_E, Qt::AltModifier); });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // If Alt+E does not end the loop, it stops after ten seconds with code 1, and the check for 0
    // fails instead of the run hanging.
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    giveUp.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(model.find<orvane_1>(), nullptr);
    EXPECT_EQ(model.find<orvane_3>(), nullptr);
    EXPECT_EQ(model.find<orvane_4>(), nullptr);
}

TEST(StoredWindows, windows_carry_their_icons) {
    orvane_1 main;
    orvane_3 view;
    orvane_4 support;
    const QImage eye = main.windowIcon().pixmap(32, 32).toImage();
    const QImage tick = support.windowIcon().pixmap(32, 32).toImage();
    // QIcon may return a smaller pixmap than asked for, so the size is settled before single
    // pixels are read.
    ASSERT_EQ(eye.size(), QSize(32, 32));
    ASSERT_EQ(tick.size(), QSize(32, 32));
    EXPECT_EQ(view.windowIcon().pixmap(32, 32).toImage(), eye);
    EXPECT_NE(tick, eye);
    EXPECT_EQ(qAlpha(eye.pixel(0, 0)), 255); // the eye is fully opaque, the tick has a transparent ground
    EXPECT_EQ(qAlpha(tick.pixel(0, 0)), 0);
}

TEST(StoredWindows, view_and_support_windows_as_stored) {
    orvane_3 view;
    EXPECT_EQ(view.windowTitle(), "");
    EXPECT_EQ(view.geometry(), QRect(291, 203, 342, 268));
    EXPECT_NE(view.minimumSize(), view.maximumSize()); // sizable
    EXPECT_TRUE(view.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(view.palette().color(QPalette::Window), QColor(0x808080));

    orvane_4 support;
    EXPECT_EQ(support.windowTitle(), "Why not pay a little money if you like this program?");
    // This is the stored place; the main window's load step moves its support window to the
    // centre, (419, 435), and keeps the size.
    EXPECT_EQ(support.geometry(), QRect(73, 99, 441, 154));
    EXPECT_EQ(support.minimumSize(), support.maximumSize());
    EXPECT_FALSE(support.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(support.palette().color(QPalette::Window), QColor(0x808080));
}

} // namespace
