#pragma once
// The class a desktop knows a program's windows by, to match them with its desktop entry.

class QWidget;

namespace orvane::forms {

// On X11: makes the class part of the window's WM_CLASS the application's desktop entry name
// (QGuiApplication::desktopFileName), keeping the instance part Qt gave. For a window whose native window
// exists and is not yet mapped, so that the window manager reads it then. Nothing on other platforms, where
// the desktop entry name is the app id already, or when the application names no desktop entry.
void setWindowClass(QWidget& window);

} // namespace orvane::forms
