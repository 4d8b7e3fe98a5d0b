// The main window's browsing steps over a temporary tree: the picture-type filter, the drive step and the
// folder step, and what happens when a drive or folder cannot be read.

#include "forms/controls.h"
#include "forms/drive_list.h"
#include "forms/file_list.h"
#include "forms/folder_list.h"
#include "forms/window_model.h"
#include "tests/support/temp_tree.h"
#include "windows/orvane_1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {
using namespace orvane;
using forms::DriveFolders;
using forms::DriveList;
using forms::FileList;
using forms::FolderList;
using forms::PickList;
using test::TempTree;
using test::Unprivileged;
using windows::orvane_1;
using Names = std::vector<std::string>;

// Answers every message box that comes up, keeping what it showed.
class MessageBoxes {
  public:
    struct Shown {
        QString title, text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    MessageBoxes() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            shown.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        });
        timer_.start();
    }
    std::vector<Shown> shown;

  private:
    QTimer timer_;
};

struct Browsing : testing::Test {
    TempTree tree;
    std::string driveA = tree.folder("A"), driveB = tree.folder("B"), driveC = tree.path("C"); // C: unplugged
    std::string start = tree.folder("A/start");
    std::string previousFolder = std::filesystem::current_path().string();
    forms::WindowModel& model = forms::windows();
    orvane_1* window = nullptr;

    void SetUp() override {
        for (const char* name : {"pic.bmp", "PIC2.BMP", "x.dib", "y.ico", "z.wmf", "notes.txt"})
            tree.file(std::string("A/start/") + name);
        tree.folder("A/start/sub");
        tree.file("A/start/sub/s.bmp");
        tree.file("A/start/sub/s.ico");
        tree.folder("A/start/\xff-bytes");
        tree.file("A/start/\xff-bytes/\xfe.bmp");
        tree.folder("A/start/locked");
        tree.file("A/start/locked/hidden.bmp");
        tree.file("B/b.bmp");
        tree.file("B/b.ico");

        // The program stands in the start folder; the drives are the tree's.
        std::filesystem::current_path(start);
        DriveFolders::instance().reset({{"/", "/"}, {driveA, "A"}, {driveB, "B"}, {driveC, "C"}}, start);
        window = &model.refer<orvane_1>();
        window->load();
        label()->setText("/earlier/picture.bmp"); // as a preview before would have left it
    }
    void TearDown() override {
        model.discardAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::filesystem::current_path(previousFolder);
    }

    PickList* combo() const { return window->control<PickList>("Combo1"); }
    FileList* files() const { return window->control<FileList>("File1"); }
    FolderList* folders() const { return window->control<FolderList>("Dir1"); }
    DriveList* drives() const { return window->control<DriveList>("Drive1"); }
    QCheckBox* check() const { return window->control<QCheckBox>("Check1"); }
    QLabel* label() const { return window->control<QLabel>("Label1"); }

    // As the user picks an entry: the list's text changes, and the choice is reported.
    void choose(int entry) {
        combo()->setCurrentIndex(entry);
        emit combo()->activated(entry);
    }
    // As the user opens a folder: select its row, press Enter.
    void open(const std::string& folder) {
        for (int row = 0; row < folders()->count(); ++row) {
            if (folders()->rowPath(row) == folder) {
                folders()->setCurrentRow(row);
                QTest::keyClick(folders()->viewport(), Qt::Key_Return);
                return;
            }
        }
        ADD_FAILURE() << "no row for " << folder;
    }
    void pickDrive(const std::string& root) {
        const int row = drives()->findData(QByteArray::fromStdString(root));
        ASSERT_GE(row, 0) << root;
        drives()->setCurrentIndex(row);
    }
};

TEST_F(Browsing, starts_with_no_type_chosen_and_all_four_kinds_of_the_start_folder) {
    QStringList entries;
    for (int i = 0; i < combo()->count(); ++i)
        entries << combo()->itemText(i);
    EXPECT_EQ(entries, QStringList({"Windows Images", "Bitmap", "Dev. Indep. Bitmap", "Metafile", "Icon"}));
    EXPECT_EQ(combo()->currentIndex(), -1);
    EXPECT_EQ(combo()->currentText(), "");
    EXPECT_EQ(drives()->drive(), driveA);
    EXPECT_EQ(folders()->path(), start);
    EXPECT_EQ(files()->path(), start);
    EXPECT_EQ(files()->pattern(), "*.bmp;*.dib;*.ico;*.wmf");
    EXPECT_EQ(files()->names(), (Names{"pic.bmp", "PIC2.BMP", "x.dib", "y.ico", "z.wmf"}));
    EXPECT_FALSE(check()->isChecked());
}

