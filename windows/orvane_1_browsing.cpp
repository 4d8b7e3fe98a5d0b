// The main window's browsing panel: the picture-type list narrows the file list, and the drive, folder and
// file lists follow one another.

#include "windows/orvane_1.h"

#include "forms/controls.h"
#include "forms/drive_list.h"
#include "forms/file_list.h"
#include "forms/folder_list.h"
#include "forms/folder_reading.h"
#include "forms/message_box.h"
#include "windows/program_name.h"

#include <QCheckBox>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace orvane::windows {

namespace {

struct PictureType {
    const char* text;
    const char* pattern;
};

// In the order they are added to Combo1.
constexpr PictureType pictureTypes[] = {
    {"Windows Images", "*.bmp;*.dib;*.ico;*.wmf"},
    {"Bitmap", "*.bmp"},
    {"Dev. Indep. Bitmap", "*.dib"},
    {"Metafile", "*.wmf"},
    {"Icon", "*.ico"},
};

} // namespace

void orvane_1::fillTypeList() {
    auto* list = control<forms::PickList>("Combo1");
    for (const PictureType& type : pictureTypes)
        list->addEntry(QString::fromUtf8(type.text));
}

void orvane_1::connectBrowsing() {
    onChange("Combo1", [this] { ApplyTypeFilter(); });
    onClick("Combo1", [this] { ApplyTypeFilter(); });
    onDoubleClick("Combo1", [this] { ApplyTypeFilter(); });
    onChange("Drive1", [this] { Drive1_Change(); });
    onChange("Dir1", [this] { Dir1_Change(); });
    connect(control<forms::FolderList>("Dir1"), &forms::FolderList::unreadable, this, &orvane_1::cannotRead);
    connect(control<forms::FileList>("File1"), &forms::FileList::unreadable, this, &orvane_1::cannotRead);
}

void orvane_1::ApplyTypeFilter() {
    const QString text = control<forms::PickList>("Combo1")->currentText();
    for (const PictureType& type : pictureTypes) {
        if (text != QLatin1String(type.text)) continue;
        control<forms::FileList>("File1")->setPattern(type.pattern);
        if (text == QLatin1String("Icon")) control<QCheckBox>("Check1")->setChecked(true);
    }
}

void orvane_1::Drive1_Change() {
    control<forms::FolderList>("Dir1")->setDrive(control<forms::DriveList>("Drive1")->drive());
}

void orvane_1::Dir1_Change() {
    control<forms::FileList>("File1")->setPath(control<forms::FolderList>("Dir1")->path());
}

void orvane_1::openFile(const std::string& file) {
    // Made absolute lexically, as the user named it: a symbolic link in the path stays as given.
    std::string path = file;
    if (!path.starts_with('/')) {
        std::error_code ec;
        path = std::filesystem::current_path(ec).native() + "/" + path;
    }
    path = forms::normalFolder(path);
    const std::string folder = forms::parentFolder(path);
    const std::string name(forms::lastComponent(path));

    struct stat st {};
    int error = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
    // A folder is opened as the user opens one in the folder list: the lists stand at it, nothing selected.
    const bool isFolder = !error && S_ISDIR(st.st_mode);
    if (!error) error = forms::folderOpenError(isFolder ? path : folder);
    if (error) {
        forms::messageBox(QStringLiteral("Cannot open the file \"%1\": %2.")
                              .arg(forms::displayText(path), forms::errorText(error)),
                          forms::Exclamation, kProgramName, this);
        return;
    }
    // The drive (its step moves the folder list to the drive), the folder (its step moves the file list),
    // then the file: the file list's selection runs the preview sequence, as the user's click does. A file
    // that the pattern does not list is previewed all the same, by its path.
    if (isFolder) {
        control<forms::DriveList>("Drive1")->setDrive(path);
        control<forms::FolderList>("Dir1")->setPath(path);
        return;
    }
    control<forms::DriveList>("Drive1")->setDrive(folder);
    control<forms::FolderList>("Dir1")->setPath(folder);
    auto* files = control<forms::FileList>("File1");
    const auto& names = files->names();
    const auto listed = std::find(names.begin(), names.end(), name);
    if (listed == names.end()) {
        previewFile(path);
        return;
    }
    const int row = int(listed - names.begin());
    // Selecting the row that is already current moves nothing, and so reports nothing.
    const bool moves = files->currentIndex().row() != row;
    files->setSelectedRow(row);
    if (!moves) File1_Click();
}

// A drive or folder that cannot be read: the user is told which and why, and the lists stay at the last
// folder that could be read, or, when the current folder itself has gone, move up to the nearest one left.
// The drive list may already show the drive that failed, so it goes back to the folder list's drive.
void orvane_1::cannotRead(const QString& message) {
    forms::messageBox(message, forms::Exclamation, kProgramName, this);
    auto* folders = control<forms::FolderList>("Dir1");
    folders->retreat(); // the folder step follows a move
    control<forms::DriveList>("Drive1")->setDrive(folders->path());
}

} // namespace orvane::windows
