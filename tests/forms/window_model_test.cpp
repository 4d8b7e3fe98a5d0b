// The window model over windows of the test's own, and centring on the 1280 x 1024 test screen.

#include "forms/picture_work.h"
#include "forms/window_model.h"
#include "pictures/stop.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
using namespace orvane;
using forms::Form;
using forms::FormSettings;
using forms::Frame;

constexpr FormSettings smallSettings{
    .title = "Small", .frame = Frame::FixedSingle, .left = 1500, .top = 1500, .width = 3000, .height = 1500};
struct Small : Form {
    Small() : Form(smallSettings, {}) {}
};
constexpr FormSettings otherSettings{.title = "Other", .left = 0, .top = 0, .width = 1500, .height = 1500};
struct Other : Form {
    Other() : Form(otherSettings, {}) {}
};
// 1400 x 1101 px: wider and taller than the screen, by an odd number of pixels downwards.
constexpr FormSettings hugeSettings{.title = "Huge", .width = 21000, .height = 16515};
struct Huge : Form {
    Huge() : Form(hugeSettings, {}) {}
};

struct WindowModel : testing::Test {
    forms::WindowModel& model = forms::windows();
    void TearDown() override {
        model.discardAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Runs the event loop until the program ends (0) or ten seconds have gone by (1).
    int runUntilEnd() {
        QTimer giveUp; // gone with this call, so it can never end a later test's loop
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        giveUp.start(10000);
        return QCoreApplication::exec();
    }
};

TEST_F(WindowModel, refer_makes_once_and_hidden) {
    EXPECT_EQ(model.find<Small>(), nullptr);
    Small& a = model.refer<Small>();
    EXPECT_EQ(&model.refer<Small>(), &a);
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(model.find<Other>(), nullptr); // known by type: one window's making makes no other
}

TEST_F(WindowModel, show_leaves_a_shown_window_where_it_is) {
    Small& a = model.show<Small>();
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&a));
    a.setFrameLeft(3000);
    model.show<Other>();
    EXPECT_EQ(&model.show<Small>(), &a);
    EXPECT_EQ(a.frameLeft(), 3000);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&a)); // activated again
}

TEST_F(WindowModel, discard_forgets_every_run_time_change) {
    model.show<Other>(); // keeps the program going
    Small& a = model.show<Small>();
    a.setWindowTitle("changed");
    a.setFrameLeft(-4500);
    model.discard<Small>();
    EXPECT_EQ(model.find<Small>(), nullptr);
    Small& b = model.refer<Small>();
    EXPECT_EQ(b.windowTitle(), "Small");
    EXPECT_EQ(b.geometry().topLeft(), QPoint(100, 100));
    model.discard<Huge>(); // absent: nothing happens
}

TEST_F(WindowModel, closing_through_the_frame_discards_only_that_window) {
    model.show<Other>();
    model.show<Small>().windowHandle()->close();
    EXPECT_EQ(model.find<Small>(), nullptr);
    ASSERT_NE(model.find<Other>(), nullptr);
    EXPECT_TRUE(model.find<Other>()->isVisible());
}

TEST_F(WindowModel, program_ends_when_the_last_shown_window_is_closed) {
    model.refer<Other>(); // made, never shown: it cannot keep the program on
    Small& a = model.show<Small>();
    QTimer::singleShot(0, &a, [&a] { a.windowHandle()->close(); });
    EXPECT_EQ(runUntilEnd(), 0);
    EXPECT_EQ(model.find<Other>(), nullptr);
}

TEST_F(WindowModel, end_program_takes_every_window_at_once) {
    model.show<Small>();
    model.show<Other>();
    model.refer<Huge>();
    QTimer::singleShot(0, [this] { model.endProgram(); });
    EXPECT_EQ(runUntilEnd(), 0);
    EXPECT_EQ(model.find<Small>(), nullptr);
    EXPECT_EQ(model.find<Other>(), nullptr);
    EXPECT_EQ(model.find<Huge>(), nullptr);
}

TEST_F(WindowModel, end_program_stops_the_picture_work_at_its_next_check_and_joins_its_threads) {
    // Work that runs until it is asked to stop, as a metafile's drawing does at each budget check, on every
    // worker; more waits behind it, and a result of either would reach a window.
    std::atomic<int> running{0}, stopped{0}, begun{0};
    QObject receiver;
    int delivered = 0;
    for (int k = 0; k < 40; ++k)
        forms::offThread(
            &receiver,
            [&] {
                ++begun;
                ++running;
                while (!pictures::stopRequested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++stopped;
                return 0;
            },
            [&](int) { ++delivered; });
    while (running.load() < 4) // the fewest workers there are
        std::this_thread::yield();
    model.show<Small>();
    QTimer::singleShot(0, [this] { model.endProgram(); });
    EXPECT_EQ(runUntilEnd(), 0);
    // Joined: every job that began has ended, none is left to begin, and no result was handed over.
    EXPECT_EQ(stopped.load(), begun.load());
    EXPECT_LT(begun.load(), 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
    forms::finishPictureWork(); // nothing is counted as still on its way

    // Work started afterwards runs as usual, and is not asked to stop.
    bool asked = true;
    forms::offThread(
        &receiver, [] { return pictures::stopRequested(); }, [&](bool a) { asked = a; });
    forms::finishPictureWork();
    EXPECT_FALSE(asked);
}

TEST_F(WindowModel, center_on_screen_centres_the_frame_and_lets_a_large_window_overhang_equally) {
    forms::CenterOnScreen<Small>(); // makes it: it was absent
    ASSERT_NE(model.find<Small>(), nullptr);
    EXPECT_EQ(model.find<Small>()->geometry(), QRect(540, 462, 200, 100));

    forms::CenterOnScreen<Huge>();
    const QRect huge = model.find<Huge>()->geometry();
    EXPECT_EQ(huge.size(), QSize(1400, 1101));
    EXPECT_EQ(huge.left(), -60);
    EXPECT_EQ(huge.right() + 1 - 1280, 60);
    // 77 px over: the half pixel goes above, so the two overhangs differ by one pixel at most.
    EXPECT_LT(huge.top(), 0);
    EXPECT_LE(std::abs(-huge.top() - (huge.bottom() + 1 - 1024)), 1);
}

} // namespace