TEST_F(Browsing, type_filter_sets_the_pattern_and_icon_checks_the_box_but_nothing_unchecks_it) {
    const struct Step {
        int entry;
        bool userUnchecksFirst;
        Names listed;
        bool checked;
    } steps[] = {
        {4, false, {"y.ico"}, true},               // Icon
        {1, false, {"pic.bmp", "PIC2.BMP"}, true}, // Bitmap: the box stays checked
        {4, true, {"y.ico"}, true},                // Icon after the user unchecked it
        {0,
         true,
         {"pic.bmp", "PIC2.BMP", "x.dib", "y.ico", "z.wmf"},
         false}, // Windows Images keeps the state
        {2, false, {"x.dib"}, false},
        {3, false, {"z.wmf"}, false},
        {3, false, {"z.wmf"}, false}, // the entry already chosen
    };
    for (const Step& s : steps) {
        if (s.userUnchecksFirst) check()->setChecked(false);
        choose(s.entry);
        EXPECT_EQ(files()->names(), s.listed) << "entry " << s.entry;
        EXPECT_EQ(check()->isChecked(), s.checked) << "entry " << s.entry;
        EXPECT_EQ(files()->path(), start);
        EXPECT_EQ(label()->text(), "/earlier/picture.bmp");
    }
}

TEST_F(Browsing, type_filter_gives_the_same_result_on_each_of_its_events_however_often) {
    choose(1); // Bitmap
    const Names bitmaps = files()->names();
    const std::pair<const char*, std::function<void()>> events[] = {
        {"change", [&] { combo()->setCurrentIndex(-1), combo()->setCurrentIndex(1); }},
        {"click", [&] { emit combo()->activated(1); }},
        {"double click", [&] { QTest::mouseDClick(combo(), Qt::LeftButton); }},
    };
    for (const auto& [name, fire] : events) {
        for (int times = 0; times < 2; ++times) {
            files()->setPattern("*.txt"); // so that the step is seen to run
            {
                MessageBoxes boxes; // the selection loads the (empty) file, which fails and says so
                files()->setSelectedRow(0);
            }
            label()->setText("/earlier/picture.bmp"); // the selection wrote its path
            fire();
            EXPECT_EQ(files()->pattern(), "*.bmp") << name;
            EXPECT_EQ(files()->names(), bitmaps) << name;
            EXPECT_EQ(files()->fileName(), "") << name; // listed again, nothing selected
            EXPECT_FALSE(check()->isChecked()) << name;
            EXPECT_EQ(label()->text(), "/earlier/picture.bmp") << name;
        }
    }
}

TEST_F(Browsing, opening_a_folder_moves_the_file_list_there_with_the_same_pattern) {
    choose(1); // Bitmap
    open(start + "/sub");
    EXPECT_EQ(folders()->path(), start + "/sub");
    EXPECT_EQ(files()->path(), start + "/sub");
    EXPECT_EQ(files()->names(), Names{"s.bmp"});

    // Up to the parent, then into the folder whose name is not UTF-8: its file opens by its bytes.
    open(start);
    open(start + "/\xff-bytes");
    EXPECT_EQ(files()->path(), start + "/\xff-bytes");
    ASSERT_EQ(files()->names(), Names{"\xfe.bmp"});
    EXPECT_EQ(label()->text(), "/earlier/picture.bmp"); // moving the lists leaves the path alone
    MessageBoxes boxes; // the selection loads the (empty) file, which fails and says so
    files()->setSelectedRow(0);
    EXPECT_EQ(::access((files()->path() + "/" + files()->fileName()).c_str(), R_OK), 0);
}

TEST_F(Browsing, choosing_a_drive_goes_to_the_folder_last_visited_on_it) {
    choose(4); // Icon
    open(start + "/sub");

    pickDrive(driveB); // never visited: its root
    EXPECT_EQ(folders()->path(), driveB);
    EXPECT_EQ(files()->path(), driveB);
    EXPECT_EQ(files()->names(), Names{"b.ico"});

    pickDrive(driveA);
    EXPECT_EQ(folders()->path(), start + "/sub");
    EXPECT_EQ(files()->names(), Names{"s.ico"});
    EXPECT_EQ(files()->pattern(), "*.ico");
    EXPECT_EQ(combo()->currentText(), "Icon");
    EXPECT_EQ(label()->text(), "/earlier/picture.bmp");
}

