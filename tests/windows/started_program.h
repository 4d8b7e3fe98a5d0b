#pragma once
// The main window made and loaded as at start-up, so the support window exists hidden and centred; every
// window is discarded afterwards.

#include "forms/controls.h"
#include "forms/window_model.h"
#include "windows/orvane_1.h"
#include "windows/orvane_2.h"
#include "windows/orvane_4.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

// Titles read as text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace about_test {
using namespace orvane;
using windows::orvane_1;
using windows::orvane_2;
using windows::orvane_4;

struct Started : testing::Test {
    forms::WindowModel& model = forms::windows();
    orvane_1* main = nullptr;

    void SetUp() override {
        main = &model.refer<orvane_1>();
        main->load();
        model.show<orvane_1>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }
    void TearDown() override {
        model.discardAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A real click on a button of a window, as the user gives it.
    static void click(forms::Form& window, const char* button) {
        QPushButton* b = window.control<QPushButton>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    orvane_2& openAbout() {
        click(*main, "Command5");
        orvane_2* about = model.find<orvane_2>();
        EXPECT_NE(about, nullptr);
        return *about;
    }
    // Windows of the type still alive, once discarded ones are really gone.
    template <class W> static int alive() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<W*>(w)) ++n;
        return n;
    }
};

} // namespace about_test
