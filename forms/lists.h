#pragma once
// The drive, folder and file lists, made behind one function so their classes can change freely.

#include "forms/settings.h"

class QWidget;

namespace orvane::forms {

// The widget for a drive, folder or file list row. It reports its events through signals named
// clicked(), doubleClicked() and changed() where it has them.
QWidget* makeListControl(const Control& row, QWidget* parent);

} // namespace orvane::forms
