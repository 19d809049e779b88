// A small X11 program for the process tests: shows one top-level window with a title and
// its process id, as desktop programs do, and ends when the window is asked to close.
//
//   mat_titled_window TITLE [--retitle MS TEXT] [--close-code N] [--lifetime MS] [--dialog]
//
// --retitle   changes the title to TEXT after MS milliseconds
// --close-code the exit code when the window is asked to close (default 7)
// --lifetime  ends on its own with exit code 99 after MS milliseconds (default 20000)
// --dialog    also shows a dialog owned by the window, on top of it
// Exit code 3: no display.
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(r);
  return a;
}

void setTitle(xcb_connection_t* c, xcb_window_t w, const std::string& title) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"),
                      8, title.size(), title.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      title.size(), title.data());
  xcb_flush(c);
}

xcb_window_t makeWindow(xcb_connection_t* c, xcb_screen_t* screen, const std::string& title,
                        xcb_atom_t deleteAtom) {
  const xcb_window_t w = xcb_generate_id(c);
  const uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 10, 10, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, mask);
  // The process id last, so a window found by it has its title and protocols already.
  setTitle(c, w, title);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                      &deleteAtom);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                      &pid);
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string title = argv[1], retitle;
  long retitleMs = -1, lifetimeMs = 20000;
  int closeCode = 7;
  bool dialog = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--retitle" && i + 2 < argc) {
      retitleMs = std::atol(argv[++i]);
      retitle = argv[++i];
    } else if (a == "--close-code" && i + 1 < argc) {
      closeCode = std::atoi(argv[++i]);
    } else if (a == "--lifetime" && i + 1 < argc) {
      lifetimeMs = std::atol(argv[++i]);
    } else if (a == "--dialog") {
      dialog = true;
    }
  }

  int screenNo = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNo);
  if (xcb_connection_has_error(c)) return 3;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNo; ++i) xcb_screen_next(&it);
  const xcb_atom_t deleteAtom = atom(c, "WM_DELETE_WINDOW");
  const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");

  const xcb_window_t main = makeWindow(c, it.data, title, deleteAtom);
  xcb_map_window(c, main);
  if (dialog) {
    const xcb_window_t d = makeWindow(c, it.data, "Dialog of " + title, deleteAtom);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, d, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                        1, &main);
    xcb_map_window(c, d);
  }
  xcb_flush(c);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  for (;;) {
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
      const bool close =
          (ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
          reinterpret_cast<xcb_client_message_event_t*>(ev)->type == protocols &&
          reinterpret_cast<xcb_client_message_event_t*>(ev)->window == main &&
          reinterpret_cast<xcb_client_message_event_t*>(ev)->data.data32[0] == deleteAtom;
      free(ev);
      if (close) {
        xcb_disconnect(c);
        return closeCode;
      }
    }
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      return 4;
    }
    if (retitleMs >= 0 && elapsed() >= retitleMs) {
      setTitle(c, main, retitle);
      retitleMs = -1;
    }
    if (elapsed() >= lifetimeMs) {
      xcb_disconnect(c);  // every way out lets go of the connection (leak-checked builds)
      return 99;
    }
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&p, 1, 20);
  }
}
