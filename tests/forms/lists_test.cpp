// The drive, folder and file lists over temporary trees, offscreen.

#include "forms/drive_list.h"
#include "forms/file_list.h"
#include "forms/folder_list.h"
#include "forms/folder_reading.h"
#include "tests/support/temp_tree.h"

#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace orvane::forms;
using orvane::test::TempTree;
using orvane::test::Unprivileged;

namespace {

// One name tried against one pattern list, with the answer expected. The names are raw bytes, as
// the file system gives them, and need not be UTF-8.
struct WildcardCase {
    const char* name;
    const char* patterns;
    bool listed;
};

TEST(FilePatterns, match_any_pattern_ignoring_case) {
    const WildcardCase cases[] = {
        {"PICTURE.BMP", "*.bmp", true},
        {"picture.Bmp", "*.BMP", true},
        {"x.Dib", "*.bmp;*.dib;*.ico;*.wmf", true},
        {"x.wmf", " *.bmp ; *.wmf ", true}, // blanks around a part
        {"a.bmp.txt", "*.bmp", false},
        {"bmp", "*.bmp", false},
        {"a.bmpx", "*.bmp", false},
        {".bmp", "*.bmp", true},   // the pattern alone would take it; the folder reading leaves dot files out
        {"aXbYbc", "a*b*c", true}, // needs the star to give back what it took
        {"aXbYbd", "a*b*c", false},
        {"\xc3\xa9.ico", "?.ico", true}, // one character, two bytes
        {"ab.ico", "?.ico", false},
        {"\xff\xfe.bmp", "*.bmp", true}, // not UTF-8, still a name
        {"README", "*.*", true},         // DOS: "*.*" is every file
        {"README", "*.bmp", false},
        {"x.bmp", ";;", false},
        {"x.bmp", "", false},
    };
    for (const auto& c : cases) {
        // The patterns are parsed afresh for each case. Parts are separated by semicolons, and a
        // list with no usable part, such as ";;" or the empty string, matches nothing rather than
        // everything.
        EXPECT_EQ(NamePatterns(c.patterns).matches(c.name), c.listed) << c.name << " / " << c.patterns;
    }
}

TEST(FolderPaths, root_ends_in_slash_other_folders_do_not) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"}, {"//", "/"}, {"/a/", "/a"}, {"/a//b/./", "/a/b"}, {"/a/b/..", "/a"}, {"/..", "/"},
    };
    // The paths need not exist. Repeated slashes, "." and ".." are worked out, and ".." at the
    // root stays at the root.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalFolder(in), out) << in;
    // The root already ends in a slash, so joining must not add a second one.
    EXPECT_EQ(joinPath("/", "x.bmp"), "/x.bmp");
    EXPECT_EQ(joinPath("/a", "x.bmp"), "/a/x.bmp");
    EXPECT_TRUE(isAtOrBelow("/media/a/x", "/media/a"));
    // A common start of the text is not enough: the match has to end where a folder name ends, or
    // a drive at /media/a would claim /media/ab.
    EXPECT_FALSE(isAtOrBelow("/media/ab", "/media/a"));
}

// Takes the paths behind the rows and not the text shown, so names that are not UTF-8 are compared
// byte for byte.
std::vector<std::string> rowsOf(const FolderList& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.count(); ++i)
        rows.push_back(list.rowPath(i));
    return rows;
}

// A folder whose files show every way a name can be in or out.
struct PictureFolder {
    TempTree tree;
    // Uses the tree, so it has to be declared after it; members are initialised in the order of
    // their declaration.
    std::string dir = tree.folder("pics");
    PictureFolder() {
        for (const char* name : {"b.bmp", "A.BMP", "c.Bmp", "notes.txt", ".hidden.bmp", "Zeta.ico",
                                 "alpha.wmf", "\xff\xfe.bmp"}) {
            // Each file contains its own name, which lets a test prove by reading it that it
            // opened the right one.
            tree.file(std::string("pics/") + name, name);
        }
        tree.folder("pics/sub.bmp");                 // a folder, however it is named
        tree.link("b.bmp", "pics/link.bmp");         // a link to a file is a file
        tree.link("missing", "pics/dead.bmp");       // a link to nothing is not
        ::mkfifo((dir + "/pipe.bmp").c_str(), 0644); // not a regular file
    }
};

