#include "forms/lists.h"

#include <QComboBox>
#include <QListWidget>

namespace orvane::forms {

QWidget* makeListControl(const Control& row, QWidget* parent) {
    // Plain stand-ins until the browsing lists come: a drive list drops down, the others list rows.
    if (row.kind == Kind::DriveList) return new QComboBox(parent);
    return new QListWidget(parent);
}

} // namespace orvane::forms
