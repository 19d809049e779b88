#pragma once
// Whether the program can open a window at all. Qt ends a program that it cannot give a
// window system with an abort (exit 134, a core dump and the advice to reinstall); this
// check runs before Qt is started so that the user gets a plain message instead.
#include <QString>

namespace mat {

// The reason no window can be opened, or empty text when one can. The window systems
// looked at are the ones Qt would use: the "-platform" argument, else QT_QPA_PLATFORM
// (a ";" list, each name optionally followed by ":options"), else the desktop's default
// (X11, or Wayland when XDG_SESSION_TYPE says so). X11 counts when its display server
// accepts a connection, Wayland when its display socket exists; any other platform
// (offscreen, vnc, eglfs ...) is left to Qt.
QString graphicalDisplayProblem(int argc, char** argv);

// For main(), before the QApplication is made: when no window can be opened, writes
// "MAT318 需要圖形顯示環境才能執行 (MAT318 needs a graphical display): <reason>" to
// standard error and returns the exit code 1; returns 0 when a window can be opened.
int requireGraphicalDisplay(int argc, char** argv);

}  // namespace mat
