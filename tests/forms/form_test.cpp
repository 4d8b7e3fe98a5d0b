// The forms run time on a small window of its own: placing, tab order, access keys, lines, frame geometry.

#include "forms/controls.h"
#include "forms/form.h"
#include "forms/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {
using namespace orvane::forms;

// Positions and sizes are in twips, 15 to a pixel on the test screen: the window lies at pixel
// 100, 100 and is 200 by 100. The values here and in the rows below are multiples of 15, so
// expected pixels come out exact.
constexpr FormSettings settings{
    .title = "Test window",
    .frame = Frame::FixedSingle,
    .left = 1500,
    .top = 1500,
    .width = 3000,
    .height = 1500,
    .backColor = 0x808080,
};

// clang-format off
constexpr Control rows[] = {
    button("Go",       150, 150, 900, 300, "&Go",    2),
    button("Other",   1200, 150, 900, 300, "O&ther", 0),
    label("Note",      150, 600, 900, 300, "note",   1), // holds place 1 but takes no focus
    checkBox("Box",   1200, 600, 900, 300, "Box",    3),
    pickList("Pick",   150, 900, 1500, 300,          4),
    line("Red",          0, 1455, 2985, 1455).color(0xFF0000),
    line("Plain",     2985,    0, 2985, 1455),
};
// clang-format on

struct TestForm : Form {
    // Both arguments are constants of this file that last as long as the program, so the form may
    // refer to them for its whole life.
    TestForm() : Form(settings, rows) {}
};

// Focus and access keys work only in the active window, so this waits for activation before a test
// sends keys. A timeout is a non-fatal failure, and the result can be null, so a caller that uses
// it checks first.
QWidget* showActive(QWidget& w) {
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    return QApplication::focusWidget();
}

TEST(Form, places_client_and_controls_in_twips) {
    TestForm form;
    EXPECT_EQ(form.geometry(), QRect(100, 100, 200, 100));
    EXPECT_EQ(form.windowTitle(), "Test window");
    // Left and top 150 become 10, width 900 becomes 60 and height 300 becomes 20. The numbers are
    // relative to the client area, not to the screen.
    EXPECT_EQ(form.control<QPushButton>("Go")->geometry(), QRect(10, 10, 60, 20));
    EXPECT_EQ(form.control<QComboBox>("Pick")->geometry(), QRect(10, 60, 100, 20));
    EXPECT_EQ(form.control<QPushButton>("Pick"), nullptr); // a name of another kind
    // An unknown name gives null, just as a known name asked for as the wrong kind does, so
    // callers can tell neither case apart from the result.
    EXPECT_EQ(form.control<QWidget>("Missing"), nullptr);
    // A fixed frame cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

TEST(Form, default_font_is_eleven_pixel_bold_at_ninety_six_dpi) {
    TestForm form;
    const QFontInfo info(form.control<QPushButton>("Go")->font());
    // 11 pixels at 96 dpi are 8.25 points: 8.25 * 96 / 72 = 11. QFontInfo describes the font
    // really used, not the one asked for, so a substituted face of another size would show.
    EXPECT_EQ(info.pixelSize(), 11);
    EXPECT_TRUE(info.bold());
}

// A face that is not installed is drawn in the first installed one of its stand-ins, the same face the
// whole list of them gives, and that face is named alone, so that Qt asks fontconfig for no fallback list
// until a character is missing from it. A face that is installed is named itself.
TEST(Form, a_missing_face_is_named_by_its_installed_stand_in_alone) {
    const QStringList installed = QFontDatabase::families();
    if (installed.contains("MS Sans Serif", Qt::CaseInsensitive) ||
        !installed.contains("Liberation Sans", Qt::CaseInsensitive))
        GTEST_SKIP() << "needs Liberation Sans without MS Sans Serif";
    const Font missing{.name = "MS Sans Serif", .points = 8.25, .bold = true};
    const QFont named = toFont(missing);
    EXPECT_EQ(named.families(), QStringList{"Liberation Sans"});
    // Copied from the font under test, so size and weight are equal and only the list of families
    // can make the family or the text width differ.
    QFont listed = named;
    listed.setFamilies({"MS Sans Serif", "Liberation Sans", "Arial"});
    EXPECT_EQ(QFontInfo(named).family(), QFontInfo(listed).family());
    EXPECT_EQ(QFontMetrics(named).horizontalAdvance("Windows Images"),
              QFontMetrics(listed).horizontalAdvance("Windows Images"));

    const QString present = installed.front();
    const std::string presentName = present.toStdString();
    EXPECT_EQ(toFont(Font{.name = presentName}).families(), QStringList{present});
}

TEST(Form, tab_order_follows_tab_indices_and_skips_labels) {
    TestForm form;
    QWidget* focus = showActive(form);
    // Ordered by tab index: Other 0, Go 2, Box 3, Pick 4, then round to Other again. The order of
    // the rows, where Go comes first, plays no part, and index 1 belongs to the label that is
    // passed over.
    const char* forward[] = {"Other", "Go", "Box", "Pick", "Other"};
    for (const char* name : forward) {
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), name);
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
    }
    // The loop pressed Tab after its fifth check too, so the focus is now on Go. One step back
    // gives Other, and the next wraps from the first control to the last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "Other");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "Pick");
}

