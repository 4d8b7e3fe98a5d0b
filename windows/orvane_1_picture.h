#pragma once
// The main window's picture steps: a file selected or "&View" shows the picture; "&Copy" puts it on the
// clipboard; "Pain&t" hands the path to the paint program.

#include <QString>

#include <string>
#include <string_view>

class QLabel;

namespace orvane::windows {

class orvane_1;

// The path rule, with "/" where Windows has "\": the folder, a "/" unless the folder already ends in one (the
// root), then the file name. Only the folder's last character is tested; an empty file name is used as it is.
std::string pathRule(std::string_view folder, std::string_view file);

// Label1 is the program's record of the current path. Its text shows the path (a byte that is not UTF-8 as
// U+FFFD); the bytes themselves stay with the label, so a path read back opens the very file. A text that
// someone set without bytes is read back as its UTF-8.
void setPathText(QLabel& label, const std::string& pathBytes);
std::string pathText(const QLabel& label);

// A file selected in File1: the preview sequence.
void File1_Click(orvane_1& window);
// The preview sequence on a path given whole rather than built from File1's folder and selection.
void previewFile(orvane_1& window, const std::string& path);
// "&View": the preview sequence, then the full-size view sequence.
void Command1_Click(orvane_1& window);
// "&Copy": Image1's picture to the clipboard in the format Combo1's text chooses; icons are refused.
void Command2_Click(orvane_1& window);
// "Pain&t": the paint program on Label1's path.
void Command4_Click(orvane_1& window);

// The title of the program's own message boxes, as the platform titles them by default.
inline const QString kProgramTitle = QStringLiteral("Orvane");

} // namespace orvane::windows
