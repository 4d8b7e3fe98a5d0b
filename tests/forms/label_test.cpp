// A multi-line label breaks its text at blanks, and its blanks take room: Windows' word-breaking, which
// the support window's long message relies on to push its signature along.

#include "forms/controls.h"
#include "forms/form.h"

#include <gtest/gtest.h>

namespace {
using namespace orvane::forms;

struct LabelWrap : testing::Test {
    // The font a label has when none is set. The tests measure their widths with it instead of
    // naming pixels, so they hold whichever face is installed.
    QFontMetrics metrics{toFont(Font{})};
    int width(const QString& s) const { return metrics.horizontalAdvance(s); }
};

TEST_F(LabelWrap, breaks_before_the_word_that_does_not_fit) {
    // Exactly as wide as the first two words: a line that just fits is kept whole, and the blank
    // at the break belongs to neither line.
    const int w = width("aaaa bbbb");
    EXPECT_EQ(Label::wrap("aaaa bbbb cccc", metrics, w), QStringList({"aaaa bbbb", "cccc"}));
    EXPECT_EQ(Label::wrap("aaaa bbbb", metrics, w), QStringList({"aaaa bbbb"}));
    // A carriage return and line feed make one break, not two, and neither character stays in the
    // text.
    EXPECT_EQ(Label::wrap("one\ntwo\r\nthree", metrics, 1000), QStringList({"one", "two", "three"}));
}

TEST_F(LabelWrap, leading_blanks_indent_the_first_line) {
    const QStringList lines = Label::wrap("    word", metrics, 1000);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], "    word");
}

TEST_F(LabelWrap, a_long_run_of_blanks_fills_lines_and_pushes_the_next_word_along) {
    const int w = width("a bbbbbbbbbbbbbbbbbbbb");
    const int blanksPerLine = w / width(" ");
    // Blanks for more than a line and a half after the first word.
    const QString text = "a" + QString(blanksPerLine * 3 / 2, ' ') + "Yours";
    const QStringList lines = Label::wrap(text, metrics, w);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith("Yours"));
    EXPECT_TRUE(lines[1].startsWith(' ')); // away from the left edge
    for (const QString& line : lines)
        EXPECT_LE(width(line), w) << line.toStdString();
}

TEST_F(LabelWrap, a_word_longer_than_the_line_is_cut_at_the_edge) {
    const int w = width("abcd");
    const QStringList lines = Label::wrap("abcdefghij", metrics, w);
    // Joining the pieces gives back the word, so cutting loses no letter and adds no hyphen. Ten
    // letters at about four to a line need three lines or more.
    EXPECT_EQ(lines.join(""), "abcdefghij");
    ASSERT_GE(lines.size(), 3);
    for (const QString& line : lines)
        EXPECT_LE(width(line), w) << line.toStdString();
}

TEST(Label, multi_line_label_draws_its_lines_and_clips_the_rest) {
    constexpr FormSettings settings{.width = 3000, .height = 3000, .backColor = 0x808080};
    constexpr Control rows[] = {
        label("Note", 150, 150, 1500, 300, "one two three four five six", 0).fore(0xFF0000).multiLine()};
    Form form(settings, rows);
    auto* note = form.control<Label>("Note");
    ASSERT_NE(note, nullptr);
    const QImage image = form.grab(note->geometry()).toImage();
    const QFontMetrics metrics(note->font());
    const int lines = int(Label::wrap(note->text(), metrics, note->width()).size());
    // Without more text than the 20-pixel label can hold, the test would say nothing about
    // clipping.
    ASSERT_GT(lines * metrics.lineSpacing(), note->height()); // more text than room
    auto redIn = [&](int top, int bottom) {
        // Looks for a clearly red pixel in a strip, with some tolerance for smoothed glyph edges,
        // and stops at the bottom of the image because the second line is partly cut off.
        for (int y = top; y < bottom && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) > 0xC0 && qGreen(image.pixel(x, y)) < 0x40) return true;
        return false;
    };
    EXPECT_TRUE(redIn(0, metrics.lineSpacing()));                               // the first line
    EXPECT_TRUE(redIn(metrics.lineSpacing(), 2 * metrics.lineSpacing()));       // broken onto the second
    EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), 0xFF808080u); // transparent
}

TEST(Label, lies_below_a_button_that_covers_it) {
    constexpr FormSettings settings{.width = 3000, .height = 3000};
    constexpr Control rows[] = {button("Ok", 1500, 1500, 600, 600, "Ok", 0),
                                label("Text", 0, 0, 3000, 3000, "text", 1).multiLine()};
    Form form(settings, rows);
    // Pixel 110, 110 lies in both: the button covers 100 to 139, the label 0 to 199. The label
    // comes later in the rows, and Qt stacks later siblings on top, so creation order alone would
    // give the label here.
    EXPECT_EQ(form.childAt(110, 110), form.control<QWidget>("Ok"));
    EXPECT_EQ(form.childAt(10, 10), form.control<QWidget>("Text"));
}

} // namespace