// A button pressed by a key shows itself pressed for a moment before it reports the click.
bool waitFor(const int& count, int expected) {
    // Runs the event loop until the count matches, for at most five seconds, and returns as soon
    // as it does. The match is exact, so a click reported twice before the check looks like a
    // timeout.
    return QTest::qWaitFor([&] { return count == expected; }, 5000);
}

TEST(Form, access_key_presses_its_button_wherever_the_focus_is) {
    TestForm form;
    showActive(form);
    // The pick list takes letters itself, which makes it the hardest place for an access key to
    // get through from.
    form.control<QComboBox>("Pick")->setFocus();
    int go = 0, other = 0;
    form.onClick("Go", [&] { ++go; });
    form.onClick("Other", [&] { ++other; });
    // Keys go to the window rather than to a widget, as they would from the window system, so Qt
    // itself decides between an access key and the focused control.
    QTest::keyClick(form.windowHandle(), Qt::Key_G, Qt::AltModifier);
    EXPECT_TRUE(waitFor(go, 1));
    // The access letter is the one after the ampersand in "O&ther", so T and not the first letter.
    QTest::keyClick(form.windowHandle(), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(waitFor(other, 1));
    EXPECT_EQ(go, 1);
    // The letter alone, in a list, presses nothing.
    QTest::keyClick(form.windowHandle(), Qt::Key_G);
    // A press that should not happen cannot be waited for, so the test gives a delayed click time
    // to arrive before it looks at the count.
    QTest::qWait(300);
    EXPECT_EQ(go, 1);
}

TEST(Form, default_and_cancel_buttons_answer_enter_and_escape) {
    constexpr Control dialogRows[] = {
        button("Yes", 150, 150, 900, 300, "Yes", 0).defaultButton(),
        button("No", 1200, 150, 900, 300, "No", 1).cancelButton(),
        checkBox("Box", 150, 600, 900, 300, "Box", 2),
    };
    Form form(settings, dialogRows);
    showActive(form);
    // A check box does not use Enter or Escape itself, so the keys reach the default and the
    // cancel button.
    form.control<QCheckBox>("Box")->setFocus();
    int yes = 0, no = 0;
    form.onClick("Yes", [&] { ++yes; });
    form.onClick("No", [&] { ++no; });
    QTest::keyClick(form.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(waitFor(yes, 1));
    QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor(no, 1));
}

TEST(Form, enter_presses_the_focused_button_else_the_default_one) {
    constexpr Control dialogRows[] = {
        button("Yes", 150, 150, 900, 300, "Yes", 0).defaultButton(),
        button("No", 1200, 150, 900, 300, "No", 1).cancelButton(),
        button("Plain", 150, 600, 900, 300, "Plain", 2),
        checkBox("Box", 1200, 600, 900, 300, "Box", 3),
    };
    Form dialog(settings, dialogRows);
    TestForm plain; // no default button
    // A focused button wins over the default one, even over "Yes" when the focus is on "Plain".
    // Only a focused control that is no button passes Enter on, to the default button or, in the
    // form without one, to nothing.
    const struct Case {
        Form* form;
        const char* focus;
        const char* pressed; // null: none
    } cases[] = {
        {&dialog, "Yes", "Yes"},  {&dialog, "No", "No"}, {&dialog, "Plain", "Plain"},
        {&dialog, "Box", "Yes"},  {&plain, "Go", "Go"},  {&plain, "Other", "Other"},
        {&plain, "Box", nullptr},
    };
    std::map<std::string, int> clicks;
    // The buttons of both forms count into one map under their object names. The names differ
    // across the two forms, so one map is enough to see which button reported.
    for (Form* form : {&dialog, static_cast<Form*>(&plain)})
        for (QPushButton* b : form->findChildren<QPushButton*>())
            form->onClick(b->objectName().toStdString(),
                          [&clicks, b] { ++clicks[b->objectName().toStdString()]; });
    for (const Case& c : cases) {
        // Return and the Enter of the number pad are different keys in Qt, and the second comes
        // with the keypad modifier; both must act alike.
        for (auto [key, modifiers] :
             {std::pair{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}}) {
            showActive(*c.form);
            c.form->control<QWidget>(c.focus)->setFocus();
            // Cleared after the focus has moved, so only clicks caused by the key below are
            // counted.
            clicks.clear();
            QTest::keyClick(c.form->windowHandle(), key, modifiers);
            if (c.pressed)
                EXPECT_TRUE(QTest::qWaitFor([&] { return clicks[c.pressed] == 1; }, 5000)) << c.focus;
            else
                QTest::qWait(100);
            // The sum runs over the whole map, so a second button that answered the same key, such
            // as the default one besides the focused one, would make it 2.
            int total = 0;
            for (auto& [name, n] : clicks)
                total += n;
            EXPECT_EQ(total, c.pressed ? 1 : 0) << "focus on " << c.focus << ", key " << key;
        }
        // Hidden so that the form of the next case can become the active window.
        c.form->hide();
    }
}

TEST(Form, check_box_answers_to_its_whole_box) {
    TestForm form;
    showActive(form);
    auto* box = form.control<QCheckBox>("Box");
    ASSERT_EQ(box->size(), QSize(60, 20));
    // The corners lie far from the short caption and the indicator; every pixel of the box counts.
    int toggles = 0;
    // Coordinates run from 0 to 59 and from 0 to 19, so these are the four outermost pixels and
    // one in the middle.
    for (QPoint at : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 19), QPoint(59, 19), QPoint(30, 10)}) {
        // Each click has to flip the state left by the one before; comparing with the state just
        // before it keeps one missed click from failing the later points too.
        const bool before = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_NE(box->isChecked(), before) << at.x() << "," << at.y();
        toggles += box->isChecked() != before;
    }
    EXPECT_EQ(toggles, 5);
}

