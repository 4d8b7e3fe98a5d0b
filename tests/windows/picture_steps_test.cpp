// The main window's picture steps on the offscreen screen: the path rule, the previews and the check box,
// how often the file is read, the view window, the copy formats and refusals, and what a failed load says.

#include "forms/clipboard.h"
#include "forms/file_list.h"
#include "forms/picture_display.h"
#include "forms/picture_work.h"
#include "forms/window_model.h"
#include "pictures/load.h"
#include "tests/support/picture_fixtures.h"
#include "windows/orvane_1.h"
#include "windows/orvane_1_picture.h"
#include "windows/orvane_3.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace orvane;
using fixtures::makeImage;
using windows::orvane_1;
using windows::orvane_3;

namespace {

const pictures::Image kRed = makeImage(20, 10, [](int, int) { return 0xFFFF0000u; });
const pictures::Image kBlue = makeImage(12, 8, [](int, int) { return 0xFF0000FFu; });
const pictures::Image kIcon16 = makeImage(16, 16, [](int, int) { return 0xFF00FF00u; });
const pictures::Image kIcon32 = makeImage(32, 32, [](int, int) { return 0xFFFFFF00u; });
// Half of it fully transparent: the window's grey must show there.
const pictures::Image kIcon48 =
    makeImage(48, 48, [](int x, int) { return x < 24 ? 0x00000000u : 0xFF00FFFFu; });

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// Counts the opens of one file, as the kernel sees them: each load reads the file afresh.
class OpenCounter {
  public:
    explicit OpenCounter(const fs::path& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // Closes too, so that two opens in a row are not merged into one event.
        inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~OpenCounter() { close(fd_); }
    int opens() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;
                 p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                if (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ++opens_;
        return opens_;
    }

  private:
    int fd_;
    int opens_ = 0;
};

struct Box {
    QString title, text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// Runs the action and the picture work it starts, answering every message box they show with its OK button,
// and tells what each said.
std::vector<Box> answeringBoxes(const std::function<void()>& action) {
    std::vector<Box> seen;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
    });
    timer.start();
    action();
    forms::finishPictureWork();
    return seen;
}

struct PictureSteps : ::testing::Test {
    forms::WindowModel& model = forms::windows();
    orvane_1* window = nullptr;
    fs::path dir;