TEST_F(Browsing, drive_or_folder_that_cannot_be_read_is_reported_and_the_lists_stay) {
    std::filesystem::create_directories(start + "/soon-gone");
    open(start + "/sub");
    open(start); // the list now shows soon-gone, which goes next
    std::filesystem::remove(start + "/soon-gone");
    ::chmod((start + "/locked").c_str(), 0);
    tree.giveAway();

    const struct Case {
        const char* what;
        std::function<void(Browsing&)> act;
        std::string named;
        const char* why;
    } cases[] = {
        {"unplugged drive", [](Browsing& b) { b.pickDrive(b.driveC); }, "drive " + driveC,
         "No such file or directory"},
        {"vanished folder", [](Browsing& b) { b.open(b.start + "/soon-gone"); }, start + "/soon-gone",
         "No such file or directory"},
        {"folder without permission", [](Browsing& b) { b.open(b.start + "/locked"); }, start + "/locked",
         "Permission denied"},
    };
    Unprivileged user;
    for (const Case& c : cases) {
        MessageBoxes boxes;
        c.act(*this);
        ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
        const auto& box = boxes.shown.front();
        EXPECT_EQ(box.title, "Orvane");
        EXPECT_EQ(box.icon, QMessageBox::Warning) << c.what; // Qt's exclamation
        EXPECT_EQ(box.buttons, QMessageBox::Ok) << c.what;
        EXPECT_TRUE(box.text.contains(QString::fromStdString(c.named))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(c.why)) << box.text.toStdString();

        EXPECT_EQ(drives()->drive(), driveA) << c.what;
        EXPECT_EQ(folders()->path(), start) << c.what;
        EXPECT_EQ(files()->path(), start) << c.what;
        EXPECT_EQ(files()->names().size(), 5u) << c.what;
    }
    // And the program carries on.
    open(start + "/sub");
    EXPECT_EQ(files()->path(), start + "/sub");
}

TEST_F(Browsing, current_folder_that_has_gone_is_reported_and_the_lists_move_up_to_what_is_left) {
    open(start + "/sub");
    std::filesystem::remove_all(start); // the folder and the one above it, as when a medium is taken out
    MessageBoxes boxes;
    choose(1); // the file list reads its folder again
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown.front().text.contains(QString::fromStdString(start + "/sub")));
    EXPECT_EQ(folders()->path(), driveA);
    EXPECT_EQ(files()->path(), driveA);
    EXPECT_EQ(files()->pattern(), "*.bmp");
    EXPECT_EQ(drives()->drive(), driveA);
}

TEST_F(Browsing, any_folder_row_opened_once_the_folder_has_gone_moves_the_lists_to_the_nearest_folder_left) {
    const struct Case {
        const char* what;
        int fromCurrent; // the row, counted from the current folder's
        bool byEnter;
    } cases[] = {
        {"its own row, Enter", 0, true},
        {"its own row, double click", 0, false},
        {"its parent's row, which has gone too", -1, false},
        {"a subfolder's row", 1, true},
    };
    for (const Case& c : cases) {
        tree.folder("A/start/sub/deep/deeper/inner");
        open(start);
        open(start + "/sub");
        open(start + "/sub/deep");
        open(start + "/sub/deep/deeper");
        std::filesystem::remove_all(start + "/sub/deep"); // the folder and the one above it
        folders()->show();
        const int row = folders()->currentFolderRow() + c.fromCurrent;
        MessageBoxes boxes;
        if (c.byEnter) {
            folders()->setCurrentRow(row);
            QTest::keyClick(folders()->viewport(), Qt::Key_Return);
        } else {
            // A real double click: a click, then a second press that Qt reports as the double click.
            const QPoint at = folders()->visualItemRect(folders()->item(row)).center();
            QTest::mouseClick(folders()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(folders()->viewport(), Qt::LeftButton, {}, at);
        }
        ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
        EXPECT_EQ(boxes.shown.front().text.toStdString(),
                  "Cannot read the folder " + start + "/sub/deep/deeper: No such file or directory.")
            << c.what;
        EXPECT_EQ(folders()->path(), start + "/sub") << c.what;
        EXPECT_EQ(files()->path(), start + "/sub") << c.what;
        EXPECT_EQ(files()->names(), Names({"s.bmp", "s.ico"})) << c.what;
        EXPECT_EQ(drives()->drive(), driveA) << c.what;
        tree.file("A/start/sub/s.bmp"); // for the next case, as the fixture made it
    }
}

} // namespace
