// The check made before Qt starts: which window systems it looks at and when it finds
// that none can be used.
#include "platform/display_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "support/scoped_env.h"

namespace mat {
namespace {

// One environment and command line for the check. A null field leaves that variable unset. problem
// is the exact text expected, where "<runtime>" is replaced by the runtime folder.
struct Case {
  const char* shows;
  const char* platform;     // QT_QPA_PLATFORM; nullptr = unset
  const char* display;      // DISPLAY
  const char* wayland;      // WAYLAND_DISPLAY
  const char* sessionType;  // XDG_SESSION_TYPE
  std::vector<const char*> args;
  const char* problem;  // "" = a window can be opened
};

TEST(DisplayCheck, LooksAtTheWindowSystemsQtWouldUse) {
  // A temporary folder serves as XDG_RUNTIME_DIR. The plain file wayland-7 in it lets "wayland-7"
  // count as present, while "wayland-9" is missing.
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QFile socket(runtime.filePath(QStringLiteral("wayland-7")));  // stands for the socket
  ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
  socket.close();
  test::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

  const Case cases[] = {
      {"nothing at all", nullptr, nullptr, nullptr, nullptr, {}, "DISPLAY is not set"},
      {"X display without a server",
       nullptr,
       ":987",
       nullptr,
       nullptr,
       {},
       "cannot connect to the X display \":987\""},
      {"X named explicitly", "xcb", nullptr, nullptr, nullptr, {}, "DISPLAY is not set"},
      {"offscreen needs no display", "offscreen", nullptr, nullptr, nullptr, {}, ""},
      {"platform argument wins", "xcb", nullptr, nullptr, nullptr, {"-platform", "offscreen"}, ""},
      {"platform argument with options",
       nullptr,
       nullptr,
       nullptr,
       nullptr,
       {"-platform", "xcb:nograb"},
       "DISPLAY is not set"},
      {"Wayland socket present", "wayland", nullptr, "wayland-7", nullptr, {}, ""},
      {"Wayland socket missing",
       "wayland",
       nullptr,
       "wayland-9",
       nullptr,
       {},
       "no Wayland display at \"<runtime>/wayland-9\""},
      {"first usable of a list", "wayland;xcb", ":987", "wayland-7", nullptr, {}, ""},
      {"none of a list",
       "wayland;xcb",
       nullptr,
       nullptr,
       nullptr,
       {},
       "WAYLAND_DISPLAY is not set; DISPLAY is not set"},
      {"Wayland session by default", nullptr, nullptr, "wayland-7", "wayland", {}, ""},
  };
  // Each ScopedEnv lasts one iteration, so no case sees another's variables.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    test::ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
    test::ScopedEnv display("DISPLAY", c.display);
    test::ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    test::ScopedEnv session("XDG_SESSION_TYPE", c.sessionType);
    // argv is built as main receives it: program name, the case's arguments, then a null end. argc
    // excludes that null, hence size() - 1. For example, the case with "-platform offscreen"
    // passes argc 3.
    std::vector<char*> argv{const_cast<char*>("MAT318")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    const QString expected = QString::fromUtf8(c.problem).replace(u"<runtime>"_qs, runtime.path());
    EXPECT_EQ(graphicalDisplayProblem(static_cast<int>(argv.size()) - 1, argv.data()).toStdString(),
              expected.toStdString());
  }
}

// The test command runs a private X server; on it the X11 check passes.
TEST(DisplayCheck, RunningXServerCounts) {
  // Only the test command's own X server is used, so without this variable the test is skipped.
  const QByteArray x = qgetenv("MAT318_X11_DISPLAY");
  if (x.isEmpty()) GTEST_SKIP() << "no X server for this run (MAT318_X11_DISPLAY)";
  test::ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
  test::ScopedEnv display("DISPLAY", x);
  // Writable array because argv takes char*, not a string literal.
  char name[] = "MAT318";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(graphicalDisplayProblem(1, argv).toStdString(), "");
}

}  // namespace
}  // namespace mat
