#pragma once
// The drive list: the volumes a Linux user thinks of as drives, picked from a list that cannot be typed into.
// A drive stands for the folder last visited on it in this run, as DOS keeps a current folder per drive.

#include <QComboBox>
#include <QString>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::forms {

struct Drive {
    std::string root; // the mount point, as bytes
    QString text;     // what the list shows
};

// The drives in the text of /proc/self/mountinfo: the root file system; the one that holds home when it is
// mounted on its own; those mounted below /media, /mnt and /run/media. Pseudo and memory file systems never
// count. The root comes first, then home, then the rest by mount point.
std::vector<Drive> drivesFromMountInfo(std::string_view mountinfo, std::string_view home);
// The drives mounted now.
std::vector<Drive> systemDrives();

// The drives of this run and each one's current folder: its root at first, or the start folder for the drive
// that holds it; afterwards the last folder visited on it.
class DriveFolders {
  public:
    static DriveFolders& instance();

    // Starts afresh with these drives, start being the program's current folder.
    void reset(std::vector<Drive> drives, std::string_view start);
    // Reads the mounts again (a medium may have come or gone); the folders visited are kept.
    void reloadDrives();
    const std::vector<Drive>& drives();
    // The root of the drive that holds folder.
    std::string driveOf(std::string_view folder);
    std::string currentFolder(const std::string& root);
    void visited(std::string_view folder);

  private:
    void load();
    bool loaded_ = false;
    std::vector<Drive> drives_;
    std::map<std::string, std::string> current_;
};

class DriveList : public QComboBox {
    Q_OBJECT
  public:
    // Shows the drive that holds the program's current folder.
    explicit DriveList(QWidget* parent = nullptr);

    // The current drive's root.
    std::string drive() const;
    // Makes the drive that holds path current; reports changed() when that is another drive.
    void setDrive(std::string_view path);

    void showPopup() override;

  signals:
    void changed();

  private:
    void fill(const std::string& keep);
};

} // namespace orvane::forms
