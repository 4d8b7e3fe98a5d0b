#pragma once
// The program's name: the application's name, and the title of the windows' own message boxes, which the
// platform titles with it by default.

#include <QString>

namespace orvane::windows {

inline const QString kProgramName = QStringLiteral("Orvane");

} // namespace orvane::windows
