#pragma once
// What every program built on the forms run time sets once, before its first window.

class QApplication;

namespace orvane::forms {

// Before the application is made: on a Wayland session that offers XWayland (DISPLAY is set), the program
// runs on X11, unless the user chose a platform (QT_QPA_PLATFORM). Elsewhere nothing changes.
void choosePlatform();

// One widget style whose margins fit the stored control sizes, on every platform the same. Programs
// started from here see the environment as it was before choosePlatform.
void setUpApplication(QApplication& app);

} // namespace orvane::forms
