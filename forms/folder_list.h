#pragma once
// The folder list, laid out as Windows lays it: the current path's folders from the root down, each one step
// further in, then the current folder's subfolders one step further still. A click only selects a row;
// a double click or Enter opens it, makes it the current folder and reports the change. When the current
// folder itself has gone, opening any row reports it unreadable.

#include "forms/folder_reading.h"

#include <QListWidget>

#include <string>
#include <string_view>

namespace orvane::forms {

class FolderList : public QListWidget {
    Q_OBJECT
  public:
    // Starts in the program's current folder.
    explicit FolderList(QWidget* parent = nullptr);

    // "/" for the root, otherwise no trailing "/".
    const std::string& path() const { return path_; }
    // Makes folder current. A folder that cannot be read leaves the list where it was and reports
    // unreadable(); a change of folder reports changed().
    void setPath(std::string_view folder);
    // Makes the drive's current folder current: the folder last visited on it in this run, or where it
    // started; if that folder has gone, the nearest one above it.
    void setDrive(std::string_view root);

    // When the current folder can no longer be read (removed, or its medium taken out), makes the nearest
    // folder above it that can be current and reports changed(); otherwise does nothing.
    void retreat();

    // The folder a row stands for, as bytes.
    std::string rowPath(int row) const;
    // The row of the current folder.
    int currentFolderRow() const { return currentRow_; }

  signals:
    void changed();
    void unreadable(const QString& message);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void display(const std::string& folder, FolderListing listing);
    void open(int row);

    std::string path_;
    int currentRow_ = 0;
};

} // namespace orvane::forms