TEST(FileList, lists_matching_regular_files_sorted_caseless_without_dot_files) {
    PictureFolder f;
    FileList list;
    // Pattern first and folder second here, the other way round in the next test: either order has
    // to end in the same listing.
    list.setPattern("*.bmp");
    list.setPath(f.dir);
    EXPECT_EQ(list.path(), f.dir);
    EXPECT_EQ(list.names(),
              (std::vector<std::string>{"A.BMP", "b.bmp", "c.Bmp", "link.bmp", "\xff\xfe.bmp"}));

    // A new pattern lists the current folder again without another call to setPath. "alpha.wmf"
    // now sorts between "A.BMP" and "b.bmp", and the name that is not UTF-8 stays last.
    list.setPattern("*.bmp;*.dib;*.ico;*.wmf");
    EXPECT_EQ(list.names(), (std::vector<std::string>{"A.BMP", "alpha.wmf", "b.bmp", "c.Bmp", "link.bmp",
                                                      "Zeta.ico", "\xff\xfe.bmp"}));
    // A pattern nothing matches leaves an empty list, which is an ordinary result and no error.
    list.setPattern("*.dib");
    EXPECT_TRUE(list.names().empty());
}

TEST(FileList, name_that_is_not_utf8_is_shown_replaced_and_kept_as_bytes) {
    PictureFolder f;
    FileList list;
    list.setPath(f.dir);
    list.setPattern("*.bmp");
    QSignalSpy clicked(&list, &FileList::clicked);
    // Row 4 is the name that is not UTF-8, after A.BMP, b.bmp, c.Bmp and link.bmp. Selecting a row
    // from code reports a click just as the mouse does.
    list.setSelectedRow(4);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(list.fileName(), "\xff\xfe.bmp");
    // Each of the two bad bytes is shown as one replacement character, while fileName() above
    // still returns the bytes themselves.
    EXPECT_EQ(list.model()->index(4, 0).data().toString(), QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd.bmp"));

    // Only the original bytes open this file; a name rebuilt from the text shown would not be
    // found.
    const int fd = ::open(joinPath(list.path(), list.fileName()).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buf[16] = {};
    // Two bytes and ".bmp" make six. The buffer starts zeroed and is larger than that, so it is a
    // terminated string for the comparison below.
    EXPECT_EQ(::read(fd, buf, sizeof buf), 6);
    ::close(fd);
    EXPECT_STREQ(buf, "\xff\xfe.bmp");
}

TEST(FileList, reports_selection_by_click_and_keyboard) {
    PictureFolder f;
    FileList list;
    list.setPath(f.dir);
    list.setPattern("*.bmp");
    list.resize(200, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicked(&list, &FileList::clicked);

    // Row 1 is "b.bmp", the second name in the sorted list.
    const QRect second = list.visualRect(list.model()->index(1, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(list.fileName(), "b.bmp");

    // Clicking the selected file again is the user choosing it again.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(clicked.count(), 2);

    // The row moves from 1 to 2, and a choice made by key is reported through the same signal as a
    // click.
    QTest::keyClick(list.viewport(), Qt::Key_Down);
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_EQ(list.fileName(), "c.Bmp");

    // Listing again leaves nothing selected and reports nothing.
    list.setPattern("*.wmf");
    // The selected file is gone from the new listing, but losing a selection is not a choice, so
    // the count stays at 3 and the file name becomes empty.
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_EQ(list.fileName(), "");
}

TEST(FileList, folder_that_cannot_be_read_leaves_the_list_where_it_was) {
    PictureFolder f;
    const std::string locked = f.tree.folder("locked");
    f.tree.file("locked/in.bmp");
    ::chmod(locked.c_str(), 0);
    f.tree.giveAway();

    // Root may read a folder whatever its mode, so mode 0 denies access only while the test runs
    // without root's rights.
    Unprivileged user;
    FileList list;
    list.setPattern("*.bmp");
    list.setPath(f.dir);
    const auto before = list.names();
    QSignalSpy unreadable(&list, &FileList::unreadable);

    // Three ways a folder cannot be listed: no permission, not there, and a file instead of a
    // folder. The message has to carry the folder's path and the system's own words for the
    // reason.
    const struct {
        std::string folder;
        const char* why;
    } cases[] = {{locked, "Permission denied"},
                 {f.tree.path("gone"), "No such file or directory"},
                 {f.dir + "/A.BMP", "Not a directory"}};
    for (const auto& c : cases) {
        list.setPath(c.folder);
        ASSERT_EQ(unreadable.count(), 1) << c.folder;
        // Taking the signal out empties the spy, so the next case again expects exactly one.
        const QString message = unreadable.takeFirst().at(0).toString();
        EXPECT_TRUE(message.contains(QString::fromStdString(c.folder))) << message.toStdString();
        EXPECT_TRUE(message.contains(c.why)) << message.toStdString();
        // A failed move changes nothing: path and names are those of the last folder that could be
        // read.
        EXPECT_EQ(list.path(), f.dir);
        EXPECT_EQ(list.names(), before);
    }
}

TEST(FileList, current_folder_that_vanished_lists_nothing_and_says_so) {
    TempTree tree;
    const std::string dir = tree.folder("soon-gone");
    tree.file("soon-gone/a.bmp");
    FileList list;
    list.setPath(dir);
    list.setPattern("*.bmp");
    ASSERT_EQ(list.names().size(), 1u);
    std::filesystem::remove_all(dir);

    QSignalSpy unreadable(&list, &FileList::unreadable);
    // Setting a pattern reads the folder again, and this time it is gone. There is no other folder
    // to stay in, so the list becomes empty instead of showing old names, while the new pattern is
    // kept.
    list.setPattern("*.ico");
    EXPECT_EQ(unreadable.count(), 1);
    EXPECT_TRUE(list.names().empty());
    EXPECT_EQ(list.pattern(), "*.ico");
}

// A tree to walk: /…/top/Mid/cur with subfolders of every kind.
struct WalkTree {
    TempTree tree;
    // Each folder is made inside the one before, so the order of these members matters as well as
    // their coming after the tree.
    std::string top = tree.folder("top");
    std::string mid = tree.folder("top/Mid");
    std::string cur = tree.folder("top/Mid/cur");
    WalkTree() {
        // Mixed case tests the sorting, ".dot" must stay out of the list, and the last name is not
        // UTF-8.
        for (const char* name : {"beta", "Alpha", ".dot", "gamma", "\xff-bytes"})
            tree.folder(std::string("top/Mid/cur/") + name);
        tree.file("top/Mid/cur/file.bmp");
        // A link to a folder counts as a folder and is listed under its own name; the plain file
        // above must not appear.
        tree.link(cur + "/gamma", "top/Mid/cur/link-to-gamma");
    }
};

TEST(FolderList, shows_the_path_from_the_root_then_the_subfolders_sorted) {
    WalkTree w;
    FolderList list;
    list.setPath(w.cur + "/"); // a trailing slash is the same folder
    EXPECT_EQ(list.path(), w.cur);

    // How deep the temporary folder lies depends on the machine, so the rows from the root down to
    // the current folder are computed and only the subfolders are written out.
    std::vector<std::string> expected = folderChain(w.cur);
    const std::size_t chainLength = expected.size();
    for (const char* name : {"Alpha", "beta", "gamma", "link-to-gamma", "\xff-bytes"})
        expected.push_back(w.cur + "/" + name);
    EXPECT_EQ(rowsOf(list), expected);
    EXPECT_EQ(list.rowPath(0), "/");
    // The current folder is the last row of the chain. Its parent is the row above it and its
    // first subfolder the row below.
    EXPECT_EQ(list.currentFolderRow(), static_cast<int>(chainLength) - 1);
    EXPECT_EQ(list.item(0)->text(), "/");
    EXPECT_EQ(list.item(static_cast<int>(chainLength) - 2)->text(), "Mid");
    EXPECT_EQ(list.item(list.count() - 1)->text(), QString::fromUtf8("\xef\xbf\xbd-bytes"));
}

TEST(FolderList, double_click_or_enter_opens_a_folder_and_reports_the_change) {
    WalkTree w;
    FolderList list;
    list.setPath(w.cur);
    list.resize(200, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changed(&list, &FolderList::changed);
    // Rows count from 0, so this is also the index of the first subfolder, which is Alpha after
    // sorting.
    const int chainLength = list.currentFolderRow() + 1;

    // A single click only selects.
    const int alpha = chainLength;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(alpha)).center());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(list.path(), w.cur);

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(alpha)).center());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list.path(), w.cur + "/Alpha");

    // Up the chain with the keyboard: the row above the current folder is its parent.
    list.setCurrentRow(list.currentFolderRow() - 1);
    QTest::keyClick(list.viewport(), Qt::Key_Return);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(list.path(), w.cur);

    // The folder named by bytes that are not UTF-8 opens by its bytes.
    list.setPath(w.cur + "/\xff-bytes");
    // Setting the path from code reports a change too, as long as it leads to another folder.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(list.path(), w.cur + "/\xff-bytes");

    // Opening the folder it is already in is no change.
    list.setPath(w.cur + "/\xff-bytes");
    EXPECT_EQ(changed.count(), 3);
}

TEST(FolderList, folder_that_cannot_be_opened_leaves_the_list_where_it_was) {
    WalkTree w;
    const std::string locked = w.tree.folder("top/Mid/cur/locked");
    ::chmod(locked.c_str(), 0);
    w.tree.giveAway();

    Unprivileged user;
    FolderList list;
    list.setPath(w.cur);
    const auto before = rowsOf(list);
    // Removed after the rows were copied. The list does not watch the disk, so it still shows the
    // folder, and must go on doing so after the failed attempt to open it.
    std::filesystem::remove(w.cur + "/beta"); // vanishes while the list still shows it
    QSignalSpy changed(&list, &FolderList::changed);
    QSignalSpy unreadable(&list, &FolderList::unreadable);

    for (const auto& [folder, why] :
         {std::pair{locked, "Permission denied"}, {w.cur + "/beta", "No such file or directory"}}) {
        list.setPath(folder);
        ASSERT_EQ(unreadable.count(), 1);
        const QString message = unreadable.takeFirst().at(0).toString();
        EXPECT_TRUE(message.contains(QString::fromStdString(folder))) << message.toStdString();
        EXPECT_TRUE(message.contains(why)) << message.toStdString();
        EXPECT_EQ(list.path(), w.cur);
        // Neither failure may cause a new listing: the vanished subfolder would then drop out of
        // the rows.
        EXPECT_EQ(rowsOf(list), before);
    }
    EXPECT_EQ(changed.count(), 0);
}

TEST(FolderList, any_row_opened_once_the_current_folder_has_gone_reports_it_gone) {
    WalkTree w;
    FolderList list;
    list.setPath(w.cur);
    list.resize(200, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // The parent goes too, so going up one level would not be enough later; the nearest folder
    // still there is the top one.
    std::filesystem::remove_all(w.mid); // the folder and its parent
    const int own = list.currentFolderRow();
    QSignalSpy changed(&list, &FolderList::changed);
    QSignalSpy unreadable(&list, &FolderList::unreadable);

    // Even the root's row, whose folder exists, reports the current folder as gone and does not
    // open. The list stays put until it is told to move, so one setup serves all five cases.
    const struct Case {
        const char* what;
        int row;
        bool byEnter;
    } cases[] = {
        {"its own row, Enter", own, true},     {"its own row, double click", own, false},
        {"its parent's row", own - 1, true},   {"the root's row", 0, false},
        {"a subfolder's row", own + 1, false},
    };
    for (const Case& c : cases) {
        list.setCurrentRow(c.row);
        if (c.byEnter)
            QTest::keyClick(list.viewport(), Qt::Key_Return);
        else {
            // A real double click: a click, then a second press that Qt reports as the double click.
            const QPoint at = list.visualItemRect(list.item(c.row)).center();
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        }
        // Exactly one report per action, although the double click is preceded by a click of its
        // own.
        ASSERT_EQ(unreadable.count(), 1) << c.what;
        const QString message = unreadable.takeFirst().at(0).toString();
        EXPECT_EQ(message,
                  QString::fromStdString("Cannot read the folder " + w.cur + ": No such file or directory."))
            << c.what;
        EXPECT_EQ(list.path(), w.cur) << c.what; // the list moves when told to (retreat)
    }
    EXPECT_EQ(changed.count(), 0);
    list.retreat();
    // Passes over the removed parent to the first folder above that still exists, as one reported
    // change rather than one per level.
    EXPECT_EQ(list.path(), w.top);
    EXPECT_EQ(changed.count(), 1);
}

TEST(Drives, offers_root_home_and_mounted_media_but_no_pseudo_file_systems) {
    // id parent dev root mount-point options [optional] - type source super-options
    const char* mountinfo =
        "21 1 0:20 / /proc rw - proc proc rw\n"
        "22 1 0:21 / /sys rw - sysfs sysfs rw\n"
        "1 0 8:1 / / rw shared:1 - ext4 /dev/sda1 rw\n"
        "23 1 0:22 / /run rw - tmpfs tmpfs rw\n"
        "24 1 8:2 / /home rw shared:2 - ext4 /dev/sda2 rw\n"
        "25 1 8:3 / /boot rw - ext4 /dev/sda3 rw\n"
        "26 1 8:17 / /media/ann/STICK rw - vfat /dev/sdb1 rw\n"
        "27 1 8:18 / /media/ann/MY\\040DISK rw - exfat /dev/sdb2 rw\n"
        "28 1 8:33 / /run/media/ann/CAM rw - vfat /dev/sdc1 rw\n"
        "29 1 0:40 / /mnt/ram rw - tmpfs tmpfs rw\n"
        "30 1 0:41 / /mnt/data rw - autofs systemd-1 rw\n"
        "31 30 8:49 / /mnt/data rw - xfs /dev/sdd1 rw\n" // mounted over the automount point
        "32 1 0:42 / /mnt rw - ext4 /dev/sde1 rw\n"      // /mnt itself is not a drive
        "33 1 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n";
    // Home lies in /home/ann, and the file system that holds it is mounted at /home, so that mount
    // is offered as the home drive. /boot and the snap image are on real devices but under neither
    // home nor a media folder, and are left out.
    const auto drives = drivesFromMountInfo(mountinfo, "/home/ann");
    std::vector<std::string> roots;
    for (const auto& d : drives) {
        roots.push_back(d.root);
        EXPECT_TRUE(d.text.contains(displayText(d.root)))
            << d.text.toStdString(); // recognisable by its place
    }
    // The drives come sorted by path and not in mount order. "\040" is how the kernel writes a
    // blank in a mount point, and /mnt/data appears once although two mounts share it.
    EXPECT_EQ(roots, (std::vector<std::string>{"/", "/home", "/media/ann/MY DISK", "/media/ann/STICK",
                                               "/mnt/data", "/run/media/ann/CAM"}));
    // The text leads with a name people know: "Home" for the home drive, the last part of the
    // mount point for a stick.
    EXPECT_TRUE(drives[1].text.startsWith("Home"));
    EXPECT_TRUE(drives[3].text.startsWith("STICK"));

    // Home inside the root file system is no drive of its own.
    EXPECT_EQ(drivesFromMountInfo("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n", "/home/ann").size(), 1u);
}

TEST(Drives, a_drive_stands_for_the_folder_last_visited_on_it) {
    TempTree tree;
    const std::string one = tree.folder("one"), two = tree.folder("two");
    const std::string start = tree.folder("one/start"), elsewhere = tree.folder("two/elsewhere");
    tree.folder("one/other");
    // The folders remembered per drive live in one object shared by the whole program, so the test
    // sets them before making a list; what an earlier test left there would otherwise decide where
    // a drive opens.
    DriveFolders::instance().reset({{"/", "/"}, {one, "one"}, {two, "two"}}, start);

    FolderList list;
    QSignalSpy changed(&list, &FolderList::changed);
    list.setDrive(two); // never visited: its root
    EXPECT_EQ(list.path(), two);
    list.setDrive(one); // where the program started
    EXPECT_EQ(list.path(), start);
    list.setPath(one + "/other");
    list.setDrive(two);
    list.setPath(elsewhere);
    list.setDrive(one);
    EXPECT_EQ(list.path(), one + "/other");
    list.setDrive(two);
    EXPECT_EQ(list.path(), elsewhere);
    // Seven moves, each to another folder: two, start, other, two, elsewhere, other and elsewhere
    // again. Setting a drive counts as one change, even when it leads to a remembered folder below
    // the root.
    EXPECT_EQ(changed.count(), 7);

    // The folder last visited on a drive was removed since: the drive opens at what is left above it.
    std::filesystem::remove(elsewhere);
    // Leaves the drive first, because what is being tested is coming back to it after its
    // remembered folder has gone.
    list.setDrive(one);
    list.setDrive(two);
    EXPECT_EQ(list.path(), two);

    DriveList drives;
    QSignalSpy driveChanged(&drives, &DriveList::changed);
    // Takes any path, not just a drive's root, and chooses the drive that holds it. The folder was
    // removed above, so the path alone decides, and the deeper root wins over "/", which holds it
    // as well.
    drives.setDrive(elsewhere);
    EXPECT_EQ(drives.drive(), two);
    drives.setDrive(two + "/elsewhere/deeper"); // same drive: no change
    drives.setDrive(start);
    EXPECT_EQ(drives.drive(), one);
    // One change to the second drive and one to the first; the call between them stayed on the
    // same drive.
    EXPECT_EQ(driveChanged.count(), 2);
}

TEST(Drives, dropping_the_list_down_reads_the_mounts_again_but_keeps_the_drive_and_reports_no_change) {
    TempTree tree;
    const std::string stick = tree.folder("stick");
    DriveFolders::instance().reset({{"/", "/"}, {stick, "stick"}}, stick);
    DriveList drives;
    drives.setDrive(stick);
    ASSERT_EQ(drives.drive(), stick);
    // Both spies start after the drive was set, so they see only what dropping the list down
    // causes. Watching the combo box's own signal as well shows whether refilling it leaks a
    // change.
    QSignalSpy changed(&drives, &DriveList::changed);
    QSignalSpy textChanged(&drives, &QComboBox::currentTextChanged);

    drives.showPopup(); // the mounts of this machine now, where the tree's folder is no drive
    drives.hidePopup();
    // The folder is no mount on this machine, so the fresh reading does not contain it; the
    // current drive has to be kept all the same.
    EXPECT_EQ(drives.drive(), stick);
    // Each entry carries its root as bytes, and the root file system comes first.
    EXPECT_EQ(drives.findData(QByteArray("/")), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(textChanged.count(), 0);
}

TEST(Drives, drive_that_cannot_be_read_is_named_and_the_list_stays) {
    TempTree tree;
    const std::string start = tree.folder("start");
    // Only a path, with nothing created there, like a stick pulled out after the drives were
    // listed.
    const std::string gone = tree.path("unplugged");
    DriveFolders::instance().reset({{"/", "/"}, {tree.root(), "t"}, {gone, "unplugged"}}, start);
    FolderList list;
    list.setPath(start);
    QSignalSpy unreadable(&list, &FolderList::unreadable);
    list.setDrive(gone);
    ASSERT_EQ(unreadable.count(), 1);
    const QString message = unreadable.takeFirst().at(0).toString();
    // The message speaks of the drive and gives its root, since a drive was chosen here and not a
    // folder.
    EXPECT_TRUE(message.contains("drive " + QString::fromStdString(gone))) << message.toStdString();
    EXPECT_EQ(list.path(), start);
}

} // namespace
