// wm_request WINDOW shade|close: asks the window manager, as a pager or a task bar does, to shade the window
// (_NET_WM_STATE) or to close it (_NET_CLOSE_WINDOW, what its title bar's close button does).

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string what = argv[2];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    if (what == "shade") {
        request.type = atom(c, "_NET_WM_STATE");
        request.data.data32[0] = 1; // add
        request.data.data32[1] = atom(c, "_NET_WM_STATE_SHADED");
        request.data.data32[3] = 2; // from a pager
    } else if (what == "close") {
        request.type = atom(c, "_NET_CLOSE_WINDOW");
        request.data.data32[1] = 2; // from a pager
    } else {
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    // A round trip before leaving: the server may drop the last request of a client that is already gone.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}
