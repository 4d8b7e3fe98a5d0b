// The support window: its message, and how "Why not?", "OK!" and "Go Back..." make, show and discard it.

#include "started_program.h"

#include <QLabel>
#include <QWindow>

#include <functional>

namespace about_test {
namespace {

// The parts add up to the whole: 14 blanks, 577 characters of request, 187 blanks and a
// 16-character signature make 794.
TEST(SupportMessage, is_an_indent_the_request_blanks_and_the_signature) {
    const std::string_view m = windows::supportMessage;
    EXPECT_EQ(m.size(), 794u);
    EXPECT_EQ(m.find_first_not_of(' '), 14u);
    const std::string_view request = "misunderstandings...", signature = "Yours, Tesmar...";
    const size_t end = m.find(request) + request.size();
    // A failed search gives npos, which wraps around when the length is added, so stop before end
    // serves as an offset.
    ASSERT_NE(m.find(request), std::string_view::npos);
    EXPECT_EQ(end, 14u + 577u);
    EXPECT_EQ(m.find_first_not_of(' ', end), end + 187);
    EXPECT_EQ(m.substr(end + 187), signature);
}

TEST(SupportWindow, shows_the_message_in_red_under_its_button) {
    orvane_4 support;
    EXPECT_FALSE(support.windowIcon().isNull());
    const auto* label = support.control<QLabel>("Label1");
    const auto* ok = support.control<QPushButton>("Command1");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(label->text().toStdString(), windows::supportMessage);
    EXPECT_EQ(label->geometry(), QRect(8, 8, 425, 137));
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFF0000));
    EXPECT_EQ(ok->text(), "OK!");
    // The button spans 400..432 by 120..144 and shares the label's last column and row. Its centre
    // (416, 132) lies inside both, so childAt tells which one is on top.
    EXPECT_EQ(ok->geometry(), QRect(400, 120, 33, 25));
    // The button covers the label's bottom-right corner, and takes the clicks there.
    EXPECT_EQ(support.childAt(ok->geometry().center()), ok);
    // The message wraps to several red lines; the text is clipped, not the window grown.
    const QImage image = support.grab(label->geometry()).toImage();
    // A row counts once, at its first opaque pure red pixel; blended glyph edges do not count.
    int redRows = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == 0xFFFF0000) {
                ++redRows;
                break;
            }
    EXPECT_GT(redRows, 30);
    EXPECT_EQ(support.size(), QSize(441, 154));
}

struct Supported : Started {
    orvane_2* about = nullptr;
    void SetUp() override {
        // The base goes first: openAbout clicks the main window, which must be loaded and exposed
        // by then.
        Started::SetUp();
        about = &openAbout();
    }
    // Serves a first showing, a repeat and a fresh window alike, because both windows are looked
    // up in the model on every call. The orvane_2 must be open, and the returned reference holds
    // only until that window is discarded.
    orvane_4& whyNot() {
        click(*model.find<orvane_2>(), "Command2");
        orvane_4* support = model.find<orvane_4>();
        EXPECT_NE(support, nullptr);
        EXPECT_TRUE(support && support->isVisible());
        return *support;
    }
};

// Integer division drops the half, 839 / 2 = 419; the values hold for a 1280 by 1024 screen.
constexpr QPoint centred{419, 435}; // (1280 - 441) / 2, (1024 - 154) / 2
// At 15 twips to the pixel, 1095 / 15 = 73 and 1485 / 15 = 99.
constexpr QPoint stored{73, 99};    // 1095, 1485 twips

TEST_F(Supported, first_why_not_shows_it_centred_with_the_focus_on_ok) {
    orvane_4& support = whyNot();
    EXPECT_EQ(support.geometry().topLeft(), centred);
    // Qt names a focus widget only in the active window, so wait for activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&support));
    EXPECT_EQ(QApplication::focusWidget(), support.control<QWidget>("Command1"));
}

TEST_F(Supported, why_not_again_brings_the_one_window_to_the_front_where_it_is) {
    orvane_4& support = whyNot();
    support.setFrameLeft(7500); // dragged by the user
    for (int i = 0; i < 3; ++i) {
        // The other window comes to the front first, so the later activation can only come from
        // the click.
        model.show<orvane_2>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(about));
        EXPECT_EQ(&whyNot(), &support);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&support));
    }
    EXPECT_EQ(alive<orvane_4>(), 1);
    EXPECT_EQ(support.geometry().topLeft(), QPoint(500, centred.y()));
}

TEST_F(Supported, ok_or_enter_or_the_frame_discards_it_and_the_next_one_stands_at_its_stored_place) {
    const struct {
        const char* way;
        std::function<void(orvane_4&)> leave;
    } ways[] = {
        {"OK!", [](orvane_4& w) { click(w, "Command1"); }},
        {"Enter on OK!, which has the focus",
         [](orvane_4& w) {
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
             QTest::keyClick(w.windowHandle(), Qt::Key_Return);
         }},
        {"the frame's close command", [](orvane_4& w) { w.windowHandle()->close(); }},
    };
    // Each round leaves its last window open at the stored place, and the next round's whyNot
    // returns that one to be closed. Only the first round closes the centred window from start-up.
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        w.leave(whyNot());
        EXPECT_EQ(model.find<orvane_4>(), nullptr);
        EXPECT_EQ(alive<orvane_4>(), 0);
        EXPECT_EQ(whyNot().geometry().topLeft(), stored);
    }
}

TEST_F(Supported, the_main_window_takes_clicks_while_both_are_open) {
    orvane_4& support = whyNot();
    // 3000 twips are 200 pixels, so the jump back to (0, 0) after the click can be seen.
    about->setFrameLeft(3000);
    model.show<orvane_1>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    click(*main, "Command5");
    EXPECT_EQ(about->geometry().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(QTest::qWaitForWindowActive(about));
    EXPECT_TRUE(support.isVisible());
}

TEST_F(Supported, it_stays_and_works_after_go_back) {
    orvane_4& support = whyNot();
    // This discards the window that about points to, so the checks below ask the model instead.
    click(*about, "Command1");
    EXPECT_EQ(model.find<orvane_2>(), nullptr);
    EXPECT_EQ(model.find<orvane_4>(), &support);
    EXPECT_TRUE(support.isVisible());
    EXPECT_EQ(support.geometry().topLeft(), centred);
    click(support, "Command1");
    EXPECT_EQ(model.find<orvane_4>(), nullptr);
    EXPECT_NE(model.find<orvane_1>(), nullptr); // the main window goes on
}

} // namespace
} // namespace about_test
