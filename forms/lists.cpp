/*
 * Turns a row's kind into a new list widget under the given parent; any kind but drive or folder
 * gives a file list.
 */
#include "forms/lists.h"

#include "forms/drive_list.h"
#include "forms/file_list.h"
#include "forms/folder_list.h"

namespace orvane::forms {

QWidget* makeListControl(const Control& row, QWidget* parent) {
    switch (row.kind) {
    case Kind::DriveList:
        return new DriveList(parent);
    case Kind::FolderList:
        return new FolderList(parent);
    default:
        return new FileList(parent, row.pattern);
    }
}

} // namespace orvane::forms
