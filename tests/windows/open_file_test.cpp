// The file the program is asked to open: the lists go to its drive and folder, the file list selects it, and
// the preview sequence shows it; a file the pattern does not list is previewed by its path; a file or folder
// that does not exist is reported and the lists stay.

#include "forms/drive_list.h"
#include "forms/file_list.h"
#include "forms/folder_list.h"
#include "forms/picture_display.h"
#include "forms/window_model.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_tree.h"
#include "windows/orvane_1.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

namespace {
using namespace orvane;
using forms::DriveFolders;
using test::TempTree;
using windows::orvane_1;

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct OpenFile : ::testing::Test {
    TempTree tree;
    std::string pictures = tree.folder("disk/pictures"), elsewhere = tree.folder("disk/elsewhere");
    std::string other = tree.folder("other"); // a drive of its own
    std::string previousFolder = std::filesystem::current_path().string();
    forms::WindowModel& model = forms::windows();
    orvane_1* window = nullptr;

    void SetUp() override {
        const auto red = fixtures::bmpFile(
            fixtures::dib24(fixtures::makeImage(20, 10, [](int, int) { return 0xFFFF0000u; })));
        writeFile(pictures + "/a.bmp", red);
        writeFile(pictures + "/b.bmp", red);
        writeFile(pictures + "/x.png",
                  {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}); // a kind it does not show
        writeFile(other + "/o.bmp", red);
        tree.link(pictures, "disk/link");
        std::filesystem::current_path(elsewhere);
        DriveFolders::instance().reset({{"/", "/"}, {other, "O"}}, elsewhere);
        window = &model.refer<orvane_1>();
        window->load();
        model.show<orvane_1>();
    }
    void TearDown() override {
        model.discardAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::filesystem::current_path(previousFolder);
    }

    // Opens the file, answering every message box the opening shows, waiting for as many as expected (a
    // load runs on after the step); gives their texts.
    std::vector<QString> open(const std::string& file, std::size_t expected = 0) {
        std::vector<QString> texts;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            texts.push_back(box->text());
            box->button(QMessageBox::Ok)->click();
        });
        timer.start();
        window->openFile(file);
        EXPECT_TRUE(QTest::qWaitFor([&] { return texts.size() >= expected; }, 10000)) << file;
        QTest::qWait(100); // and none more
        return texts;
    }
    std::string folder() const { return window->control<forms::FolderList>("Dir1")->path(); }
    forms::FileList* files() const { return window->control<forms::FileList>("File1"); }
    std::string drive() const { return window->control<forms::DriveList>("Drive1")->drive(); }
    std::string label() const { return window->control<QLabel>("Label1")->text().toStdString(); }
    bool shown() const {
        return QTest::qWaitFor(
            [&] { return window->control<forms::PictureDisplay>("Image1")->picture() != nullptr; });
    }
};

TEST_F(OpenFile, lists_stand_at_the_files_folder_with_the_file_selected_and_previewed) {
    const struct Case {
        std::string file, folder, name, drive;
    } cases[] = {
        {"../pictures/a.bmp", pictures, "a.bmp", "/"}, // from another folder
        {pictures + "//./b.bmp", pictures, "b.bmp", "/"},
        {"../link/a.bmp", tree.path("disk/link"), "a.bmp", "/"}, // the link kept as given
        {other + "/o.bmp", other, "o.bmp", other},               // on another drive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        window->control<forms::PictureDisplay>("Image1")->setPicture(nullptr);
        EXPECT_TRUE(open(c.file).empty());
        EXPECT_EQ(drive(), c.drive);
        EXPECT_EQ(folder(), c.folder);
        EXPECT_EQ(files()->path(), c.folder);
        EXPECT_EQ(files()->fileName(), c.name);
        EXPECT_EQ(label(), c.folder + "/" + c.name);
        EXPECT_TRUE(shown());
    }
    // Opened again while it is the selected file, it is shown again.
    window->control<forms::PictureDisplay>("Image1")->setPicture(nullptr);
    EXPECT_TRUE(open(other + "/o.bmp").empty());
    EXPECT_TRUE(shown());
}

TEST_F(OpenFile, file_the_pattern_does_not_list_is_previewed_by_its_path_and_not_selected) {
    const std::vector<QString> boxes = open("../pictures/x.png", 1);
    EXPECT_EQ(folder(), pictures);
    EXPECT_EQ(files()->fileName(), "");
    EXPECT_EQ(label(), pictures + "/x.png");
    // The usual preview's message for a file it cannot show.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().startsWith(
        QString::fromStdString("Cannot show the picture \"" + pictures + "/x.png\": ")))
        << boxes.front().toStdString();
}

TEST_F(OpenFile, a_folder_opens_with_the_lists_at_it_and_nothing_selected) {
    for (const auto& [given, folderOpened, driveOpened] :
         {std::tuple{std::string("../pictures"), pictures, std::string("/")}, {other + "/", other, other}}) {
        SCOPED_TRACE(given);
        EXPECT_TRUE(open(given).empty());
        EXPECT_EQ(drive(), driveOpened);
        EXPECT_EQ(folder(), folderOpened);
        EXPECT_EQ(files()->path(), folderOpened);
        EXPECT_EQ(files()->fileName(), "");
        EXPECT_EQ(label(), ""); // nothing previewed
    }
}

TEST_F(OpenFile, file_or_folder_that_does_not_exist_is_reported_once_and_the_lists_stay) {
    for (const std::string& file :
         {pictures + "/none.bmp", tree.path("gone") + "/a.bmp", std::string("none.bmp")}) {
        SCOPED_TRACE(file);
        const std::vector<QString> boxes = open(file, 1);
        const std::string absolute = file.starts_with('/') ? file : elsewhere + "/" + file;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().toStdString(),
                  "Cannot open the file \"" + absolute + "\": No such file or directory.");
        EXPECT_EQ(folder(), elsewhere);
        EXPECT_EQ(files()->path(), elsewhere);
        EXPECT_EQ(drive(), "/");
        EXPECT_EQ(label(), "");
    }
}

} // namespace
