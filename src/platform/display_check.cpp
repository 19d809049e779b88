/*
 * Checks, before Qt starts, whether any window system Qt would try can be reached. Platform names
 * come from the command line, else QT_QPA_PLATFORM, else the session type. Each name is probed in
 * turn: X11 by opening a real connection, Wayland by looking for its socket file. The first name
 * that passes ends the search with no problem.
 */
#include "platform/display_check.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdio>

namespace mat {

namespace {

// The platform names Qt will try, in its order.
QStringList requestedPlatforms(int argc, char** argv) {
  QString named;
  // i + 1 < argc keeps the flag's value in range; a later flag overrides an earlier one.
  for (int i = 1; i + 1 < argc; ++i) {
    const QByteArray a(argv[i]);
    if (a == "-platform" || a == "--platform") named = QString::fromLocal8Bit(argv[i + 1]);
  }
  if (named.isEmpty()) named = qEnvironmentVariable("QT_QPA_PLATFORM");
  QStringList names;
  for (const QString& entry : named.split(u';', Qt::SkipEmptyParts))
    names << entry.section(u':', 0, 0).trimmed();
  if (names.isEmpty()) {
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland") names << QStringLiteral("wayland");
    names << QStringLiteral("xcb");
  }
  return names;
}

// Empty when the X server named by DISPLAY accepts a connection.
QString x11Problem() {
  const QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty()) return QStringLiteral("DISPLAY is not set");
  xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
  const bool failed = xcb_connection_has_error(c) != 0;
  // The connection is released whether or not it failed.
  xcb_disconnect(c);
  if (failed)
    return QStringLiteral("cannot connect to the X display \"%1\"")
        .arg(QString::fromLocal8Bit(display));
  return {};
}

// Empty when the Wayland display socket exists.
QString waylandProblem() {
  const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
  if (name.isEmpty()) return QStringLiteral("WAYLAND_DISPLAY is not set");
  const QString socket =
      QDir::isAbsolutePath(name) ? name : qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + name;
  if (!QFileInfo::exists(socket)) return QStringLiteral("no Wayland display at \"%1\"").arg(socket);
  return {};
}

}  // namespace

QString graphicalDisplayProblem(int argc, char** argv) {
  QStringList problems;
  for (const QString& name : requestedPlatforms(argc, argv)) {
    QString problem;
    if (name == u"xcb")
      problem = x11Problem();
    else if (name.startsWith(u"wayland"))
      problem = waylandProblem();
    // A platform with no problem, including any not probed such as offscreen, means Qt can start.
    if (problem.isEmpty()) return {};
    problems << problem;
  }
  // Every platform failed, e.g. a Wayland session with neither variable set gives "WAYLAND_DISPLAY
  // is not set; DISPLAY is not set".
  return problems.join(QStringLiteral("; "));
}

int requireGraphicalDisplay(int argc, char** argv) {
  const QString problem = graphicalDisplayProblem(argc, argv);
  if (problem.isEmpty()) return 0;
  const QByteArray line =
      (QStringLiteral("MAT318 需要圖形顯示環境才能執行 (MAT318 needs a graphical display): ") +
       problem + u'\n')
          .toUtf8();
  std::fputs(line.constData(), stderr);
  return 1;
}

}  // namespace mat
