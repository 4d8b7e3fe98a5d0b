// The About window: as it is made, where the opening step puts it, and the portrait's title rules.

#include "forms/form.h"
#include "started_program.h"

#include <QFontInfo>
#include <QLabel>

namespace about_test {
namespace {

// Checks the About window in two ways: built alone on the stack, and opened inside a started
// program. The first test compares sizes, fonts, texts, colours and grabbed pixels with fixed
// values and does not show the window. The Started tests go through openAbout(), which must put
// the window in the screen's corner on each call yet keep an instance that is still around. They
// wait for an active window before they check the focus or send keys, since both depend on it. A
// title changed by a double click is the mark that tells a kept instance from a new one.
TEST(AboutWindow, is_made_as_stored) {
    orvane_2 about;
    EXPECT_EQ(about.windowTitle(), "About Orvane by Tesmar...");
    EXPECT_EQ(about.size(), QSize(402, 282));
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(about.windowIcon().isNull());

    struct Case {
        const char* name;
        QRect pixels;
    } cases[] = {
        // The picture boxes take their pictures' sizes: the portrait and the icon.
        {"Picture1", {224, 8, 166, 264}}, {"Label1", {72, 24, 113, 33}},    {"Label2", {72, 104, 81, 17}},
        {"Label3", {56, 80, 113, 17}},    {"Label4", {32, 256, 153, 17}},   {"Label5", {48, 136, 121, 17}},
        {"Label6", {32, 152, 153, 17}},   {"Label7", {80, 168, 57, 17}},    {"Command1", {32, 192, 153, 25}},
        {"Picture2", {32, 24, 32, 32}},   {"Command2", {32, 224, 153, 25}},
    };
    for (const Case& c : cases) {
        const QWidget* w = about.control<QWidget>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), c.pixels) << c.name;
    }

    struct Font {
        const char* name;
        const char* family;
        double points;
    } fonts[] = {{"Label1", "Weathered SF", 24},
                 {"Label2", "MS Sans Serif", 8.25},
                 {"Label3", "MS Sans Serif", 9.75},
                 {"Command1", "FZ UNIQUE 10 EX", 9.75},
                 {"Command2", "Wide Latin", 12}};
    for (const Font& f : fonts) {
        // QFont's comparison covers the whole request, weight and style included, so toFont must
        // yield the same bold font from just a name and a size.
        const QFont font = about.control<QWidget>(f.name)->font();
        // Asked for by name, or by its installed stand-in where the face is missing.
        EXPECT_EQ(font, orvane::forms::toFont({.name = f.family, .points = f.points})) << f.name;
        // The sizes are multiples of a quarter, which a double holds exactly, so an exact
        // comparison works. A font set in pixels would report -1 here.
        EXPECT_EQ(font.pointSizeF(), f.points) << f.name;
        EXPECT_TRUE(font.bold()) << f.name;
    }

    // With the substitute faces the one-line texts fit their labels, as they did in MS Sans Serif.
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7"}) {
        const auto* label = about.control<QLabel>(name);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name;
    }
    EXPECT_EQ(about.control<QLabel>("Label1")->text(), "Orvane");
    EXPECT_EQ(about.control<QLabel>("Label2")->text(), "October 1997");
    EXPECT_TRUE(about.control<QLabel>("Label3")->text().startsWith("by Tesmar "));
    EXPECT_EQ(about.control<QLabel>("Label1")->palette().color(QPalette::WindowText), QColor(0xFFFFFF));
    EXPECT_EQ(about.control<QLabel>("Label7")->palette().color(QPalette::WindowText), QColor(0x00FFFF));
    const QString country = about.control<QLabel>("Label7")->text();
    EXPECT_EQ(country, country.toUpper());
    EXPECT_EQ(about.control<QPushButton>("Command1")->text(), "Go &Back...");
    EXPECT_EQ(about.control<QPushButton>("Command2")->text(), "Why not?");
    EXPECT_TRUE(about.control<QPushButton>("Command2")->isDefault());

    // The portrait and the icon, drawn; the title block's four lines around them.
    const QImage image = about.grab().toImage();
    const auto* portrait = about.control<forms::PictureBox>("Picture1");
    EXPECT_EQ(portrait->palette().color(QPalette::Window), QColor(0xFFFFFF));
    // The portrait stands at (224, 8), so its picture's pixel (80, 130) must turn up at (304, 138)
    // of the window. This holds only while the picture is drawn unscaled.
    EXPECT_EQ(image.pixel(224 + 80, 8 + 130), portrait->image().pixel(80, 130));
    const auto* icon = about.control<forms::PictureBox>("Picture2");
    EXPECT_EQ(image.pixel(32 + 16, 24 + 20), icon->image().pixel(16, 20));
    const QRgb light = 0xFFC0C0C0, text = about.palette().color(QPalette::WindowText).rgb();
    struct Line {
        QPoint from, to;
        QRgb colour;
    } lines[] = {{{25, 16}, {191, 16}, light},
                 {{24, 17}, {24, 63}, light},
                 {{25, 64}, {191, 64}, text},
                 {{192, 17}, {192, 63}, text}};
    for (const Line& l : lines) {
        // A bool per axis gives the step: (25, 16) to (191, 16) steps by (1, 0). Lines must be
        // listed left to right or top to bottom, as a reversed one would give (0, 0) and the loop
        // would not advance.
        const QPoint step(l.to.x() > l.from.x(), l.to.y() > l.from.y());
        // Running to one step past the end includes the end pixel, so the first line is tested
        // from x 25 to 191.
        for (QPoint p = l.from; p != l.to + step; p += step)
            ASSERT_EQ(image.pixel(p), l.colour) << p.x() << "," << p.y();
    }
    EXPECT_EQ(image.pixel(68, 40), 0xFF808080u); // inside the block, between the icon and the name
}