TEST(Form, lines_are_one_pixel_in_their_colour_or_window_text) {
    TestForm form;
    const QImage image = form.grab().toImage();
    // The second line has no colour of its own, so its expected colour is read from the form's
    // palette rather than fixed here.
    const QRgb grey = 0xFF808080, red = 0xFFFF0000, text = form.palette().color(QPalette::WindowText).rgb();
    // Both end points are drawn: the later line covers the corner they share.
    for (int x = 0; x <= 198; ++x)
        EXPECT_EQ(image.pixel(x, 97), red) << "x " << x;
    // The upright line runs down x 199, from 2985 / 15, and ends at y 97, from 1455 / 15. It is
    // later in the rows, which is why the loop above stops at 198.
    for (int y = 0; y <= 97; ++y)
        EXPECT_EQ(image.pixel(199, y), text) << "y " << y;
    // The pixels just above and below the red line, and the one left of the upright line, still
    // have the background's grey, so neither line is thicker than one pixel.
    EXPECT_EQ(image.pixel(100, 96), grey);
    EXPECT_EQ(image.pixel(100, 98), grey);
    EXPECT_EQ(image.pixel(198, 50), grey);
}

TEST(Form, pick_list_adds_entries_without_choosing_one) {
    TestForm form;
    auto* pick = form.control<PickList>("Pick");
    int changes = 0;
    // Connected before the entries are added, so a change reported by the adding itself would be
    // counted.
    form.onChange("Pick", [&] { ++changes; });
    pick->addEntry("One");
    pick->addEntry("Two");
    EXPECT_EQ(pick->count(), 2);
    // A plain QComboBox makes the first entry added to an empty list current; this list has to
    // stay without a choice.
    EXPECT_EQ(pick->currentIndex(), -1);
    EXPECT_EQ(pick->currentText(), "");
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(pick->isEditable());

    int clicks = 0;
    form.onClick("Pick", [&] { ++clicks; });
    showActive(form);
    pick->setFocus();
    QTest::keyClick(pick, Qt::Key_Down); // a choice from the keyboard
    // Down from no choice at all lands on the first entry, and that one key is reported both as a
    // change and as a click.
    EXPECT_EQ(pick->currentText(), "One");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 1);

    int doubleClicks = 0;
    form.onDoubleClick("Pick", [&] { ++doubleClicks; });
    QTest::mouseDClick(pick, Qt::LeftButton);
    EXPECT_EQ(doubleClicks, 1);
}

