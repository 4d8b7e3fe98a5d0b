#include "forms/window_class.h"

#include "forms/frame_extents.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>

namespace orvane::forms {

void setWindowClass(QWidget& window) {
    // Qt takes the class from the application's name, and setDesktopFileName changes only Wayland's app id.
    const QByteArray entry = QGuiApplication::desktopFileName().toUtf8();
    xcb_connection_t* c = x11Connection();
    if (entry.isEmpty() || !c) return;
    // Only a native window Qt has made: winId() would make one, and for a window with a parent (a message
    // box) it would make every other child of that parent native too.
    const auto id = xcb_window_t(window.internalWinId());
    if (!id) return;

    // Qt gives every window of the program the same instance name (from -name, RESOURCE_NAME or the
    // program's name): read from the first window, kept for the others.
    static QByteArray instance;
    if (instance.isEmpty()) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        if (reply) {
            const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply));
            instance = value.left(value.indexOf('\0'));
            free(reply);
        }
    }
    if (instance.isEmpty()) instance = QCoreApplication::applicationName().toLower().toUtf8();
    const QByteArray wmClass = instance + '\0' + entry + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.constData());
    xcb_flush(c);
}

} // namespace orvane::forms
