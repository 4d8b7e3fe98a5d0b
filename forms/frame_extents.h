#pragma once
// The window manager's frame around a top-level window, known before the window is first mapped.

#include <QMargins>
#include <optional>

class QWidget;

namespace orvane::forms {

// On X11: creates the native window if need be (unmapped), asks the window manager for the frame it will
// give (_NET_REQUEST_FRAME_EXTENTS) and reads the answer (_NET_FRAME_EXTENTS). Nothing on other platforms,
// or when the window manager does not answer.
std::optional<QMargins> requestFrameExtents(QWidget& window);

// Only asks, without waiting for the answer: made early, the question is answered while the window's
// controls are being made.
void askFrameExtents(QWidget& window);

// The current _NET_FRAME_EXTENTS of a window that has a native window, without asking.
std::optional<QMargins> readFrameExtents(const QWidget& window);

} // namespace orvane::forms