    void SetUp() override {
        char pattern[] = "/tmp/orvane-steps-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        writeFile(dir / "a.bmp", fixtures::bmpFile(fixtures::dib24(kRed)));
        writeFile(dir / "b.bmp", fixtures::bmpFile(fixtures::dib24(kBlue)));
        writeFile(dir / "c.ico", fixtures::icoFile({kIcon16, kIcon48, kIcon32}));
        writeFile(dir / "d.bmp", {'B', 'M', 1, 2, 3}); // cut short
        writeFile(dir / "f.wmf", fixtures::wmfDiagonal(30, 20));
        writeFile(dir / "e.wmf", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
        window = &model.refer<orvane_1>();
        window->load();
        model.show<orvane_1>(); // as at start-up: discarding a view window must not end the program
        file1()->setPath(dir.string());
    }
    void TearDown() override {
        model.discardAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fs::remove_all(dir);
    }

    forms::FileList* file1() { return window->control<forms::FileList>("File1"); }
    QLabel* label1() { return window->control<QLabel>("Label1"); }
    forms::PictureDisplay* image(const char* name) { return window->control<forms::PictureDisplay>(name); }
    void setCheck1(bool on) { window->control<QCheckBox>("Check1")->setChecked(on); }
    void setType(const QString& text) {
        auto* combo = window->control<QComboBox>("Combo1");
        combo->setCurrentIndex(combo->findText(text));
    }
    // Selects the file as the user does; the list reports the selection, which runs the preview sequence.
    // Returns at once, with the loads still running.
    void choose(const std::string& name) {
        const auto& names = file1()->names();
        const int row = int(std::find(names.begin(), names.end(), name) - names.begin());
        EXPECT_LT(row, int(names.size())) << name;
        // Clicking the row that is already current moves nothing, and the list reports the click itself.
        const bool moves = file1()->currentIndex().row() != row;
        file1()->setSelectedRow(row);
        if (!moves) emit file1()->clicked();
    }
    void press(const char* button) { window->control<QPushButton>(button)->click(); }
    // The same, then until the loads have taken effect.
    std::vector<Box> select(const std::string& name) {
        return answeringBoxes([&] { choose(name); });
    }
    std::vector<Box> click(const char* button) {
        return answeringBoxes([&] { press(button); });
    }
};

} // namespace

TEST(PathRule, joins_folder_and_name_with_one_slash) {
    struct Case {
        const char* folder;
        const char* file;
        const char* path;
    };
    const Case cases[] = {
        {"/", "PICTURE.BMP", "/PICTURE.BMP"},                  // the root ends in the separator
        {"/PICTURES", "PICTURE.BMP", "/PICTURES/PICTURE.BMP"}, // any other folder does not
        {"/PICTURES/ICONS", "SMALL.ICO", "/PICTURES/ICONS/SMALL.ICO"},
        {"/PICTURES", "", "/PICTURES/"}, // nothing selected: the path names the folder
        {"/", "", "/"},
        {"/a b/c;d", "$(x) 'y'.bmp", "/a b/c;d/$(x) 'y'.bmp"}, // nothing is quoted
        {"/PICTURES//", "X.BMP", "/PICTURES//X.BMP"},          // only the last character is looked at
    };
    for (const Case& c : cases)
        EXPECT_EQ(windows::pathRule(c.folder, c.file), c.path) << c.folder << " + " << c.file;
}

TEST(PathText, the_label_gives_back_the_very_bytes_it_shows) {
    QLabel label;
    const std::string latin1 = "/pictures/caf\xe9 \xff.bmp";
    windows::setPathText(label, latin1);
    EXPECT_EQ(windows::pathText(label), latin1);
    EXPECT_TRUE(label.text().contains(QChar(0xFFFD)));
    // A text set by anything else is what the label holds from then on.
    label.setText(QStringLiteral("/other/\u00e9.bmp"));
    EXPECT_EQ(windows::pathText(label), "/other/\xc3\xa9.bmp");
}

TEST_F(PictureSteps, a_click_on_a_row_shows_that_file) {
    // The press moves the current row before it selects it: the step must see the row clicked.
    const QRect row = file1()->visualRect(file1()->model()->index(1, 0));
    EXPECT_TRUE(answeringBoxes([&] {
                    QTest::mouseClick(file1()->viewport(), Qt::LeftButton, {}, row.center());
                }).empty());
    EXPECT_EQ(label1()->text().toStdString(), (dir / file1()->names()[1]).string());
    ASSERT_TRUE(image("Image1")->picture());
}

TEST_F(PictureSteps, check1_decides_whether_image2_follows) {
    EXPECT_TRUE(select("a.bmp").empty());
    EXPECT_EQ(label1()->text().toStdString(), (dir / "a.bmp").string());
    ASSERT_TRUE(image("Image1")->picture());
    EXPECT_EQ(image("Image1")->picture()->width, 20);
    EXPECT_FALSE(image("Image2")->picture()); // unchecked: stays empty

    setCheck1(true); // by itself changes neither image
    EXPECT_EQ(image("Image1")->picture()->width, 20);
    EXPECT_FALSE(image("Image2")->picture());

    select("b.bmp");
    const auto image2 = image("Image2")->picture();
    ASSERT_TRUE(image2);
    EXPECT_EQ(image2->width, 12);
    EXPECT_NE(image2, image("Image1")->picture()); // each load gives a picture of its own

    setCheck1(false);
    select("a.bmp");
    EXPECT_EQ(image("Image1")->picture()->width, 20);
    EXPECT_EQ(image("Image2")->picture(), image2); // keeps the last picture loaded while checked
}

TEST_F(PictureSteps, every_load_reads_the_file_afresh) {
    struct Case {
        const char* name;
        bool checked;
        bool view;
        int opens;
    };
    const Case cases[] = {
        {"a selection, unchecked", false, false, 1},
        {"a selection, checked", true, false, 2},
        {"View, unchecked", false, true, 2},
        {"View, checked", true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCheck1(c.checked);
        select("a.bmp");
        if (c.view) select("b.bmp"); // "&View" runs on the file already selected
        OpenCounter counter(dir / "b.bmp");
        if (c.view)
            EXPECT_TRUE(click("Command1").empty());
        else
            select("b.bmp");
        EXPECT_EQ(counter.opens(), c.opens);
    }
}

TEST_F(PictureSteps, a_newer_choice_supersedes_the_previews_in_flight) {
    // The first picture takes far longer to draw than the second (seconds, or the drawing budget's second or
    // so): without supersession it would land last.
    writeFile(dir / "slow.wmf", fixtures::wmfStretchedPolygons(2, 32767, 32767));
    file1()->setPath(dir.string());
    setCheck1(true);
    struct Case {
        const char* name;
        const char* first;
        bool viewFirst;
    };
    const Case cases[] = {
        {"a slow selection, then another", "slow.wmf", false},
        {"a failing selection, then another", "d.bmp", false},
        {"a slow View, then a selection", "slow.wmf", true},
        {"a failing View, then a selection", "d.bmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.discard<orvane_3>();
        const std::vector<Box> boxes = answeringBoxes([&] {
            file1()->setSelectedRow(-1);
            choose(c.first);
            if (c.viewFirst) press("Command1");
            choose("b.bmp");
        });
        if (c.viewFirst && c.first == std::string("d.bmp")) {
            // Its view window still waits on that load, so its failure is still the latest View's.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].text.contains("d.bmp"));
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        }
        EXPECT_EQ(label1()->text().toStdString(), (dir / "b.bmp").string());
        ASSERT_TRUE(image("Image1")->picture());
        EXPECT_EQ(image("Image1")->picture()->width, 12);
        EXPECT_EQ(image("Image2")->picture()->width, 12);
        EXPECT_EQ(image("Image1")->scaledImage().pixel(5, 5), 0xFF0000FFu);
        // A selection changes the previews, not the view window: that one still shows the View's file.
        const orvane_3* view = model.find<orvane_3>();
        if (c.viewFirst && c.first == std::string("slow.wmf")) {
            ASSERT_TRUE(view);
            EXPECT_TRUE(view->isVisible());
            EXPECT_TRUE(view->windowTitle().endsWith("slow.wmf"));
            EXPECT_EQ(view->backgroundImage().size(), QSize(441, 183));
        } else {
            EXPECT_FALSE(view && view->isVisible());
        }
    }
}

TEST_F(PictureSteps, a_later_view_supersedes_the_pending_view_window) {
    writeFile(dir / "slow.wmf", fixtures::wmfStretchedPolygons(2, 32767, 32767));
    file1()->setPath(dir.string());
    const std::vector<Box> boxes = answeringBoxes([&] {
        choose("slow.wmf");
        press("Command1");
        choose("d.bmp"); // its failure is superseded by the selection after it
        choose("a.bmp");
        press("Command1");
    });
    EXPECT_TRUE(boxes.empty());
    const orvane_3* view = model.find<orvane_3>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->windowTitle().endsWith("a.bmp"));
    EXPECT_EQ(view->backgroundImage().size(), QSize(20, 10));
    EXPECT_EQ(image("Image1")->picture()->width, 20);
}

TEST_F(PictureSteps, view_opens_a_fresh_window_with_the_picture_at_its_own_size) {
    select("a.bmp");
    EXPECT_TRUE(click("Command1").empty());
    QPointer<orvane_3> first = model.find<orvane_3>();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), label1()->text());
    // The stored client area: 4365, 3045, 5130 x 4020 twips.
    EXPECT_EQ(first->geometry(), QRect(291, 203, 342, 268));
    const QImage shown = first->grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(shown.pixel(19, 9), 0xFFFF0000u);
    EXPECT_EQ(shown.pixel(20, 9), 0xFF808080u); // grey where the picture does not reach
    EXPECT_EQ(shown.pixel(19, 10), 0xFF808080u);

