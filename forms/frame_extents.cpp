/*
 * Speaks to the X server over Qt's own connection to learn a window's frame before it is mapped,
 * and to move or restore the window past Qt. askFrameExtents sends the question to the root window
 * and returns at once; waitForFrameExtents only polls the property in which the answer appears, so
 * the question has to go out first. Without an X11 connection these functions change nothing and
 * return an empty result or false. Atoms and the window manager's support are looked up once and
 * kept in function statics.
 */
#include "forms/frame_extents.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace orvane::forms {

// The connection belongs to Qt: callers use it but must not close it.
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

namespace {

// The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back only when
// the request itself fails.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    free(reply);
    return a;
}

std::optional<QMargins> readExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (!reply) return std::nullopt;
    std::optional<QMargins> result;
    // A property that is not set comes back with format 0, so it gives no margins rather than zero
    // ones. Four 32-bit values make the 16 bytes.
    if (reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        // QMargins takes left, top, right, bottom, hence the swapped middle indexes: a property of
        // 1, 1, 24, 4 becomes QMargins(1, 24, 1, 4).
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // left, right, top, bottom
        result = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    free(reply);
    return result;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    return xcb_setup_roots_iterator(setup).data->root;
}

// One round trip per program, not per question.
xcb_atom_t frameExtentsAtom(xcb_connection_t* c) {
    static const xcb_atom_t a = atom(c, "_NET_FRAME_EXTENTS");
    return a;
}
xcb_atom_t requestAtom(xcb_connection_t* c) {
    static const xcb_atom_t a = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    return a;
}

} // namespace

std::optional<QMargins> readFrameExtents(const QWidget& window) {
    xcb_connection_t* c = x11Connection();
    // Tested before winId(), which would otherwise create the native window as a side effect of a
    // mere query.
    if (!c || !window.testAttribute(Qt::WA_WState_Created)) return std::nullopt;
    return readExtents(c, xcb_window_t(window.winId()), frameExtentsAtom(c));
}

void askFrameExtents(QWidget& window) {
    xcb_connection_t* c = x11Connection();
    if (!c) return;
    const auto id = xcb_window_t(window.winId()); // makes the native window, still unmapped
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = requestAtom(c);
    // Sent to the root with the substructure masks, because that is where a window manager
    // listens; the window the question is about travels inside the event.
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    // xcb buffers requests, and nothing here waits for a reply that would push them out.
    xcb_flush(c);
}

// Whether a window manager runs that has said it answers the request: with none, nobody ever would. Asked
// once per program, as the atoms are.
static bool askWhetherWindowManagerAnswers(xcb_connection_t* c) {
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootOf(c), supported, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (!reply) return false;
    bool found = false;
    if (reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four, so 400 bytes are 100 atoms.
        const int n = xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, atoms + n, requestAtom(c)) != atoms + n;
    }
    free(reply);
    return found;
}
static bool windowManagerAnswers(xcb_connection_t* c) {
    static const bool answers = askWhetherWindowManagerAnswers(c);
    return answers;
}

std::optional<QMargins> waitForFrameExtents(QWidget& window) {
    xcb_connection_t* c = x11Connection();
    if (!c) return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t extents = frameExtentsAtom(c);
    // An answer that came while the controls were being made is taken here, without asking about
    // support or sleeping.
    if (auto known = readExtents(c, id, extents)) return known;
    // Spares the full wait below when no answer can be expected.
    if (!windowManagerAnswers(c)) return std::nullopt;

    // The window manager answers by setting the property, in about a millisecond; a window manager that
    // does not know the request never does, so the wait is bounded.
    QElapsedTimer waited;
    waited.start();
    // Blocks the calling thread for about 200 milliseconds at most, pausing 200 microseconds
    // between reads; each read is a round trip to the server.
    while (waited.elapsed() < 200) {
        if (auto answer = readExtents(c, id, extents)) return answer;
        QThread::usleep(200);
    }
    return std::nullopt;
}

void restoreNatively(QWidget& window) {
    xcb_connection_t* c = x11Connection();
    if (!c || !window.testAttribute(Qt::WA_WState_Created)) return;
    const auto id = xcb_window_t(window.winId());
    static const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    static const xcb_atom_t hidden = atom(c, "_NET_WM_STATE_HIDDEN");
    static const xcb_atom_t shaded = atom(c, "_NET_WM_STATE_SHADED");
    bool isHidden = false, isShaded = false;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // With any other format n is 0, so both searches end at once and the window counts as
        // neither hidden nor shaded.
        const int n = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
        isHidden = std::find(atoms, atoms + n, hidden) != atoms + n;
        isShaded = std::find(atoms, atoms + n, shaded) != atoms + n;
        free(reply);
    }
    if (isHidden) xcb_map_window(c, id);
    // The state property of a managed window is the window manager's to change, so unshading is
    // asked for by a message to the root, not written directly.
    if (isShaded) {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = id;
        request.type = state;
        // The braces above zeroed the event, so data32[2] stays 0: no second state is to be
        // changed.
        request.data.data32[0] = 0; // remove
        request.data.data32[1] = shaded;
        request.data.data32[3] = 1; // asked by the application
        xcb_send_event(c, 0, rootOf(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
    }
    xcb_flush(c);
}

bool moveNatively(QWidget& window, QPoint devicePixels) {
    xcb_connection_t* c = x11Connection();
    if (!c || !window.testAttribute(Qt::WA_WState_Created)) return false;
    // In the order of the mask's bits, x before y, as the protocol requires; signed, so places
    // left of or above the screen's origin can be given.
    const int32_t values[] = {devicePixels.x(), devicePixels.y()};
    xcb_configure_window(c, xcb_window_t(window.winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c);
    // Means that the request was sent, not that the window has already moved.
    return true;
}

} // namespace orvane::forms
