/*
 * Turns the kernel's mount table into the rows of a drive list and remembers which folder was last
 * visited on each drive. Mount text is parsed into drives, which one shared DriveFolders object
 * holds for the whole program, with a map from drive root to folder. It loads itself on first use,
 * and both the mounts and the start folder enter through that one step. DriveList copies the
 * drives into its rows and reads the mounts again each time its popup opens. A folder belongs to
 * the drive with the longest root at or above it.
 */
#include "forms/drive_list.h"

#include "forms/folder_reading.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace orvane::forms {

namespace {

// Kernel and memory file systems: nothing a user stores pictures on, and not what anyone calls a drive.
const std::set<std::string, std::less<>> pseudoTypes = {
    "autofs",   "binfmt_misc", "bpf",        "cgroup",    "cgroup2", "configfs", "debugfs", "devpts",
    "devtmpfs", "efivarfs",    "fusectl",    "hugetlbfs", "mqueue",  "nsfs",     "proc",    "pstore",
    "ramfs",    "rpc_pipefs",  "securityfs", "selinuxfs", "sysfs",   "tmpfs",    "tracefs",
};

// mountinfo writes a blank, tab, newline and backslash in a path as \ooo.
std::string unescape(std::string_view s) {
    const auto oct = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The three digits are read as octal: \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A
        // backslash without three octal digits after it is kept as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && oct(s[i + 1]) && oct(s[i + 2]) && oct(s[i + 3])) {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Runs of blanks count as one separator, so no field is empty. The views point into the line's own
// text, which must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        std::size_t j = line.find(' ', i);
        if (j == std::string_view::npos) j = line.size();
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool isBelowRemovablePlace(std::string_view mountPoint) {
    for (std::string_view place : {"/media", "/mnt", "/run/media"}) {
        // The longer-than test leaves out the place itself: a file system mounted on /mnt is not
        // listed, one on /mnt/usb is.
        if (mountPoint.size() > place.size() && isAtOrBelow(mountPoint, place)) return true;
    }
    return false;
}

QString driveText(const std::string& root) {
    // Both texts go in with one arg call, so a "%2" inside a folder's name is not taken for a
    // place to fill.
    return QStringLiteral("%1 (%2)").arg(displayText(lastComponent(root)), displayText(root));
}

// When the current folder cannot be read, as after it was deleted, the root stands in for it.
std::string startFolder() {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    return ec ? std::string("/") : normalFolder(cwd.native());
}

// The account's home from the password database: the program reads no environment.
std::string homeFolder() {
    // The entry is null for an account the database does not know; the empty result then means
    // that no Home row is made.
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? normalFolder(pw->pw_dir) : std::string();
}

} // namespace

std::vector<Drive> drivesFromMountInfo(std::string_view mountinfo, std::string_view home) {
    // Later lines mount over earlier ones at the same point; the last one is what the user sees there.
    std::map<std::string, std::string> typeAt;
    std::size_t i = 0;
    while (i < mountinfo.size()) {
        std::size_t j = mountinfo.find('\n', i);
        if (j == std::string_view::npos) j = mountinfo.size();
        const auto f = fields(mountinfo.substr(i, j - i));
        i = j + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
        // The number of optional fields varies, so the type is found as the field after the dash.
        // In "36 35 8:1 / /media/usb rw shared:1 - ext4 /dev/sdb1 rw" the mount point is field 4,
        // /media/usb, and the type is ext4. Lines too short for either are skipped.
        if (f.size() < 5 || dash == f.end() || std::next(dash) == f.end()) continue;
        typeAt[normalFolder(unescape(f[4]))] = std::string(*std::next(dash));
    }

    // The root is there whatever the text holds, even none, so the list is never empty; usable()
    // leaves "/" out to keep it from being added twice.
    std::vector<Drive> drives{{"/", QObject::tr("/ (root)")}};
    const auto usable = [&](const auto& entry) {
        return entry.first != "/" && !pseudoTypes.contains(entry.second);
    };

    std::string homeRoot;
    if (!home.empty()) {
        for (const auto& entry : typeAt) {
            // The deepest mount holding home wins: for /home/user, /home beats /.
            if (isAtOrBelow(home, entry.first) && entry.first.size() > homeRoot.size())
                homeRoot = entry.first;
        }
        // The empty test must come first, since find may then give end(), which must not be
        // dereferenced. Clearing homeRoot also lets the loop below pass over no drive on its
        // account.
        if (homeRoot.empty() || !usable(*typeAt.find(homeRoot)))
            homeRoot.clear();
        else
            drives.push_back({homeRoot, QObject::tr("Home (%1)").arg(displayText(homeRoot))});
    }

    std::vector<std::string> others;
    for (const auto& entry : typeAt) {
        // A home drive mounted below one of these places already has its Home row, so it is not
        // listed again.
        if (usable(entry) && entry.first != homeRoot && isBelowRemovablePlace(entry.first))
            others.push_back(entry.first);
    }
    std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return caselessLess(a, b); });
    for (const auto& root : others) {
        drives.push_back({root, driveText(root)});
    }
    return drives;
}