    // Moved and resized by the user, then viewed again: a new window at the stored place, the new picture.
    first->setGeometry(10, 10, 500, 400);
    select("b.bmp");
    click("Command1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    orvane_3* second = model.find<orvane_3>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->geometry(), QRect(291, 203, 342, 268));
    EXPECT_TRUE(second->windowTitle().endsWith("b.bmp"));
    EXPECT_EQ(second->grab().toImage().pixel(11, 7), 0xFF0000FFu);

    // A selection while it is open changes the previews, not the view.
    select("a.bmp");
    EXPECT_EQ(image("Image1")->picture()->width, 20);
    EXPECT_TRUE(second->windowTitle().endsWith("b.bmp"));
}

TEST_F(PictureSteps, view_cuts_a_large_picture_off_and_keeps_its_size) {
    writeFile(dir / "large.bmp", fixtures::bmpFile(fixtures::dib24(makeImage(600, 500, [](int x, int y) {
                  return 0xFF000000u | uint32_t(x % 256) << 16 | uint32_t(y % 256);
              }))));
    file1()->setPath(dir.string());
    select("large.bmp");
    click("Command1");
    orvane_3* view = model.find<orvane_3>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->size(), QSize(342, 268));
    const QImage shown = view->grab().toImage();
    EXPECT_EQ(shown.pixel(341, 267), 0xFF000000u | (341u % 256) << 16 | (267u % 256));
}