TEST(Form, outer_frame_moves_to_any_position_negative_included) {
    TestForm form;
    // The test screen has no window frame: the outer frame is the client area.
    EXPECT_EQ(form.frameWidth(), 3000);
    EXPECT_EQ(form.frameHeight(), 1500);
    struct Case {
        Twips left, top;
    } cases[] = {{0, 0}, {-300, -450}, {30000, 15000}, {-15, 15}};
    for (const Case& c : cases) {
        form.setFrameLeft(c.left);
        form.setFrameTop(c.top);
        EXPECT_EQ(form.frameLeft(), c.left);
        EXPECT_EQ(form.frameTop(), c.top);
        EXPECT_EQ(form.size(), QSize(200, 100));
    }
    // Holds only on a screen of 1280 by 1024 pixels, which the tests' environment has to provide;
    // in twips that is 19200 by 15360.
    EXPECT_EQ(screenWidth(), 1280 * 15);
    EXPECT_EQ(screenHeight(), 1024 * 15);
}

TEST(Form, close_through_the_frame_is_reported_with_or_without_a_control_box) {
    // A window manager may offer a close button even to a window without a control box (openbox does): it
    // works there too.
    for (bool controlBox : {true, false}) {
        FormSettings s = settings;
        s.controlBox = controlBox;
        Form form(s, rows);
        form.show();
        QSignalSpy closed(&form, &Form::closedThroughFrame);
        // Closes the native window, the way a request from the window manager arrives, instead of
        // calling the widget's own close.
        form.windowHandle()->close();
        EXPECT_EQ(closed.count(), 1) << controlBox;
    }
}

TEST(MessageBox, exclamation_style_has_its_icon_one_ok_and_the_text_as_written) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // The message box runs its own event loop and does not return until it is dismissed. The timer
    // is therefore set beforehand; it fires inside that loop, copies what the box shows and
    // presses OK, which lets the call below return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    messageBox("Cannot read <b>/media/x</b> & co", Exclamation, "Orvane");
    EXPECT_EQ(title, "Orvane");
    EXPECT_EQ(text, "Cannot read <b>/media/x</b> & co");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 1);
}

