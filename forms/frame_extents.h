#pragma once
// The window manager's frame around a top-level window, known before its first mapping, in device pixels;
// and the X11 connection such requests go through.

#include <QMargins>
#include <QPoint>
#include <optional>

#include <xcb/xcb.h>

class QWidget;

namespace orvane::forms {

// The X11 connection under Qt's xcb platform; null on any other.
xcb_connection_t* x11Connection();

// On X11: creates the native window if need be (unmapped) and asks the window manager for the frame it
// will give (_NET_REQUEST_FRAME_EXTENTS), without waiting for the answer: made early, the question is
// answered while the window's controls are being made.
void askFrameExtents(QWidget& window);

// The answer to askFrameExtents (_NET_FRAME_EXTENTS), waited for. Nothing on other platforms, or when the
// window manager does not answer.
std::optional<QMargins> waitForFrameExtents(QWidget& window);

// The current _NET_FRAME_EXTENTS of a window that has a native window, without asking.
std::optional<QMargins> readFrameExtents(const QWidget& window);

// On X11: a window that the window manager holds minimised (hidden) or shaded comes back: mapped again, as a
// client de-iconifies a window, and unshaded. Nothing elsewhere, or for a window in neither state.
void restoreNatively(QWidget& window);

// On X11: moves the native window's client area to that place in device pixels, which Qt's logical
// coordinates cannot name at a scale above 1 (only every second pixel at scale 2). False elsewhere.
bool moveNatively(QWidget& window, QPoint devicePixels);

} // namespace orvane::forms