TEST_F(PictureSteps, view_draws_a_metafile_at_its_own_size) {
    select("f.wmf");
    click("Command1");
    orvane_3* view = model.find<orvane_3>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->backgroundImage().size(), QSize(30, 20));
    const QImage shown = view->grab().toImage();
    EXPECT_NE(shown.pixel(15, 10), 0xFF808080u); // on the diagonal
    EXPECT_EQ(shown.pixel(25, 3), 0xFF808080u);  // nothing drawn there: the grey shows through
    EXPECT_EQ(shown.pixel(35, 25), 0xFF808080u); // past its size
}

TEST_F(PictureSteps, previews_view_copy_and_the_renderer_show_the_same_pixels) {
    // A filled, outlined shape and a diagonal: antialiased fills and aliased cosmetic lines alike.
    const char* render = std::getenv("ORVANE_RENDER");
    if (!render) GTEST_SKIP() << "ORVANE_RENDER names no renderer";
    writeFile(dir / "g.wmf", fixtures::placeableWmf(90, 60,
                                                    {
                                                        {0x020B, {0, 0}},           // SetWindowOrg
                                                        {0x020C, {60, 90}},         // SetWindowExt
                                                        {0x0418, {50, 70, 10, 20}}, // Ellipse: b, r, t, l
                                                        {0x0213, {60, 90}},         // LineTo
                                                    }));
    file1()->setPath(dir.string());
    select("g.wmf");
    click("Command1");
    setType("Bitmap");
    click("Command2");
    // What the program's own renderer writes, at the preview's size and at the natural size.
    auto rendered = [&](const QStringList& size) {
        const QString out = QString::fromStdString((dir / "out.png").string());
        QProcess process;
        process.start(render, QStringList{QString::fromStdString((dir / "g.wmf").string()), out} + size);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QImage(out).convertToFormat(QImage::Format_ARGB32);
    };
    const QImage preview = image("Image1")->scaledImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(preview.size(), QSize(167, 159));
    EXPECT_EQ(preview, rendered({"--size", "167x159"}));
    const QImage natural = rendered({});
    ASSERT_EQ(natural.size(), QSize(90, 60));
    const orvane_3* view = model.find<orvane_3>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->backgroundImage().convertToFormat(QImage::Format_ARGB32), natural);
    const QImage pasted = QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"), "PNG")
                              .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(pasted, natural);
}

TEST_F(PictureSteps, an_icon_shows_its_largest_entry_and_the_icon_preview_the_nearest_to_32) {
    setCheck1(true);
    select("c.ico");
    const QImage large = image("Image1")->scaledImage().convertToFormat(QImage::Format_ARGB32);
    const QImage small = image("Image2")->scaledImage().convertToFormat(QImage::Format_ARGB32);
    // The 48 x 48 entry: transparent on the left, cyan on the right.
    EXPECT_EQ(qAlpha(large.pixel(2, large.height() / 2)), 0);
    EXPECT_EQ(large.pixel(large.width() - 3, large.height() / 2), 0xFF00FFFFu);
    // The 32 x 32 entry, yellow throughout.
    EXPECT_EQ(small.pixel(small.width() / 2, small.height() / 2), 0xFFFFFF00u);
    // Over the window's grey where the icon is transparent.
    const QImage onScreen = window->grab(image("Image1")->geometry()).toImage();
    EXPECT_EQ(onScreen.pixel(5, onScreen.height() / 2), 0xFF808080u);
}

