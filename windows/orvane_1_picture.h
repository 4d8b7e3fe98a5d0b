#pragma once
// The path the main window's picture steps work on (the steps themselves are orvane_1's members, in
// orvane_1_picture.cpp): the path rule, and Label1 as the record of the current path.

#include <string>
#include <string_view>

class QLabel;

namespace orvane::windows {

// The path rule, with "/" where Windows has "\": the folder, a "/" unless the folder already ends in one (the
// root), then the file name. Only the folder's last character is tested; an empty file name is used as it is.
std::string pathRule(std::string_view folder, std::string_view file);

// Label1 is the program's record of the current path. Its text shows the path (a byte that is not UTF-8 as
// U+FFFD); the bytes themselves stay with the label, so a path read back opens the very file. A text that
// someone set without bytes is read back as its UTF-8.
void setPathText(QLabel& label, const std::string& pathBytes);
std::string pathText(const QLabel& label);

} // namespace orvane::windows
