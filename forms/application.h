#pragma once
// What every program built on the forms run time sets once, before its first window.

#include <memory>

class QApplication;

namespace orvane::forms {

// Makes the application, opening the display. Qt is given the program's name alone, never the arguments,
// which the program reads itself. When no display can be opened, says so in one line of the program's own
// on stderr ("PROGRAM: ...") and ends the program with status 1, in place of Qt's words and its abort.
std::unique_ptr<QApplication> openDisplay(const char* program, char* argv0);

// Before the application is made: on a Wayland session that offers XWayland (DISPLAY is set), the program
// runs on X11, unless the user chose a platform (QT_QPA_PLATFORM). Elsewhere nothing changes.
void choosePlatform();

// One widget style whose margins fit the stored control sizes, on every platform the same. Programs
// started from here see the environment as it was before choosePlatform.
void setUpApplication(QApplication& app);

} // namespace orvane::forms