TEST(MessageBox, long_path_wraps_anywhere_and_the_box_stays_within_the_screen) {
    // A 4 KB path of long names, one blank in it, in the words of a failed load.
    std::string path = "/home/user/with blank";
    // Numbered names keep the parts of the path different. With no blank after the first folder,
    // ordinary wrapping at blanks would leave one word thousands of pixels wide.
    for (int i = 0; path.size() < 4096; ++i)
        path += "/folder_with_a_long_name_number_" + std::to_string(i);
    const QString text = QStringLiteral("Cannot show the picture \"%1\": No such file or directory.")
                             .arg(QString::fromStdString(path));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Seen {
        QRect box, label;
        int labelMinimumWidth = 0, labelHeightForWidth = 0;
        QString text, accessibleName;
    };
    const auto show = [](const QString& message) {
        Seen seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // The name Qt itself gives to the label that holds the text of a message box.
            const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            ASSERT_NE(label, nullptr);
            // Everything is measured while the box is still open, because it is gone once the call
            // returns. The label's place is mapped to the box, so the two can be compared
            // directly.
            seen = {box->frameGeometry(),
                    QRect(label->mapTo(box, QPoint()), label->size()),
                    label->minimumSizeHint().width(),
                    label->heightForWidth(label->width()),
                    box->text(),
                    label->accessibleName()};
            box->button(QMessageBox::Ok)->click();
        });
        messageBox(message, Exclamation, "Orvane");
        return seen;
    };

    const Seen seen = show(text);
    EXPECT_TRUE(screen.contains(seen.box))
        << seen.box.x() << "," << seen.box.y() << " " << seen.box.width() << "x" << seen.box.height();
    EXPECT_TRUE(QRect(QPoint(), seen.box.size()).contains(seen.label));
    // Every line fits the label: no word is wider than it, and the label is tall enough for all of them.
    EXPECT_LE(seen.labelMinimumWidth, seen.label.width());
    EXPECT_LE(seen.labelHeightForWidth, seen.label.height());
    QString withoutBreaks = seen.text;
    // Taking the break characters out must give back the message exactly, so wrapping added
    // nothing else and lost nothing.
    withoutBreaks.remove(kBreakOpportunity);
    EXPECT_EQ(withoutBreaks, text);
    // Assistive programs get the message without the break characters.
    EXPECT_EQ(seen.accessibleName, text);

    // A short message is shown as written, nothing added.
    EXPECT_EQ(show("Cannot Copy Icons!").text, "Cannot Copy Icons!");
}

TEST(MessageBox, break_opportunities_go_only_into_words_wider_than_a_line) {
    const QFontMetrics metrics(QApplication::font());
    const QString wide = QString(60, u'w'), narrow = QStringLiteral("word");
    // The limit is one pixel less than the wide word needs, so that word just fails to fit while
    // the short ones do and must stay untouched, double blank included.
    const QString broken =
        breakableText(narrow + " " + wide + "  " + narrow, metrics, metrics.horizontalAdvance(wide) - 1);
    QString expectedWide;
    for (QChar c : wide)
        expectedWide += QString(c) + kBreakOpportunity;
    // The loop adds a break after each of the 60 letters. The last one is removed, since a break
    // belongs between two characters: 59 remain.
    expectedWide.chop(1);
    EXPECT_EQ(broken, narrow + " " + expectedWide + "  " + narrow);
    // Never inside a character made of two code units, or between a letter and its accent.
    const QString astral = QString::fromUtf8("\xF0\x9F\x96\xBC"), accented = QString::fromUtf8("e\xCC\x81");
    const QString mixed = astral + accented + astral;
    // With a width of 0 any word is too wide, so breaks go wherever they are allowed. The six code
    // units form three visible characters, which leaves room for two breaks.
    EXPECT_EQ(breakableText(mixed, metrics, 0),
              astral + kBreakOpportunity + accented + kBreakOpportunity + astral);
}

} // namespace