// If the mount table cannot be opened the text stays empty, and the root is the only drive.
std::vector<Drive> systemDrives() {
    std::ifstream in("/proc/self/mountinfo", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return drivesFromMountInfo(text.str(), homeFolder());
}

DriveFolders& DriveFolders::instance() {
    static DriveFolders folders;
    return folders;
}

void DriveFolders::reset(std::vector<Drive> drives, std::string_view start) {
    drives_ = std::move(drives);
    current_.clear();
    // Must be set before visited(), which calls driveOf() and so load(): with the flag still
    // false, load() would call reset() again without end. The drives must be in place by then too,
    // for driveOf() to search.
    loaded_ = true;
    visited(start);
}

void DriveFolders::load() {
    if (!loaded_) reset(systemDrives(), startFolder());
}

void DriveFolders::reloadDrives() {
    // Loading first records the start folder and sets the flag; otherwise the next load() would
    // reset everything.
    load();
    drives_ = systemDrives();
}

const std::vector<Drive>& DriveFolders::drives() {
    load();
    return drives_;
}

std::string DriveFolders::driveOf(std::string_view folder) {
    load();
    std::string best;
    for (const auto& d : drives_) {
        if (isAtOrBelow(folder, d.root) && d.root.size() > best.size()) best = d.root;
    }
    // A folder on a mount that is not listed as a drive counts as being on the nearest listed
    // drive above it, in the end "/".
    return best.empty() ? std::string("/") : best;
}

std::string DriveFolders::currentFolder(const std::string& root) {
    load();
    const auto it = current_.find(normalFolder(root));
    return it == current_.end() ? normalFolder(root) : it->second;
}

void DriveFolders::visited(std::string_view folder) {
    const std::string normal = normalFolder(folder);
    // Filed under the drive's root as the drives stand now; currentFolder() looks it up by that
    // same root.
    current_[driveOf(normal)] = normal;
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::changed);
    fill(DriveFolders::instance().driveOf(startFolder()));
}

void DriveList::fill(const std::string& keep) {
    // Reading the drives again is no change of drive: nothing is reported while the rows are rebuilt.
    const QSignalBlocker quiet(this);
    clear();
    int keepRow = 0;
    // A copy, so that a row added below for a vanished drive stays out of the shared list.
    auto drives = DriveFolders::instance().drives();
    // A drive that was current stays in the list even if it has just gone, so the list never jumps by itself.
    if (std::none_of(drives.begin(), drives.end(), [&](const Drive& d) { return d.root == keep; })) {
        drives.push_back({keep, driveText(keep)});
    }
    for (const auto& d : drives) {
        if (d.root == keep) keepRow = count();
        // The root goes along as raw bytes, because a mount point need not be valid text; drive()
        // reads it back unchanged from here, not from the row's text.
        addItem(d.text, QByteArray(d.root.data(), static_cast<qsizetype>(d.root.size())));
    }
    setCurrentIndex(keepRow);
}

std::string DriveList::drive() const {
    const QByteArray root = currentData().toByteArray();
    return std::string(root.constData(), static_cast<std::size_t>(root.size()));
}

void DriveList::setDrive(std::string_view path) {
    const std::string root = DriveFolders::instance().driveOf(normalFolder(path));
    const QByteArray key(root.data(), static_cast<qsizetype>(root.size()));
    // The shared drives may have been read again since these rows were filled, so the root can
    // lack a row. It is added at the end, and the next fill() puts it in its usual place.
    if (findData(key) < 0) {
        const QSignalBlocker quiet(this);
        addItem(driveText(root), key);
    }
    setCurrentIndex(findData(key)); // reports the change, if it is one
}

void DriveList::showPopup() {
    DriveFolders::instance().reloadDrives();
    // drive() returns its own string, so the root to keep outlives the clearing of the rows.
    fill(drive());
    QComboBox::showPopup();
}

} // namespace orvane::forms
