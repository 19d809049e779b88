/*
 * Connects to the X server over XCB, finds the top-level window that a process shows, reads a
 * window's title and asks a window to close. The constructor fills a private Connection with the
 * display connection, screen root, EWMH atoms and the WM_DELETE_WINDOW atom. connected() requires
 * the connection, the root and the EWMH atoms together, and every public method returns an empty
 * result or does nothing without them.
 */
#include "maintenance/x11_windows.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace mat {

struct X11Windows::Connection {
  xcb_connection_t* conn = nullptr;
  xcb_ewmh_connection_t ewmh{};
  // Set only after the EWMH atom replies succeed, so the destructor wipes that state only when it
  // was filled.
  bool ewmhReady = false;
  xcb_window_t root = 0;
  int screen = 0;
  // Stays XCB_ATOM_NONE when interning fails, and close() then sends nothing.
  xcb_atom_t wmDeleteWindow = XCB_ATOM_NONE;

  ~Connection() {
    // The EWMH state is wiped first, while the connection it was built on is still open.
    if (ewmhReady) xcb_ewmh_connection_wipe(&ewmh);
    if (conn) xcb_disconnect(conn);
  }

  // A property reply of a checked request; nullptr when the window is gone.
  xcb_get_property_reply_t* property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                     uint32_t longs) const {
    xcb_generic_error_t* e = nullptr;
    auto* r = xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, name, type, 0, longs), &e);
    // free(nullptr) is a no-op, so this holds whether or not an error came back.
    free(e);
    return r;
  }

  // The windows to look through, bottom of the stack first.
  std::vector<xcb_window_t> stackedWindows() const {
    std::vector<xcb_window_t> list;
    xcb_ewmh_get_windows_reply_t clients;
    xcb_generic_error_t* e = nullptr;
    if (xcb_ewmh_get_client_list_stacking_reply(
            const_cast<xcb_ewmh_connection_t*>(&ewmh),
            xcb_ewmh_get_client_list_stacking(const_cast<xcb_ewmh_connection_t*>(&ewmh), screen),
            &clients, &e)) {
      list.assign(clients.windows, clients.windows + clients.windows_len);
      xcb_ewmh_get_windows_reply_wipe(&clients);
    }
    free(e);
    // An empty or missing stacking list falls back to the root's children, which the X server also
    // lists bottom of the stack first.
    if (!list.empty()) return list;
    e = nullptr;
    auto* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, root), &e);
    free(e);
    if (!tree) return list;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    list.assign(children, children + xcb_query_tree_children_length(tree));
    free(tree);
    return list;
  }

  // A window of its own: shown through the window manager, owned by no other window.
  bool ownsItself(xcb_window_t w) const {
    xcb_generic_error_t* e = nullptr;
    auto* attr = xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), &e);
    free(e);
    if (!attr) return false;
    const bool managed = !attr->override_redirect;
    free(attr);
    if (!managed) return false;
    auto* transient = property(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
    // The property must hold at least one 32-bit window id (4 bytes) before it is read; a nonzero
    // id means another window owns this one.
    const bool owned = transient && xcb_get_property_value_length(transient) >= 4 &&
                       *static_cast<xcb_window_t*>(xcb_get_property_value(transient)) != 0;
    free(transient);
    return !owned;
  }
};

X11Windows::X11Windows() : c_(std::make_unique<Connection>()) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
  xcb_connection_t* conn = xcb_connect(nullptr, &c_->screen);
  if (xcb_connection_has_error(conn)) {
    xcb_disconnect(conn);
    return;
  }
  c_->conn = conn;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
  // xcb_connect stored the display's screen number; for a display ending in ".1" the iterator
  // steps once, and too few screens leave root at 0.
  for (int i = 0; i < c_->screen && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) return;
  c_->root = it.data->root;
  xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(conn, &c_->ewmh);
  c_->ewmhReady = xcb_ewmh_init_atoms_replies(&c_->ewmh, cookies, nullptr) != 0;
  static const char kDelete[] = "WM_DELETE_WINDOW";
  auto* atom =
      xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, sizeof kDelete - 1, kDelete), nullptr);
  if (atom) c_->wmDeleteWindow = atom->atom;
  free(atom);
}

X11Windows::~X11Windows() = default;

bool X11Windows::connected() const { return c_->conn && c_->root && c_->ewmhReady; }

quint32 X11Windows::topLevelWindowOf(pid_t pid) const {
  if (!connected() || pid <= 0) return 0;
  const std::vector<xcb_window_t> windows = c_->stackedWindows();
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(windows.size());
  // All property requests go out before any reply is read, so the server answers them in one pass
  // instead of one round trip per window.
  for (xcb_window_t w : windows) cookies.push_back(xcb_ewmh_get_wm_pid(&c_->ewmh, w));
  quint32 found = 0;
  // Replies are collected for every request, topmost first.
  for (size_t i = windows.size(); i-- > 0;) {
    uint32_t windowPid = 0;
    xcb_generic_error_t* e = nullptr;
    const bool has = xcb_ewmh_get_wm_pid_reply(&c_->ewmh, cookies[i], &windowPid, &e);
    free(e);
    // The first match from the top is kept, and ownsItself is asked only for windows whose pid
    // matches.
    if (!found && has && windowPid == static_cast<uint32_t>(pid) && c_->ownsItself(windows[i]))
      found = windows[i];
  }
  return found;
}

QString X11Windows::title(quint32 window) const {
  if (!connected() || !window) return {};
  QString text;
  xcb_ewmh_get_utf8_strings_reply_t name;
  xcb_generic_error_t* e = nullptr;
  if (xcb_ewmh_get_wm_name_reply(&c_->ewmh, xcb_ewmh_get_wm_name(&c_->ewmh, window), &name, &e)) {
    text = QString::fromUtf8(name.strings, name.strings_len);
    xcb_ewmh_get_utf8_strings_reply_wipe(&name);
  } else if (auto* r = c_->property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 64)) {
    text = QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(r)),
                               xcb_get_property_value_length(r));
    free(r);
  }
  free(e);
  // Text after the first NUL is dropped, since a property can hold several NUL-separated strings.
  const qsizetype zero = text.indexOf(QChar(0));
  if (zero >= 0) text.truncate(zero);
  return text.left(256);
}

void X11Windows::close(quint32 window) const {
  if (!connected() || !window || c_->wmDeleteWindow == XCB_ATOM_NONE) return;
  xcb_client_message_event_t ev;
  std::memset(&ev, 0, sizeof ev);
  ev.response_type = XCB_CLIENT_MESSAGE;
  // Format 32 makes data32 carry the protocol atom, then the timestamp, as WM_PROTOCOLS messages
  // require.
  ev.format = 32;
  ev.window = window;
  ev.type = c_->ewmh.WM_PROTOCOLS;
  ev.data.data32[0] = c_->wmDeleteWindow;
  ev.data.data32[1] = XCB_CURRENT_TIME;
  // With no event mask the event goes to the client that created the window.
  xcb_send_event(c_->conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
  xcb_flush(c_->conn);
}

}  // namespace mat