TEST_F(Started, about_opens_in_the_corner_with_the_focus_on_the_portrait) {
    EXPECT_EQ(model.find<orvane_2>(), nullptr);
    orvane_2& about = openAbout();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    // 10 twips is less than a pixel: the outer frame at the screen's corner, not at the stored 59, 33.
    EXPECT_EQ(about.frameLeft(), 0);
    EXPECT_EQ(about.frameTop(), 0);
    EXPECT_EQ(about.geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(QApplication::focusWidget(), about.control<QWidget>("Picture1"));
}

TEST_F(Started, about_again_brings_the_same_window_back_to_the_corner_as_it_is) {
    orvane_2& about = openAbout();
    // The changed title and the new place are two kinds of state: the title has to survive the
    // second openAbout(), the place has to be reset.
    QTest::mouseDClick(about.control<QWidget>("Picture1"), Qt::LeftButton);
    about.setFrameLeft(4500);
    about.setFrameTop(3000);
    model.show<orvane_1>(); // the user goes back to the main window, which takes the click
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));

    orvane_2& again = openAbout();
    EXPECT_EQ(&again, &about);
    EXPECT_EQ(alive<orvane_2>(), 1);
    EXPECT_EQ(again.geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(again.windowTitle(), "Mou leipeis...");
    EXPECT_TRUE(QTest::qWaitForWindowActive(&again));
}

TEST_F(Started, portrait_clicks_switch_the_title_and_go_back_forgets_it) {
    orvane_2* about = &openAbout();
    QWidget* portrait = about->control<QWidget>("Picture1");
    // Each step starts from the title the one before left. The first click finds the original
    // title and must keep it; the last step leaves the changed one, so that the reopened window
    // can show it was forgotten.
    struct Step {
        bool doubleClick;
        const char* title;
    } steps[] = {{false, "About Orvane by Tesmar..."},
                 {true, "Mou leipeis..."},
                 {false, "About Orvane by Tesmar..."},
                 {true, "Mou leipeis..."}};
    for (const Step& s : steps) {
        if (s.doubleClick)
            QTest::mouseDClick(portrait, Qt::LeftButton);
        else
            QTest::mouseClick(portrait, Qt::LeftButton);
        EXPECT_EQ(about->windowTitle(), s.title) << (s.doubleClick ? "double click" : "click");
    }

    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about->windowHandle(), Qt::Key_B,
                    Qt::AltModifier); // "Go &Back...", pressed a moment later
    EXPECT_TRUE(QTest::qWaitFor([this] { return model.find<orvane_2>() == nullptr; }, 1000));
    EXPECT_EQ(alive<orvane_2>(), 0);
    // The old pointer dangles once the window is gone, so it is set anew before further use.
    about = &openAbout();
    EXPECT_EQ(about->windowTitle(), "About Orvane by Tesmar...");
    EXPECT_EQ(about->geometry().topLeft(), QPoint(0, 0));
}

TEST_F(Started, tab_goes_through_the_pictures_and_buttons_and_enter_presses_why_not_or_the_focused_button) {
    orvane_2& about = openAbout();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    // Focus is checked before each Tab, so the closing Picture1 proves the wrap-around, and the
    // fifth Tab leaves the focus on Command1.
    for (const char* name : {"Picture1", "Command1", "Picture2", "Command2", "Picture1"}) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
        QTest::keyClick(about.windowHandle(), Qt::Key_Tab);
    }
    QTest::keyClick(about.windowHandle(), Qt::Key_Backtab); // from "Go Back..." back to the portrait
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "Picture1");
    // The portrait is no button, so Enter falls to the default one, Command2, which opens the
    // support window and leaves About in place.
    QTest::keyClick(about.windowHandle(), Qt::Key_Return);
    const orvane_4* support = model.find<orvane_4>();
    ASSERT_NE(support, nullptr);
    EXPECT_TRUE(support->isVisible());
    ASSERT_NE(model.find<orvane_2>(), nullptr);

    // With the focus on "Go Back...", Enter presses that button instead.
    model.show<orvane_2>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    about.control<QWidget>("Command1")->setFocus();
    QTest::keyClick(about.windowHandle(), Qt::Key_Return);
    // Enter clicks at once, unlike Alt+B, so no waiting is needed here. The reference about must
    // not be used after this point.
    EXPECT_EQ(model.find<orvane_2>(), nullptr);
}

} // namespace
} // namespace about_test