TEST_F(PictureSteps, copy_format_follows_the_type_list_text_alone) {
    struct Case {
        const char* type; // as chosen in Combo1; "" is no choice yet
        const char* file;
        QString target;
    };
    const Case cases[] = {
        {"", "a.bmp", "application/x-qt-image"},
        {"Windows Images", "c.ico", "application/x-qt-image"}, // an icon goes as a bitmap, with no message
        {"Bitmap", "a.bmp", "application/x-qt-image"},
        {"Dev. Indep. Bitmap", "a.bmp", "image/bmp"},
        {"Metafile", "a.bmp", "image/wmf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        setType(c.type);
        // The type filter narrows the list; the folder is listed again with every kind.
        file1()->setPattern("*.*");
        file1()->setSelectedRow(-1);
        select(c.file);
        EXPECT_TRUE(click("Command2").empty());
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        EXPECT_TRUE(data->formats().contains(c.target)) << data->formats().join(' ').toStdString();
    }
}

TEST_F(PictureSteps, copy_of_a_dib_hands_over_the_files_dib) {
    setType("Dev. Indep. Bitmap");
    file1()->setPattern("*.*");
    select("b.bmp");
    click("Command2");
    const QByteArray bmp = QGuiApplication::clipboard()->mimeData()->data("image/bmp");
    std::ifstream in(dir / "b.bmp", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bmp.toStdString(), file);

    // Image1 keeps the file's DIB, not the decoded pixels; a copy as a bitmap decodes them again from it.
    EXPECT_TRUE(image("Image1")->picture()->images.empty());
    setType("Bitmap");
    click("Command2");
    const QImage copied = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    ASSERT_EQ(copied.size(), QSize(12, 8));
    EXPECT_EQ(copied.pixel(11, 7), 0xFF0000FFu);
}

TEST_F(PictureSteps, copy_right_after_a_selection_copies_that_selection_once_it_has_loaded) {
    auto copiedSize = [] {
        return qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData()).size();
    };
    select("a.bmp");
    // "&Copy" comes before the window has taken the new load's result: it waits for it.
    std::vector<Box> boxes = answeringBoxes([&] {
        choose("b.bmp");
        press("Command2");
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(copiedSize(), QSize(12, 8));

    // After a failed load, what Image1 still holds.
    QGuiApplication::clipboard()->setText("replaced");
    boxes = answeringBoxes([&] {
        choose("d.bmp");
        press("Command2");
    });
    ASSERT_EQ(boxes.size(), 1u); // the failure, and no refusal of the copy
    EXPECT_EQ(copiedSize(), QSize(12, 8));
}

TEST_F(PictureSteps, icons_are_refused_and_the_clipboard_keeps_what_it_had) {
    select("a.bmp"); // whatever Image1 shows
    QGuiApplication::clipboard()->setText("kept");
    setType("Icon");
    for (int i = 0; i < 2; ++i) {
        const std::vector<Box> boxes = click("Command2");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Sorry :(");
        EXPECT_EQ(boxes[0].text, "Cannot Copy Icons!");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    }
}

TEST_F(PictureSteps, copy_with_nothing_shown_says_so) {
    QGuiApplication::clipboard()->setText("kept");
    const std::vector<Box> boxes = click("Command2");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Orvane");
    EXPECT_TRUE(boxes[0].text.contains("nothing to copy")) << boxes[0].text.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(PictureSteps, a_failed_load_names_the_path_and_stops_the_steps_after_it) {
    setCheck1(true);
    select("a.bmp");
    const auto image1 = image("Image1")->picture();
    const auto image2 = image("Image2")->picture();
    fs::remove(dir / "b.bmp"); // vanished after the folder was listed

    struct Case {
        const char* name;
        const char* file; // nullptr: no entry selected
    };
    const Case cases[] = {
        {"vanished", "b.bmp"},
        {"cut short", "d.bmp"},
        {"not a picture", "e.wmf"},
        {"no entry selected", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Box> boxes;
        if (c.file) {
            file1()->setSelectedRow(-1);
            boxes = select(c.file);
        } else {
            file1()->setSelectedRow(-1);
            boxes = click("Command1");
        }
        const std::string path = c.file ? (dir / c.file).string() : dir.string() + "/";
        EXPECT_EQ(label1()->text().toStdString(), path); // the step before the load took effect
        ASSERT_EQ(boxes.size(), 1u);                     // one report, and no second load after it
        EXPECT_EQ(boxes[0].title, "Orvane");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok);
        EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(path))) << boxes[0].text.toStdString();
        const std::string problem = pictures::loadFile(path).error().message;
        EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(problem))) << problem;
        EXPECT_EQ(image("Image1")->picture(), image1);
        EXPECT_EQ(image("Image2")->picture(), image2);
        const orvane_3* view = model.find<orvane_3>();
        EXPECT_FALSE(view && view->isVisible());
    }
}
