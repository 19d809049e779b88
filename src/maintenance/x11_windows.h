#pragma once
// The top-level windows of the X11 desktop, in place of the desktop window walk of the
// suite's design: which window belongs to a process (the _NET_WM_PID property that
// X11 programs set on their windows), its title, and the request to close it (the
// WM_DELETE_WINDOW message a window manager sends when its close button is pressed).
// Window handles are X11 window ids; 0 is "no window".
#include <QString>

#include <memory>

#include <sys/types.h>

namespace mat {

class X11Windows {
 public:
  // Connects to the display of $DISPLAY; without one, every call below finds nothing.
  X11Windows();
  ~X11Windows();
  X11Windows(const X11Windows&) = delete;
  X11Windows& operator=(const X11Windows&) = delete;

  bool connected() const;

  // The first top-level window of the process, topmost first: the window manager's
  // client list when it keeps one, else the root window's children; windows that belong
  // to another window (transient for it) or bypass the window manager are passed over.
  // 0 when the process shows none (yet).
  quint32 topLevelWindowOf(pid_t pid) const;

  // The window's title (the UTF-8 _NET_WM_NAME, else WM_NAME), at most 256 characters;
  // empty text for a window that is gone.
  QString title(quint32 window) const;

  // Asks the window to close, as its close button does.
  void close(quint32 window) const;

 private:
  struct Connection;
  std::unique_ptr<Connection> c_;
};

}  // namespace mat
